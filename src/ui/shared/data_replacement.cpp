// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/data_replacement.h"

#include "data/backup/backup_manifest.h"
#include "data/backup/incoming_data_check.h"
#include "data/session/database_file.h"
#include "domain/date_format.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/shared/incoming_password_dialog.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/toast.h"

#include <QDir>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace kladdora {

namespace {

// What a check found; a wrong password is not a refusal, it is asked again.
enum class CheckOutcome { passed, wrongPassword, invalid, newer, failed };

// Starts as failed, so the catch-all branch of runCheck only has to add the error. For passed and
// wrongPassword the error stays null.
struct CheckResult {
    CheckOutcome outcome = CheckOutcome::failed;
    std::exception_ptr error;
};

// Runs the blocking check on a pool thread and turns every way it can end into a CheckResult.
// Exceptions thrown by the check are caught there, so callers switch on an outcome instead of
// catching them from the future.
QFuture<CheckResult> runCheck(std::function<void(const std::optional<QString>&)> check, std::optional<QString> password)
{
    return QtConcurrent::run([check = std::move(check), password = std::move(password)]() mutable {
        CheckResult result;
        try {
            check(password);
            result.outcome = CheckOutcome::passed;
        } catch (const WrongPasswordException&) {
            result.outcome = CheckOutcome::wrongPassword;
        } catch (const InvalidBackupException& e) {
            // Only the reason "newerVersion" is told apart; every other reason counts as invalid
            // data.
            result.outcome = e.reason() == "newerVersion" ? CheckOutcome::newer : CheckOutcome::invalid;
            result.error = std::current_exception();
        } catch (...) {
            result.error = std::current_exception();
        }
        if (password)
            password->fill(QChar(0));
        return result;
    });
}

// The steps of replaceDataChecked; see there.
class DataReplacementFlow : public QObject {
public:
    DataReplacementFlow(QWidget* context, DatabaseSession& session, IncomingData incoming,
        std::function<void()> beforeReplace, std::function<void(bool)> setBusy)
        : QObject(context)
        , context_(context)
        , session_(session)
        , incoming_(std::move(incoming))
        , beforeReplace_(std::move(beforeReplace))
        , setBusy_(std::move(setBusy))
    {
    }

    void start()
    {
        // The turn is a token that is held as long as a reference to it exists. It is null when it
        // could not be had, and then the flow ends before any check has run.
        turn_ = session_.beginLongOperation();
        if (!turn_) {
            showToast(context_, longOperationRunningText(), true);
            return end();
        }
        if (incoming_.encrypted)
            askPassword();
        else
            checkPlain();
    }

private:
    void askPassword()
    {
        auto* dialog = new IncomingPasswordDialog(
            incoming_.passwordTitle, incoming_.passwordDescription,
            [this](const QString& password) { return checkPassword(password); }, context_->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        // Accepted means that a try has passed the check, so the password can be read from the
        // dialog and carried on to the question. This happens within the finished signal, while
        // the dialog still exists.
        connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
            if (result != QDialog::Accepted) {
                // A dialog that closes without success was either cancelled, which needs no
                // notice, or ended by checkPassword because the data was refused. Only the second
                // case has left a refusal_.
                if (refusal_)
                    refuse(*refusal_);
                return end();
            }
            confirmReplacement(dialog->password());
        });
        dialog->open();
    }

    // One try in the password dialog: true when it opens the data; a
    // refusal other than a wrong password ends the dialog (see askPassword).
    QFuture<bool> checkPassword(const QString& password)
    {
        return continueOn(this, runCheck(incoming_.check, password), [this](QFuture<CheckResult> done) {
            const CheckResult result = done.result();
            if (result.outcome == CheckOutcome::passed)
                return true;
            if (result.outcome == CheckOutcome::wrongPassword)
                return false;
            // The exception carries nothing but a fixed text, so the real outcome and its error
            // are kept here for the finished handler in askPassword.
            refusal_ = result;
            throw std::runtime_error("refused");
        });
    }

    void checkPlain()
    {
        busy(true);
        whenDone(this, runCheck(incoming_.check, std::nullopt), [this](const CheckResult& result) {
            // Switched off before the outcome is looked at, so the busy state does not last while
            // a notice or the question is showing.
            busy(false);
            if (result.outcome != CheckOutcome::passed) {
                refuse(result);
                return end();
            }
            confirmReplacement(std::nullopt);
        });
    }

    void refuse(const CheckResult& result)
    {
        switch (result.outcome) {
        case CheckOutcome::invalid:
        // Reached only from checkPlain, where no password dialog is open to ask again, so the data
        // is reported as invalid.
        case CheckOutcome::wrongPassword:
            showToast(context_, incoming_.invalidText, true);
            return;
        case CheckOutcome::newer:
            showToast(context_, incoming_.newerText, true);
            return;
        case CheckOutcome::failed:
        // Callers never pass a passed result; it is listed to complete the switch. A failed check
        // has no text of its own in incoming_, so its error is reported below.
        case CheckOutcome::passed:
            break;
        }
        guarded_detail::reportFailure(context_, result.error);
    }

