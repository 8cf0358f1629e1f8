// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/settings/password_dialog.h"

#include "data/session/database_session.h"
#include "l10n/app_localizations.h"
#include "ui/framework/error_text.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/shared/data_replacement.h"
#include "ui/theme/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// Asks for the passwords an action needs, checks them and has the session re-key the data.
// submit() tests the new password and its repetition, takes the session's long-operation turn and,
// if there is a current password, lets checkPassword() decide before change() starts the work.
// Both steps end in callbacks, so busy_ and turn_ carry the state between them: they are set
// together in submit() and cleared together on each way out. Which of current_ and next_ exist,
// fixed by the action in the constructor, selects the path.
QString titleOf(PasswordAction action)
{
    switch (action) {
    case PasswordAction::set:
        return QStringLiteral("Passwort festlegen");
    case PasswordAction::change:
        return QStringLiteral("Passwort ändern");
    case PasswordAction::remove:
        break;
    }
    return QStringLiteral("Passwort entfernen");
}

QString successOf(PasswordAction action)
{
    switch (action) {
    case PasswordAction::set:
        return QStringLiteral("Passwort festgelegt");
    case PasswordAction::change:
        return QStringLiteral("Passwort geändert");
    case PasswordAction::remove:
        break;
    }
    return QStringLiteral("Passwort entfernt");
}

} // namespace

PasswordDialog::PasswordDialog(DatabaseSession& session, PasswordAction action, QWidget* parent)
    : AppDialog(titleOf(action), parent)
    , session_(session)
    , action_(action)
{
    setObjectName(QStringLiteral("passwordDialog"));
    if (action != PasswordAction::remove) {
        auto* description = new QLabel(
            QStringLiteral("Das Passwort kann nicht wiederhergestellt werden. Ohne Passwort sind die Daten verloren."),
            this);
        description->setObjectName(QStringLiteral("passwordDescription"));
        description->setWordWrap(true);
        description->setTextFormat(Qt::PlainText);
        theme::setTextStyle(description, theme::TextStyle::muted);
        contentLayout()->addWidget(description);
    }
    // An input that is not added leaves its pointer null, and later code tests the pointers rather
    // than the action: set has no current_, remove has neither next_ nor repeat_, change has all
    // three.
    if (action != PasswordAction::set)
        current_ = addInput(QStringLiteral("Aktuelles Passwort"), QStringLiteral("currentPasswordInput"));
    if (action != PasswordAction::remove) {
        next_ = addInput(QStringLiteral("Neues Passwort"), QStringLiteral("newPasswordInput"));
        repeat_ = addInput(QStringLiteral("Neues Passwort wiederholen"), QStringLiteral("repeatPasswordInput"));
    }

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("passwordError"));
    error_->setWordWrap(true);
    error_->setTextFormat(Qt::PlainText);
    theme::setDestructive(error_);
    error_->hide();
    contentLayout()->addWidget(error_);

    busyBar_ = new QProgressBar(this);
    busyBar_->setObjectName(QStringLiteral("passwordBusy"));
    // Minimum and maximum both 0 make the bar a moving busy indicator; no progress value is known
    // while the data is re-keyed.
    busyBar_->setRange(0, 0);
    busyBar_->setTextVisible(false);
    busyBar_->setAccessibleName(QStringLiteral("Wird verschlüsselt"));
    busyBar_->hide();
    contentLayout()->addWidget(busyBar_);

    addButton(AppLocalizations::of().cancel(), theme::ButtonKind::outlined, &QDialog::reject)
        ->setObjectName(QStringLiteral("cancelButton"));
    confirm_ = addButton(
        titleOf(action), action == PasswordAction::remove ? theme::ButtonKind::destructive : theme::ButtonKind::primary,
        [this] { submit(); }, true);
    confirm_->setObjectName(QStringLiteral("confirmPasswordButton"));
}

