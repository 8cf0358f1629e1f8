// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/settings/backup_section.h"

#include "data/backup/backup.h"
#include "data/backup/incoming_data_check.h"
#include "data/errors.h"
#include "data/providers/app_state.h"
#include "data/session/database_session.h"
#include "data/storage/preferences.h"
#include "domain/date_format.h"
#include "l10n/app_localizations.h"
#include "ui/framework/error_text.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/platform/file_dialogs.h"
#include "ui/shared/data_replacement.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/toast.h"

#include <QDir>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace kladdora {

namespace {

// Lets the user export all data to a backup file, import such a file, and restore or delete data
// that earlier imports replaced. Each action is a chain of asynchronous steps: a dialog first,
// then the work, whose result arrives in a callback on this section or its window. Import and
// restore meet in startReplacement, which leaves the checking and swapping to replaceDataChecked.
// The flag busy_ and the session's long-operation state together decide whether the buttons can be
// used. The list of replaced data is read anew and rebuilt whenever the session changes state or a
// deletion ends.
const QString kFileType = QStringLiteral("Kladdora-Sicherung");
const QStringList kPatterns {QStringLiteral("*.kladdora")};

// "2,4 MB", "830 KB": decimal units, as file managers show them.
QString sizeText(qint64 bytes)
{
    // The locale is fixed, so the decimal comma does not depend on the system's language settings.
    const QLocale german(QLocale::German, QLocale::Germany);
    return german.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// The registered file dialogs, or null after saying that there are none.
std::shared_ptr<FileDialogs> availableDialogs(QWidget* context)
{
    std::shared_ptr<FileDialogs> dialogs = fileDialogs();
    if (!dialogs)
        showToast(context, fileDialogsUnavailableText(), true);
    return dialogs;
}

} // namespace

QString BackupSection::proposedFileName(const QDate& today)
{
    // Month and day are padded to two digits (3 becomes 03), so that files sorted by name are also
    // in order of date.
    return QStringLiteral("Kladdora-%1-%2-%3.kladdora")
        .arg(today.year())
        .arg(today.month(), 2, 10, QLatin1Char('0'))
        .arg(today.day(), 2, 10, QLatin1Char('0'));
}

QString BackupSection::withExtension(const QString& path)
{
    const QString extension = QStringLiteral(".kladdora");
    // The comparison respects case: "a.kladdora" stays as it is, while "a.KLADDORA" becomes
    // "a.KLADDORA.kladdora".
    return path.endsWith(extension, Qt::CaseSensitive) ? path : path + extension;
}

BackupSection::BackupSection(AppState& state, Router& router, QWidget* parent)
    : SettingsSection(QStringLiteral("Datensicherung"),
        QStringLiteral("Alle Daten inklusive Bilder in eine Datei sichern oder aus einer Sicherung wiederherstellen."),
        parent)
    , state_(state)
    , router_(router)
{
    setObjectName(QStringLiteral("backupSection"));
    const QColor iconColor = theme::color::text;
    export_
        = makeButton(QStringLiteral("Sicherung exportieren"), theme::ButtonKind::outlined, icons::upload(iconColor));
    export_->setObjectName(QStringLiteral("exportBackupButton"));
    import_
        = makeButton(QStringLiteral("Sicherung importieren"), theme::ButtonKind::outlined, icons::download(iconColor));
    import_->setObjectName(QStringLiteral("importBackupButton"));
    auto* buttons = new QWidget(this);
    // Wraps with 8 px between buttons and rows.
    auto* flow = new FlowLayout(buttons, Qt::AlignLeft);
    flow->addWidget(export_);
    flow->addWidget(import_);
    controls()->addWidget(buttons);

    busyBar_ = new QProgressBar(this);
    busyBar_->setObjectName(QStringLiteral("backupBusy"));
    // A range from 0 to 0 makes the bar show endless activity; no step of the work here reports
    // its progress.
    busyBar_->setRange(0, 0);
    busyBar_->setTextVisible(false);
    busyBar_->setAccessibleName(QStringLiteral("Datensicherung läuft"));
    busyBar_->hide();
    controls()->addWidget(busyBar_);

    replacedCaption_ = new QLabel(QStringLiteral("Bei Importen ersetzte Daten"), this);
    replacedCaption_->setObjectName(QStringLiteral("replacedCaption"));
    theme::setTextStyle(replacedCaption_, theme::TextStyle::smallMuted);
    replacedCaption_->setContentsMargins(0, 8, 0, 0);
    replacedCaption_->hide();
    controls()->addWidget(replacedCaption_);
    replacedList_ = new QWidget(this);
    replacedList_->setObjectName(QStringLiteral("replacedList"));
    replacedRows_ = new QVBoxLayout(replacedList_);
    replacedRows_->setContentsMargins(0, 0, 0, 0);
    replacedRows_->setSpacing(4);
    controls()->addWidget(replacedList_);

    connect(export_, &QPushButton::clicked, this, &BackupSection::exportData);
    connect(import_, &QPushButton::clicked, this, &BackupSection::importData);
    // Another database (after an import or a restore) means another list.
    connect(&state_.session(), &DatabaseSession::stateChanged, this, &BackupSection::refreshReplaced);
    // Operations begun elsewhere do not pass through setBusy, so the buttons learn of them only by
    // this signal.
    connect(&state_.session(), &DatabaseSession::longOperationChanged, this, &BackupSection::showAvailability);
    // The list arrives asynchronously; caption and rows appear once showReplaced has run.
    refreshReplaced();
}

void BackupSection::setBusy(bool busy, const QString& activity)
{
    // Must be set before showAvailability is called below, which reads it. An empty activity
    // leaves the bar's accessible name as it was, so ending the busy state needs no text.
    busy_ = busy;
    if (busy && !activity.isEmpty())
        busyBar_->setAccessibleName(activity);
    busyBar_->setVisible(busy);
    showAvailability();
}

void BackupSection::showAvailability()
{
    // Another long operation (started here earlier, or a password change)
    // holds the data: nothing here may start one meanwhile.
    const bool available = !busy_ && !state_.session().longOperationRunning();
    // The row buttons are looked up on each call instead of being kept in a member, because
    // showReplaced destroys and recreates them.
    QList<QWidget*> controls {export_, import_};
    for (QPushButton* button : replacedList_->findChildren<QPushButton*>())
        controls.append(button);
    // Meanwhile the section holds the keyboard.
    busyFocus_.setEnabled(controls, available, this);
}

void BackupSection::exportData()
{
    // While busy the dialogs are not even asked for, so the call ends silently; a toast appears
    // only when no dialogs are registered.
    const std::shared_ptr<FileDialogs> dialogs = busy_ ? nullptr : availableDialogs(this);
    if (!dialogs)
        return;
    whenDone(this,
        dialogs->saveFile(this, QStringLiteral("Sicherung exportieren"),
            QDir(startFolder(state_.preferences().get(), FileKind::backup))
                .filePath(proposedFileName(QDate::currentDate())),
            kFileType, kPatterns),
        [this](std::optional<QString> chosen) {
            // No value means that no file was chosen. busy_ is tested again because the dialog is
            // asynchronous and another action of this section may have started while it was open.
            if (!chosen || busy_)
                return;
            rememberFolder(state_.preferences().get(), FileKind::backup, *chosen);
            // The turn reserves the session for this export. It is requested only after the
            // dialog, so an open dialog does not block other operations; null means that another
            // one is already running.
            std::shared_ptr<void> turn = state_.session().beginLongOperation();
            if (!turn) {
                showToast(this, longOperationRunningText(), true);
                return;
            }
            const QString file = withExtension(*chosen);
            setBusy(true, QStringLiteral("Sicherung wird exportiert"));
            // The callback below is tied to the window, not to this section, and can therefore run
            // after the section is destroyed. The guarded pointer is then null and setBusy is
            // skipped.
            QPointer<BackupSection> self(this);
            // The turn is held until the file is written, also when the
            // teacher leaves this screen meanwhile.
            whenDone(window(),
                runGuarded(
                    this,
                    [this, file] {
                        // The shared pointer is moved into the export, so the export does not
                        // depend on the session keeping its own reference. A closed database is
                        // reported by throwing inside the guarded action.
                        std::shared_ptr<AppDatabase> database = state_.session().database();
                        if (!database)
                            throw StateError("Database is not open");
                        return exportBackup(std::move(database), state_.paths(), file);
                    },
                    QStringLiteral("Sicherung gespeichert")),
                [self, turn](bool) {
                    // The result is ignored because the busy state ends after success and failure
                    // alike. The lambda captures the turn without using it: that copy keeps the
                    // reservation alive until the callback itself is destroyed.
                    if (self)
                        self->setBusy(false);
                });
        });
}

void BackupSection::importData()
{
    const std::shared_ptr<FileDialogs> dialogs = busy_ ? nullptr : availableDialogs(this);
    if (!dialogs)
        return;
    whenDone(this,
        dialogs->openFile(this, QStringLiteral("Sicherung importieren"), kFileType, kPatterns,
            startFolder(state_.preferences().get(), FileKind::backup)),
        [this](std::optional<QString> chosen) {
            // The same second test as in exportData, since the state may have changed while the
            // dialog was open.
            if (!chosen || busy_)
                return;
            rememberFolder(state_.preferences().get(), FileKind::backup, *chosen);
            setBusy(true, QStringLiteral("Sicherung wird geprüft"));
            // Reading fails only with InvalidBackupException; its reason
            // picks the sentence. The watcher goes with this section.
            auto* watcher = new QFutureWatcher<BackupContents>(this);
            // Connected before setFuture is called, so that the signal cannot be missed when the
            // future finishes at once.
            connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
                // The watcher is emitting the signal that runs this code, so it must not be
                // deleted directly. Deferred deletion also keeps it usable for fetching the result
                // below.
                watcher->deleteLater();
                // Ended before the result is looked at, so that the failure path leaves the
                // buttons usable too. A replacement that follows reports its own busy state
                // through startReplacement.
                setBusy(false);
                std::shared_ptr<BackupContents> contents;
                try {
                    // result() rethrows what the reading threw. The contents are held by a shared
                    // pointer because the check and install steps both need them after this
                    // callback has returned.
                    contents = std::make_shared<BackupContents>(watcher->future().result());
                } catch (...) {
                    showToast(this, errorText(std::current_exception()), true);
                    return;
                }
                checkAndImport(contents);
            });
            watcher->setFuture(readBackup(*chosen));
        });
}