    // The turn stays held while the question is open, so no other long operation can begin between
    // the check and the replacement. A refusal ends the flow with the data untouched.
    void confirmReplacement(std::optional<QString> password)
    {
        whenDone(this,
            confirm(context_, incoming_.confirmTitle, incoming_.confirmDescription, incoming_.confirmLabel, true),
            [this, password](bool yes) mutable {
                if (!yes) {
                    if (password)
                        password->fill(QChar(0));
                    return end();
                }
                replace(std::move(password));
            });
    }

    void replace(std::optional<QString> password)
    {
        if (beforeReplace_)
            beforeReplace_();
        // The screen that started this may go while the data is closed (the
        // gate shows its loading bar meanwhile); the window outlives it, so
        // the failure is reported there, and the turn is held until the data
        // is open again.
        QWidget* window = context_ ? context_->window() : nullptr;
        // The work below outlives this object, which ends itself on the last line. Its callbacks
        // therefore capture locals and never `this`.
        DatabaseSession* session = &session_;
        // Moved out of the member so that end() has nothing left to release. The empty callback
        // below exists to hold the token until the replacement has finished, whether it succeeded
        // or failed.
        auto turn = std::move(turn_);
        whenDone(window,
            runGuarded(window,
                [session, install = incoming_.install, password = std::move(password)]() mutable {
                    QFuture<void> replaced = session->replaceData(install, password);
                    if (password)
                        password->fill(QChar(0));
                    return replaced;
                }),
            [turn](bool) {});
        end();
    }

    void busy(bool on)
    {
        // The callback is optional, and it is skipped once the context widget is gone.
        if (setBusy_ && context_)
            setBusy_(on);
    }

    void end()
    {
        // Gives up the turn at once instead of with the deletion, which waits for the event loop.
        // Another long operation can then start straight away.
        turn_.reset();
        deleteLater();
    }

    QPointer<QWidget> context_;
    // Held by reference, so the session must outlive the flow.
    DatabaseSession& session_;
    IncomingData incoming_;
    std::function<void()> beforeReplace_;
    std::function<void(bool)> setBusy_;
    std::shared_ptr<void> turn_;
    // Set only by checkPassword, for a refusal other than a wrong password.
    std::optional<CheckResult> refusal_;
};

} // namespace

IncomingData incomingFromReplacedSet(const ReplacedDataSet& set)
{
    const QString when = set.time.isValid() ? formatDateTime(set.time) : QStringLiteral("(unbekannte Zeit)");
    IncomingData incoming;
    incoming.encrypted = set.encrypted;
    const QString database = QDir(set.directory).filePath(QLatin1String(kDatabaseFileName));
    // Captures the path and the flag by value, as the check runs later on another thread, when
    // `set` may no longer exist. The install action copies the whole set for the same reason.
    incoming.check = [database, encrypted = set.encrypted](const std::optional<QString>& password) {
        checkIncomingDatabase(database, encrypted, password);
    };
    incoming.install = [set](const AppPaths& paths) { restoreReplacedData(set, paths); };
    incoming.passwordTitle = QStringLiteral("Passwort der Daten");
    incoming.passwordDescription
        = QStringLiteral("Die Daten vom %1 sind verschlüsselt. Bitte das Passwort eingeben, das damals galt.")
              .arg(when);
    incoming.confirmTitle = QStringLiteral("Daten wiederherstellen?");
    incoming.confirmDescription = QStringLiteral("Die Daten vom %1 ersetzen die aktuellen Daten. Die aktuellen Daten "
                                                 "werden ebenfalls aufbewahrt und erscheinen danach in dieser Liste.")
                                      .arg(when);
    incoming.confirmLabel = QStringLiteral("Wiederherstellen");
    incoming.invalidText
        = QStringLiteral("Die Daten vom %1 sind beschädigt und können nicht wiederhergestellt werden. Es wurde nichts "
                         "geändert.")
              .arg(when);
    incoming.newerText = QStringLiteral("Die Daten vom %1 stammen von einer neueren Programmversion.").arg(when);
    return incoming;
}

QString longOperationRunningText()
{
    return QStringLiteral("Es läuft bereits ein Vorgang mit den Daten. Bitte warten, bis er abgeschlossen ist.");
}

void replaceDataChecked(QWidget* context, DatabaseSession& session, IncomingData incoming,
    std::function<void()> beforeReplace, std::function<void(bool busy)> setBusy)
{
    (new DataReplacementFlow(context, session, std::move(incoming), std::move(beforeReplace), std::move(setBusy)))
        ->start();
}

} // namespace kladdora