QLineEdit* PasswordDialog::addInput(const QString& placeholder, const QString& objectName)
{
    auto* input = new QLineEdit(this);
    input->setObjectName(objectName);
    input->setEchoMode(QLineEdit::Password);
    input->setPlaceholderText(placeholder);
    input->setAccessibleName(placeholder);
    // Enter reaches submit() without passing the confirm button, so disabling that button would
    // not stop a second run; the busy_ test in submit() does.
    connect(input, &QLineEdit::returnPressed, this, &PasswordDialog::submit);
    contentLayout()->addWidget(input);
    return input;
}

void PasswordDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    // current_ is null just for set, which has next_, so there is an input to focus for each
    // action.
    QLineEdit* first = current_ ? current_ : next_;
    first->setFocus(Qt::OtherFocusReason);
}

void PasswordDialog::reject()
{
    // The data is being re-keyed: the dialog reports how that ends.
    if (busy_)
        return;
    AppDialog::reject();
}

// An empty text hides the label as well, which is how submit() clears the message of an earlier
// attempt.
void PasswordDialog::showError(const QString& text)
{
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

void PasswordDialog::setBusy(bool busy)
{
    busy_ = busy;
    confirm_->setEnabled(!busy);
    busyBar_->setVisible(busy);
}

void PasswordDialog::submit()
{
    if (busy_)
        return;
    // Stays without a value for remove and is handed to changePassword() like that; for set and
    // change it holds a non-empty text that matches its repetition.
    std::optional<QString> password;
    if (next_) {
        if (next_->text().isEmpty()) {
            showError(QStringLiteral("Bitte ein Passwort eingeben."));
            next_->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (repeat_->text() != next_->text()) {
            showError(QStringLiteral("Die Passwörter stimmen nicht überein."));
            repeat_->setFocus(Qt::OtherFocusReason);
            repeat_->selectAll();
            return;
        }
        password = next_->text();
    }
    // One long operation on the data at a time (an export may be running).
    turn_ = session_.beginLongOperation();
    if (!turn_) {
        showError(longOperationRunningText());
        return;
    }
    showError({});
    setBusy(true);
    if (!current_)
        return change(password, std::nullopt);
    // The current password is asked of the file itself; the session keeps none.
    const QString current = current_->text();
    // The dialog can be destroyed while the check runs, for example together with its parent
    // window. The QPointer is null then, and the callback returns before touching a member.
    QPointer<PasswordDialog> self(this);
    whenDone(this, runGuarded(this, [this, current] { return session_.checkPassword(current); }),
        [self, password, current](std::optional<bool> fits) {
            if (!self)
                return;
            // A true result goes on to change() with busy_ and turn_ still set, so no other long
            // operation can slip in between check and change. False means a wrong password and is
            // shown in the dialog; no value means the check itself did not finish, so nothing is
            // said about the password.
            if (fits && *fits)
                return self->change(password, current);
            self->setBusy(false);
            self->turn_.reset();
            if (!fits)
                return;
            self->showError(errorSentence(ErrorKind::wrongPassword));
            self->current_->setFocus(Qt::OtherFocusReason);
            self->current_->selectAll();
        });
}

// Expects busy_ and turn_ to be set by submit() and releases both, whatever the result. The turn
// is given back before accept(), because that emits accepted, on which PasswordSection starts its
// own follow-up. After a failure the dialog stays open and can submit again.
void PasswordDialog::change(const std::optional<QString>& password, const std::optional<QString>& current)
{
    QPointer<PasswordDialog> self(this);
    whenDone(this,
        runGuarded(
            this, [this, password, current] { return session_.changePassword(password, current); }, successOf(action_)),
        [self](bool done) {
            if (!self)
                return;
            self->setBusy(false);
            self->turn_.reset();
            if (done)
                self->accept();
        });
}

// open() returns at once, so the caller can still connect to the dialog's signals.
// WA_DeleteOnClose ends the pointer's life when the dialog closes; it must not be kept beyond
// that.
PasswordDialog* showPasswordDialog(QWidget* context, DatabaseSession& session, PasswordAction action)
{
    auto* dialog = new PasswordDialog(session, action, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}

} // namespace kladdora