QString BackupSection::invalidBackupText()
{
    return errorSentence(ErrorKind::backupInvalid);
}

// For a backup whose container could be read but whose data does not pass the check. A file that
// fails earlier, while being read, gets its sentence from errorText in importData.
QString BackupSection::damagedBackupText()
{
    return QStringLiteral("Die Daten in der Sicherung sind beschädigt oder stammen nicht von Kladdora. Es wurde "
                          "nichts geändert.");
}

QString BackupSection::newerBackupText()
{
    return errorSentence(ErrorKind::backupNewer);
}

void BackupSection::checkAndImport(const std::shared_ptr<BackupContents>& contents)
{
    IncomingData incoming;
    incoming.encrypted = contents->manifest.encrypted;
    // Both lambdas share ownership of the contents, which thus live as long as the incoming data
    // does. The password is optional because an unencrypted backup has none.
    incoming.check = [contents](const std::optional<QString>& password) { checkBackupDatabase(*contents, password); };
    incoming.install = [contents](const AppPaths& paths) { installBackup(*contents, paths); };
    incoming.passwordTitle = QStringLiteral("Passwort der Sicherung");
    incoming.passwordDescription = QStringLiteral(
        "Die Sicherung ist verschlüsselt. Bitte das Passwort eingeben, mit dem die Daten gesichert wurden.");
    incoming.confirmTitle = QStringLiteral("Sicherung importieren?");
    // The creation time is converted to local time first, so the confirmation shows the user's own
    // clock time.
    incoming.confirmDescription
        = AppLocalizations::of().importBackupDescription(formatDateTime(contents->manifest.createdAt.toLocalTime()));
    incoming.confirmLabel = QStringLiteral("Sicherung importieren");
    incoming.invalidText = damagedBackupText();
    incoming.newerText = newerBackupText();
    startReplacement(std::move(incoming));
}

void BackupSection::restore(const ReplacedDataSet& set)
{
    if (busy_)
        return;
    // From here a replaced set takes the same path as an imported file; only the source of the
    // incoming data differs.
    startReplacement(incomingFromReplacedSet(set));
}

void BackupSection::startReplacement(IncomingData incoming)
{
    // The replacement navigates away from this page, so its callbacks can outlive the section.
    // They hold a guarded pointer and the router's address instead of capturing this; the router
    // itself must outlive the replacement.
    QPointer<BackupSection> self(this);
    Router* router = &router_;
    replaceDataChecked(
        this, state_.session(), std::move(incoming),
        // The data closes and the shell with this page goes until it
        // reopens.
        [router] { router->go(Routes::start()); },
        [self](bool busy) {
            // The text is also passed when the busy state ends, where setBusy ignores it.
            if (self)
                self->setBusy(busy, QStringLiteral("Daten werden ersetzt"));
        });
}

void BackupSection::deleteReplaced(const ReplacedDataSet& set)
{
    if (busy_)
        return;
    whenDone(this,
        confirm(this, QStringLiteral("Ersetzte Daten löschen?"),
            QStringLiteral("Die Daten vom %1 werden endgültig gelöscht. Das kann nicht rückgängig gemacht werden.")
                .arg(set.time.isValid() ? formatDateTime(set.time) : QStringLiteral("(unbekannte Zeit)")),
            AppLocalizations::of().deleteAction(), true),
        [this, set](bool yes) {
            if (!yes)
                return;
            // The deletion runs on a worker thread, so it gets its own copies of the paths and the
            // set and does not touch the section or the state.
            const AppPaths paths = state_.paths();
            // The list is read again whether or not the deletion succeeded, so it shows what is
            // really left on disk.
            whenDone(this,
                runGuarded(
                    this, [set, paths] { return QtConcurrent::run([set, paths] { deleteReplacedData(set, paths); }); },
                    QStringLiteral("Ersetzte Daten gelöscht")),
                [this](bool) { refreshReplaced(); });
        });
}

void BackupSection::refreshReplaced()
{
    whenDone(
        this, readReplacedData(state_.paths()), [this](const QList<ReplacedDataSet>& sets) { showReplaced(sets); });
}

void BackupSection::showReplaced(const QList<ReplacedDataSet>& sets)
{
    // Deleting a layout item does not delete its widget, so both are deleted. This happens at once
    // and not by deleteLater, otherwise showAvailability would still find the old rows' buttons
    // below.
    while (QLayoutItem* item = replacedRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Without replaced data neither caption nor list take room.
    replacedCaption_->setVisible(!sets.isEmpty());
    replacedList_->setVisible(!sets.isEmpty());
    for (const ReplacedDataSet& set : sets) {
        auto* row = new QWidget(replacedList_);
        row->setObjectName(QStringLiteral("replacedRow"));
        QStringList parts {
            set.time.isValid() ? formatDateTime(set.time) : QStringLiteral("Unbekannte Zeit"), sizeText(set.size)};
        // Encryption is mentioned only when there is a database; a set without one gets just that
        // remark, after its time and size.
        if (!set.hasDatabase)
            parts.append(QStringLiteral("ohne Datenbank"));
        else if (set.encrypted)
            parts.append(QStringLiteral("verschlüsselt"));
        auto* text = new QLabel(parts.join(QStringLiteral(" · ")), row);
        text->setObjectName(QStringLiteral("replacedText"));
        text->setTextFormat(Qt::PlainText);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(text, 1);
        // A set without a database cannot be restored from here, but it can still be deleted.
        if (set.hasDatabase) {
            auto* button = makeButton(
                QStringLiteral("Wiederherstellen"), theme::ButtonKind::ghost, icons::restore(theme::color::text));
            button->setParent(row);
            button->setObjectName(QStringLiteral("restoreReplacedButton"));
            button->setAccessibleName(QStringLiteral("Daten vom %1 wiederherstellen").arg(parts.first()));
            // The set is captured by value, because the list it comes from is gone by the time the
            // button is clicked.
            connect(button, &QPushButton::clicked, this, [this, set] { restore(set); });
            layout->addWidget(button);
        }
        auto* remove = makeButton(
            AppLocalizations::of().deleteAction(), theme::ButtonKind::ghost, icons::trash(theme::color::destructive));
        remove->setParent(row);
        remove->setObjectName(QStringLiteral("deleteReplacedButton"));
        remove->setAccessibleName(QStringLiteral("Daten vom %1 löschen").arg(parts.first()));
        connect(remove, &QPushButton::clicked, this, [this, set] { deleteReplaced(set); });
        layout->addWidget(remove);
        replacedRows_->addWidget(row);
    }
    // New buttons start out enabled; without this call a list rebuilt during a long operation
    // would offer its actions too early.
    showAvailability();
}

} // namespace kladdora
