// SPDX-License-Identifier: GPL-3.0-or-later
// The settings screen in the running program: display, presets, password,
// backups (with the data they replaced) and updates, on real files.

#include "data/backup/backup.h"
#include "data/backup/replaced_data.h"
#include "data/database/sqlite.h"
#include "data/providers/average_decimals_setting.h"
#include "data/repositories/class_repository.h"
#include "data/repositories/preset_repository.h"
#include "data/session/database_file.h"
#include "data/session/database_session.h"
#include "data/updates/auto_update_check_setting.h"
#include "data/updates/update_backend.h"
#include "features/settings/backup_section.h"
#include "features/settings/password_dialog.h"
#include "features/settings/preset_row.h"
#include "features/settings/settings_screen.h"
#include "password_dialog_driver.h"
#include "testkit/database_files.h"
#include "testkit/fake_file_dialogs.h"
#include "testkit/file_size_limit.h"
#include "testkit/find_child.h"
#include "testkit/running_app.h"
#include "testkit/table_dump.h"
#include "testkit/temp_dir.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/routes.h"
#include "ui/shared/data_replacement.h"
#include "ui/shared/incoming_password_dialog.h"
#include "ui/shared/preset_dialog.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;
using testkit::passwordError;
using testkit::RunningApp;
using testkit::submitPassword;

// Drives the settings screen inside a running program and checks both what its widgets show and
// what reaches the repositories, the session and the files on disk. The screen tests build a
// SettingsApp, which starts the program with optional data and opens the settings route; they then
// find widgets by object name, act on them and poll with waitUntil, because many results arrive
// later through the event loop. Answers for file dialogs are queued before the click that opens
// the dialog. An import or restore rebuilds the shell, so `screen` has to be opened again before a
// section is used after one.
struct SettingsApp {
    // Throws because gtest's ASSERT macros cannot be used in a constructor. The exception fails
    // the test before section() could search below a null screen.
    explicit SettingsApp(const DatabaseFill& fill = {})
        : app(fill)
    {
        screen = app.open<SettingsScreen>(Routes::settings());
        if (!screen)
            throw std::runtime_error("no settings screen");
    }
    // Searches below `screen`, so it needs a living screen.
    QWidget* section(const char* name) const { return child<QWidget>(screen, name); }
    // The label name is looked up inside one section, since several sections use
    // "sectionDescription" for their own text.
    QString description(const char* name) const { return child<QLabel>(section(name), "sectionDescription")->text(); }
    QPushButton* button(const char* sectionName, const char* name) const
    {
        return child<QPushButton>(section(sectionName), name);
    }
    // Searched from the root and not from the screen, so toasts can still be read while the screen
    // is being replaced.
    QStringList toasts() const { return testkit::toastTexts(app.root.get()); }

    RunningApp app;
    // Not owned here: the screen belongs to the program's widget tree. A test that opens the route
    // again must store the new pointer.
    SettingsScreen* screen = nullptr;
};

// Whether a dialog of this type is shown now (without waiting for one).
template <typename Dialog> bool dialogShown(QWidget* root)
{
    // findChildren also returns hidden dialogs and closed ones not yet deleted, so visibility
    // decides, not existence.
    const auto dialogs = root->findChildren<Dialog*>();
    return std::any_of(dialogs.begin(), dialogs.end(), [](Dialog* dialog) { return dialog->isVisible(); });
}

TEST(SettingsScreen, SectionsComeInOrderInOneColumn)
{
    SettingsApp s;
    // Read afresh on each poll, because the order comes from the positions on screen and these
    // settle only after layout.
    const auto titles = [&] {
        QStringList result;
        for (QWidget* section : testkit::shownTopToBottom<QWidget>(s.screen, "sectionTitle"))
            result.append(static_cast<QLabel*>(section)->text());
        return result;
    };
    // Compared as a whole list, so a missing, additional or swapped section fails alike.
    const QStringList expected {"Anzeige", "Notenschlüssel-Vorlagen", "Passwort", "Datensicherung", "Updates"};
    EXPECT_TRUE(waitUntil([&] { return titles() == expected; })) << titles().join(" | ").toStdString();
    EXPECT_LE(child<QWidget>(s.screen, "settingsColumn")->width(), SettingsScreen::kColumnWidth);
}

TEST(SettingsScreen, DecimalsFollowTheSettingBothWays)
{
    SettingsApp s;
    auto* select = child<QComboBox>(s.section("displaySection"), "averageDecimalsSelect");
    EXPECT_EQ(select->currentText(), "Eine Stelle (2,3)");
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice by the user; the
    // next line sends it by hand to stand for that choice.
    select->setCurrentIndex(1);
    emit select->activated(1);
    EXPECT_EQ(s.app.state().averageDecimals().value(), 2);
    // The other direction: a value set from outside must move the select back from index 1. It is
    // checked without waiting, so the select has to follow within the call to set.
    s.app.state().averageDecimals().set(1);
    EXPECT_EQ(select->currentText(), "Eine Stelle (2,3)");
}

// The rows shown, as "name|badge|button|bounds".
QStringList presetRows(QWidget* section)
{
    // A hidden badge or button leaves its field empty: "Oberstufe||Als Standard|..." is a preset
    // that is not the default and offers to become it. isVisibleTo(row) asks about the widget
    // relative to its row, so the answer does not depend on whether the row's parents are shown.
    QStringList rows;
    for (PresetRow* row : testkit::shownTopToBottom<PresetRow>(section, "presetRow")) {
        rows.append(child<QLabel>(row, "presetRowName")->text() + QLatin1Char('|')
            + (child<QLabel>(row, "presetDefaultBadge")->isVisibleTo(row) ? "Standard" : "") + QLatin1Char('|')
            + (child<QPushButton>(row, "makeDefaultPresetButton")->isVisibleTo(row) ? "Als Standard" : "")
            + QLatin1Char('|') + child<QLabel>(row, "presetBounds")->text());
    }
    return rows;
}

TEST(SettingsScreen, PresetRowsShowDefaultBoundsAndFollowChangesInPlace)
{
    SettingsApp s;
    QWidget* section = s.section("presetsSection");
    auto& presets = *s.app.services().presetRepository;
    // Waits for the preset a new database starts with, so that the row created next arrives as a
    // change to a list already on screen.
    ASSERT_TRUE(waitUntil([&] { return presetRows(section).size() == 1; }));
    // The fractions become percentages in German notation: 0.875 shows as "87,5 %", while 0.75
    // shows as "75 %" without a decimal place.
    const auto id = await(presets.create(QStringLiteral("Oberstufe"), {0.875, 0.75, 0.6, 0.45, 0.2}));
    // The presets come by name, once the layout has placed the new row.
    const QStringList byName {"Oberstufe||Als Standard|1: 87,5 %   2: 75 %   3: 60 %   4: 45 %   5: 20 %",
        "Standard|Standard||1: 92 %   2: 81 %   3: 67 %   4: 50 %   5: 30 %"};
    ASSERT_TRUE(waitUntil([&] { return presetRows(section) == byName; }))
        << presetRows(section).join(" / ").toStdString();

    // The pointer is kept to compare it after the change: a section that rebuilt its rows would
    // put a different object in first place.
    PresetRow* row = testkit::shownTopToBottom<PresetRow>(section, "presetRow").at(0);
    child<QPushButton>(row, "makeDefaultPresetButton")->click();
    // Only one preset is the default, so the badge moving to "Oberstufe" must also give "Standard"
    // its button back, which the next check covers.
    ASSERT_TRUE(waitUntil([&] { return presetRows(section).at(0).startsWith("Oberstufe|Standard||"); }));
    EXPECT_TRUE(presetRows(section).at(1).startsWith("Standard||Als Standard|"));
    EXPECT_EQ(testkit::shownTopToBottom<PresetRow>(section, "presetRow").at(0), row); // the same row, updated
    // The row could show the badge without anything being saved, so the repository is asked as
    // well.
    EXPECT_EQ(await(presets.defaultPreset())->id, id);
}

TEST(SettingsScreen, NewPresetComesFromThePresetDialog)
{
    SettingsApp s;
    QWidget* section = s.section("presetsSection");
    ASSERT_TRUE(waitUntil([&] { return presetRows(section).size() == 1; }));
    s.button("presetsSection", "newPresetButton")->click();
    auto* dialog = testkit::shownDialog<PresetDialog>(s.app.root.get(), "presetDialog");
    ASSERT_NE(dialog, nullptr);
    child<QLineEdit>(dialog, "presetName")->setText(QStringLiteral("Streng"));
    // The other bounds stay as the dialog opened with them, which is why the row is compared only
    // up to its first bound.
    child<QLineEdit>(dialog, "presetPercent1")->setText(QStringLiteral("95"));
    child<QPushButton>(dialog, "confirmButton")->click();
    // Second by name, once the layout has placed the new row.
    EXPECT_TRUE(waitUntil([&] {
        const QStringList rows = presetRows(section);
        // The empty second field shows that a new preset does not become the default by itself.
        return rows.size() == 2 && rows.at(1).startsWith("Streng||Als Standard|1: 95 %");
    })) << presetRows(section).join(" / ").toStdString();
}

TEST(SettingsScreen, DeletingAPresetAsksAndTheLastOneStays)
{
    SettingsApp s;
    QWidget* section = s.section("presetsSection");
    ASSERT_TRUE(waitUntil([&] { return presetRows(section).size() == 1; }));
    // Looks the rows up on every call, because the list grows and shrinks during the test; the
    // index counts from the top.
    auto rowButton = [&](int index, const char* name) {
        return child<QPushButton>(testkit::shownTopToBottom<PresetRow>(section, "presetRow").at(index), name);
    };

    // The only preset: refused with a notice, nothing asked.
    rowButton(0, "deletePresetButton")->click();
    EXPECT_TRUE(s.toasts().contains("Die letzte Vorlage kann nicht gelöscht werden."));
    // That no dialog comes cannot be waited for, so one opened by mistake gets a moment to appear
    // before the check.
    settle(50);
    EXPECT_FALSE(dialogShown<ConfirmDialog>(s.app.root.get()));

    // With a second preset, deleting is allowed and the same kind of button now leads to a
    // question.
    await(s.app.services().presetRepository->create(QStringLiteral("Zweite"), {0.9, 0.8, 0.7, 0.5, 0.3}));
    // The new row is second by name, once the layout has placed it.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList rows = presetRows(section);
        return rows.size() == 2 && rows.at(1).startsWith("Zweite|");
    }));
    rowButton(1, "deletePresetButton")->click();
    auto* question = testkit::shownDialog<ConfirmDialog>(s.app.root.get());
    ASSERT_NE(question, nullptr);
    // The name in the title proves that the question is about the clicked row and not the first
    // one.
    EXPECT_EQ(question->title(), "Vorlage „Zweite“ löschen?");
    EXPECT_EQ(
        child<QLabel>(question, "confirmDescription")->text(), "Bestehende Prüfungen behalten ihren Notenschlüssel.");
    child<QPushButton>(question, "confirmButton")->click();
    // The row goes only after the confirmation, once the repository's change has come back to the
    // section.
    EXPECT_TRUE(waitUntil([&] { return presetRows(section).size() == 1; }));
}

TEST(SettingsScreen, PasswordIsSetChangedAndRemovedWithItsChecks)
{
    SettingsApp s;
    QWidget* root = s.app.root.get();
    const QString file = s.app.paths().databaseFile();
    EXPECT_EQ(s.description("passwordSection"),
        "Kein Passwort gesetzt. Die Daten sind nicht verschlüsselt. Die Bilder der Schüler werden nicht "
        "verschlüsselt.");

    s.button("passwordSection", "setPasswordButton")->click();
    auto* dialog = testkit::shownDialog<PasswordDialog>(root, "passwordDialog");
    ASSERT_NE(dialog, nullptr);
    // The dialog deletes itself on closing, possibly before it is looked at again.
    const QPointer<PasswordDialog> closing(dialog);
    EXPECT_TRUE(waitUntil([&] { return child<QLineEdit>(dialog, "newPasswordInput")->hasFocus(); }));
    // The arguments after the root are the current password, the new one and its repetition; the
    // current one stays empty while none is set.
    submitPassword(root, {}, QStringLiteral("geheim"), QStringLiteral("geheim2"));
    EXPECT_EQ(passwordError(root), "Die Passwörter stimmen nicht überein.");
    submitPassword(root, {}, {}, {});
    EXPECT_EQ(passwordError(root), "Bitte ein Passwort eingeben.");
    // Read from the file itself: the two refused attempts must not have encrypted anything.
    EXPECT_FALSE(isEncryptedDatabase(file));

    submitPassword(root, {}, QStringLiteral("geheim"), QStringLiteral("geheim"));
    ASSERT_TRUE(waitUntil([&] { return s.toasts().contains("Passwort festgelegt"); }));
    // The null test comes first, because the QPointer turns null once the dialog has deleted
    // itself and must not be dereferenced then.
    EXPECT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));
    EXPECT_TRUE(isEncryptedDatabase(file));
    EXPECT_EQ(s.description("passwordSection"),
        "Die Daten sind verschlüsselt. Beim Start wird das Passwort abgefragt. Die Bilder der Schüler werden nicht "
        "verschlüsselt.");

    s.button("passwordSection", "changePasswordButton")->click();
    // A wrong current password is refused although both new entries match. The dialog stays open,
    // so the next two attempts go into the same one.
    submitPassword(root, QStringLiteral("falsch"), QStringLiteral("neu"), QStringLiteral("neu"));
    EXPECT_EQ(passwordError(root), "Falsches Passwort.");
    submitPassword(root, QStringLiteral("geheim"), {}, {});
    EXPECT_EQ(passwordError(root), "Bitte ein Passwort eingeben.");
    // Two spaces count as a password: only an empty entry is refused, and the text is not trimmed.
    // The checks below rely on these exact two characters.
    submitPassword(root, QStringLiteral("geheim"), QStringLiteral("  "), QStringLiteral("  "));
    ASSERT_TRUE(waitUntil([&] { return s.toasts().contains("Passwort geändert"); }));
    EXPECT_TRUE(await(s.app.state().session().checkPassword(QStringLiteral("  "))));

    // The dialog for changing must be gone first, or the next submission could land in it instead
    // of the one for removing.
    ASSERT_TRUE(waitUntil([&] { return !dialogShown<PasswordDialog>(root); }));
    s.button("passwordSection", "removePasswordButton")->click();
    // "geheim" was valid until the change, so its refusal here shows that the old password no
    // longer works.
    submitPassword(root, QStringLiteral("geheim"), {}, {});
    EXPECT_EQ(passwordError(root), "Falsches Passwort.");
    submitPassword(root, QStringLiteral("  "), {}, {});
    ASSERT_TRUE(waitUntil([&] { return s.toasts().contains("Passwort entfernt"); }));
    // Removing the password has to rewrite the file as a plain database, not just stop asking for
    // it.
    EXPECT_FALSE(isEncryptedDatabase(file));
    EXPECT_EQ(s.description("passwordSection"),
        "Kein Passwort gesetzt. Die Daten sind nicht verschlüsselt. Die Bilder der Schüler werden nicht "
        "verschlüsselt.");
}

TEST(BackupSection, NamesTheFileAndAddsTheExactExtension)
{
    // Month and day are padded to two digits, so the names sort by date.
    EXPECT_EQ(BackupSection::proposedFileName(QDate(2026, 3, 7)), "Kladdora-2026-03-07.kladdora");
    EXPECT_EQ(BackupSection::withExtension("/tmp/Sicherung"), "/tmp/Sicherung.kladdora");
    EXPECT_EQ(BackupSection::withExtension("/tmp/a.kladdora"), "/tmp/a.kladdora");
    // The comparison is case-sensitive: ".KLADDORA" does not count as the extension, and the exact
    // one is added behind it.
    EXPECT_EQ(BackupSection::withExtension("/tmp/a.KLADDORA"), "/tmp/a.KLADDORA.kladdora");
}

// The classes in the open data; -1 while the data is not open.
std::int64_t classCount(const SettingsApp& s)
{
    // Held as a shared_ptr, so the database stays alive during the query even if the session lets
    // go of it. The -1 differs from the 0 of an empty database, so a wait for a count cannot
    // succeed while the data is closed.
    const std::shared_ptr<AppDatabase> database = s.app.state().session().database();
    return database ? testkit::scalar(*database, "SELECT count(*) FROM school_classes") : -1;
}

TEST(SettingsScreen, APasswordThatCannotBeSetForAFullDiskLeavesTheDataAsItWas)
{
    // The classes give the database content that could be lost; the count at the end shows whether
    // all 100 survived.
    SettingsApp s([](Services& services) {
        for (int i = 0; i < 100; ++i)
            await(services.classRepository->create(QStringLiteral("Klasse %1").arg(i), 2025));
    });
    QWidget* root = s.app.root.get();
    // Measured after the filling and before the change, as the limit below is derived from it.
    const qint64 size = QFileInfo(s.app.paths().databaseFile()).size();
    s.button("passwordSection", "setPasswordButton")->click();
    const QPointer<PasswordDialog> dialog = testkit::shownDialog<PasswordDialog>(root, "passwordDialog");
    ASSERT_NE(dialog, nullptr);
    {
        // Room for the copy the change keeps, not for the change.
        const testkit::FileSizeLimit full(size + 64);
        submitPassword(root, {}, QStringLiteral("geheim"), QStringLiteral("geheim"));
        // Waits for the shell as well as the notice, because the shell may be absent while the
        // database is being exchanged. filter() matches part of a text, so the rest of the notice
        // is left open.
        ASSERT_TRUE(waitUntil(
            [&] { return !s.toasts().filter(QStringLiteral("Speicherplatz")).isEmpty() && s.app.shell() != nullptr; }));
    }
    // The dialog stays for another try; the data is open as before, without
    // a password.
    EXPECT_TRUE(dialog && dialog->isVisible());
    // The session may still be reopening the data; reading it earlier could find no database.
    EXPECT_TRUE(waitUntil([&] { return !s.app.state().session().state().isLoading(); }));
    EXPECT_FALSE(isEncryptedDatabase(s.app.paths().databaseFile()));
    // The password that could not be set must not be accepted by the reopened session either.
    EXPECT_FALSE(await(s.app.state().session().checkPassword(QStringLiteral("geheim"))));
    EXPECT_EQ(classCount(s), 100);
}

TEST(SettingsScreen, ExportsImportsAndRestoresWhatAnImportReplaced)
{
    // Declared before the program, so the fake dialogs are in place before it starts and are
    // removed only after it has gone.
    testkit::FileDialogsScope dialogs;
    SettingsApp s;
    QWidget* root = s.app.root.get();
    auto& classes = *s.app.services().classRepository;
    await(classes.create(QStringLiteral("7a"), 2025));

    // Export under a name without extension.
    const QString target = s.app.dir.file(QStringLiteral("Sicherung"));
    // Queued before the click, because the dialog asks for its answer as soon as it opens.
    dialogs->answer(target);
    ASSERT_TRUE(testkit::clickWhenEnabled(s.button("backupSection", "exportBackupButton")));
    ASSERT_TRUE(waitUntil([&] { return s.toasts().contains("Sicherung gespeichert"); }));
    EXPECT_EQ(dialogs->requests().last().proposedName,
        QDir(documentsFolder()).filePath(BackupSection::proposedFileName(QDate::currentDate())));
    EXPECT_EQ(dialogs->requests().last().filterName, "Kladdora-Sicherung");
    // The answer had no extension, so the file must exist under the completed name.
    ASSERT_TRUE(QFile::exists(target + ".kladdora"));

    // A class added after the export, which the import will replace.
    await(classes.create(QStringLiteral("7b"), 2025));

    // Cancelling the confirmation changes nothing.
    dialogs->answer(target + ".kladdora");
    ASSERT_TRUE(testkit::clickWhenEnabled(s.button("backupSection", "importBackupButton")));
    auto* question = testkit::shownDialog<ConfirmDialog>(root);
    ASSERT_NE(question, nullptr);
    // The import starts where the export went.
    EXPECT_EQ(dialogs->requests().last().folder, QFileInfo(target).absolutePath());
    EXPECT_EQ(question->title(), "Sicherung importieren?");
    EXPECT_TRUE(child<QLabel>(question, "confirmDescription")->text().startsWith("Alle aktuellen Daten werden"));
    child<QPushButton>(question, "cancelButton")->click();
    settle(50);
    EXPECT_EQ(s.app.router().location(), Routes::settings());
    // Both classes are still there: "7a" from before the export and "7b" from after it.
    EXPECT_EQ(classCount(s), 2);

    // Confirmed: the start page, the backup's data, the replaced data listed.
    dialogs->answer(target + ".kladdora");
    ASSERT_TRUE(testkit::clickWhenEnabled(s.button("backupSection", "importBackupButton")));
    question = testkit::shownDialog<ConfirmDialog>(root);
    ASSERT_NE(question, nullptr);
    child<QPushButton>(question, "confirmButton")->click();
    // The shell goes while the data is replaced and comes back on the start page.
    ASSERT_TRUE(waitUntil([&] { return classCount(s) == 1 && s.app.shell(); }));
    EXPECT_EQ(s.app.router().location(), Routes::start());
    // The set put aside by the import holds the state with both classes, which the restore below
    // brings back.
    ASSERT_EQ(listReplacedData(s.app.paths()).size(), 1);

    // The old screen went with its shell. Storing the new one keeps section() from searching below
    // a deleted widget.
    s.screen = s.app.open<SettingsScreen>(Routes::settings());
    ASSERT_TRUE(waitUntil(
        [&] { return !testkit::shownTopToBottom<QWidget>(s.section("backupSection"), "replacedRow").isEmpty(); }));
    // Greyed out while the import's long operation ends.
    ASSERT_TRUE(testkit::clickWhenEnabled(child<QPushButton>(s.section("backupSection"), "restoreReplacedButton")));
    question = testkit::shownDialog<ConfirmDialog>(root);
    ASSERT_NE(question, nullptr);
    child<QPushButton>(question, "confirmButton")->click();
    // Two classes again means that "7b", missing from the backup, came back from the replaced
    // data.
    ASSERT_TRUE(waitUntil([&] { return classCount(s) == 2 && s.app.shell(); }));
    // What the restore replaced is kept in turn; the restored set is gone.
    EXPECT_EQ(listReplacedData(s.app.paths()).size(), 1);
}

TEST(SettingsScreen, RefusedBackupsShowTheirNoticeAndChangeNothing)
{
    testkit::FileDialogsScope dialogs;
    SettingsApp s;
    const QString text = s.app.dir.file(QStringLiteral("notes.kladdora"));
    // The name carries the right extension, so the refusal has to come from the content.
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Einkaufsliste");
    file.close();
    dialogs->answer(text);
    ASSERT_TRUE(testkit::clickWhenEnabled(s.button("backupSection", "importBackupButton")));
    ASSERT_TRUE(waitUntil([&] { return s.toasts().contains("Die Datei ist keine gültige Kladdora-Sicherung."); }));
    EXPECT_FALSE(dialogShown<ConfirmDialog>(s.app.root.get()));

    // A backup of a newer program: a real archive with a higher format.
    BackupContents newer;
    // The archive can be read and only its format number is too high. Its database entry is just
    // "x", so the notice about a newer version also shows that the format is judged before the
    // database.
    newer.manifest.format = 2;
    newer.manifest.createdAt = QDateTime::currentDateTime();
    newer.entries = {{QStringLiteral("database.sqlite"), QByteArray("x")}};
    const QString future = s.app.dir.file(QStringLiteral("future.kladdora"));
    QFile out(future);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(buildBackupArchive(newer));
    out.close();
    dialogs->answer(future);
    ASSERT_TRUE(testkit::clickWhenEnabled(s.button("backupSection", "importBackupButton")));
    ASSERT_TRUE(
        waitUntil([&] { return s.toasts().contains("Die Sicherung stammt von einer neueren Programmversion."); }));
    EXPECT_EQ(s.app.router().location(), Routes::settings());
    EXPECT_TRUE(listReplacedData(s.app.paths()).isEmpty());
}

// Every file of the data directory with its bytes.
QMap<QString, QByteArray> filesOf(const QString& root)
{
    // Keyed by relative path and sorted, so two snapshots are equal only if the same files hold
    // the same bytes. An added, missing or changed file makes them differ.
    QMap<QString, QByteArray> out;
    // Hidden files are included because QDirIterator would otherwise skip them and a leftover
    // could go unnoticed.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        out.insert(QDir(root).relativeFilePath(path), file.readAll());
    }
    return out;
}

// A backup file holding `database` as its database.
QString backupWith(const SettingsApp& s, const QString& name, const QByteArray& database, bool encrypted)
{
    BackupContents contents;
    contents.manifest.createdAt = QDateTime::currentDateTime();
    // Only the manifest's statement: the bytes are stored as given, so the caller must pass a flag
    // that fits them.
    contents.manifest.encrypted = encrypted;
    contents.entries = {{QStringLiteral("database.sqlite"), database}};
    const QString path = s.app.dir.file(name);
    // Closed by its destructor on return, so the whole archive is written before the caller uses
    // the path.
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(buildBackupArchive(contents));
    return path;
}

// Builds a real database with the classes 5a, 5b and 5c and returns its file content, encrypted if
// a password is given. The connection for `sql` gets no password, so pass `sql` only for a plain
// database.
QByteArray databaseBytes(const TempDir& dir, const std::optional<QString>& password, const char* sql = nullptr)
{
    const QString file = dir.file(QStringLiteral("source.sqlite"));
    // Calls with the same directory share this file name, so an earlier database must go before a
    // new one is made.
    QFile::remove(file);
    const DatabaseFill fill = [](Services& services) {
        for (const char* name : {"5a", "5b", "5c"})
            await(services.classRepository->create(QString::fromLatin1(name), 2025));
    };
    if (password)
        makeEncryptedDatabase(file, *password, fill);
    else
        makePlainDatabase(file, fill);
    if (sql) {
        // The inner scope closes the connection before the file is read, so the bytes include the
        // change.
        Connection connection(file);
        connection.exec(sql);
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(SettingsScreen, ImportsAreCheckedBeforeAnythingMoves)
{
    testkit::FileDialogsScope dialogs;
    SettingsApp s;
    QWidget* root = s.app.root.get();
    await(s.app.services().classRepository->create(QStringLiteral("7a"), 2025));
    // A directory of its own keeps the source databases out of the data directory, whose files are
    // compared below.
    TempDir sources;
    const QString damaged = BackupSection::damagedBackupText();
    // The header needs its explicit length of 16, or the zero byte at its end would be cut off;
    // with the zeros the first file has 4112 bytes. The last case is an intact database with only
    // its schema number raised, so it must get the other notice.
    const struct {
        const char* what;
        QByteArray database;
        bool encrypted;
        QString notice;
    } refused[] = {
        {"4 KiB of zeros behind a valid header", QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\0'), false,
            damaged},
        {"garbage bytes", QByteArray(8192, char(0x9c)), false, damaged},
        {"a schema above this program's", databaseBytes(sources, std::nullopt, "PRAGMA user_version = 3"), false,
            QStringLiteral("Die Sicherung stammt von einer neueren Programmversion.")},
    };
    // Taken after "7a" was added, so it is the state that each refused or cancelled import must
    // leave behind.
    const auto before = filesOf(s.app.paths().dataDirectory);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        dialogs->answer(backupWith(s, QStringLiteral("refused.kladdora"), c.database, c.encrypted));
        ASSERT_TRUE(testkit::clickWhenEnabled(s.button("backupSection", "importBackupButton")));
        ASSERT_TRUE(waitUntil([&] { return s.toasts().contains(c.notice); }));
        EXPECT_FALSE(dialogShown<ConfirmDialog>(root));
        // Compares bytes and not just the class count, so temporary files left in the data
        // directory fail too.
        EXPECT_EQ(filesOf(s.app.paths().dataDirectory), before);
        // Gone before the next case, which may say the same.
        for (Toast* toast : testkit::toasts(root))
            toast->dismiss();
        ASSERT_TRUE(waitUntil([&] { return s.toasts().isEmpty(); }));
    }

    // An encrypted backup asks for its password before anything else; a
    // wrong one is said in the dialog, and cancelling changes nothing.
    const QByteArray encrypted = databaseBytes(sources, QStringLiteral("Sicherungs'pass"));
    dialogs->answer(backupWith(s, QStringLiteral("encrypted.kladdora"), encrypted, true));
    ASSERT_TRUE(testkit::clickWhenEnabled(s.button("backupSection", "importBackupButton")));
    auto* ask = testkit::shownDialog<IncomingPasswordDialog>(root, "incomingPasswordDialog");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title(), "Passwort der Sicherung");
    auto* input = child<QLineEdit>(ask, "incomingPasswordInput");
    EXPECT_EQ(input->echoMode(), QLineEdit::Password);
    // Real key events and Return instead of setText and a click, so sending the dialog from the
    // keyboard is covered too.
    QTest::keyClicks(input, QStringLiteral("falsch"));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return child<QLabel>(ask, "incomingPasswordError")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(ask, "incomingPasswordError")->text(), "Falsches Passwort.");
    // A wrong password is cleared, so the next attempt does not get typed behind it.
    EXPECT_TRUE(input->text().isEmpty());
    child<QPushButton>(ask, "cancelButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogShown<IncomingPasswordDialog>(root); }));
    EXPECT_FALSE(dialogShown<ConfirmDialog>(root));
    EXPECT_EQ(filesOf(s.app.paths().dataDirectory), before);
    EXPECT_EQ(classCount(s), 1);

    // With its password the backup installs and opens with that password:
    // no unlock screen in between.
    dialogs->answer(backupWith(s, QStringLiteral("encrypted.kladdora"), encrypted, true));
    ASSERT_TRUE(testkit::clickWhenEnabled(s.button("backupSection", "importBackupButton")));
    ask = testkit::shownDialog<IncomingPasswordDialog>(root, "incomingPasswordDialog");
    ASSERT_NE(ask, nullptr);
    QTest::keyClicks(child<QLineEdit>(ask, "incomingPasswordInput"), QStringLiteral("Sicherungs'pass"));
    QTest::keyClick(child<QLineEdit>(ask, "incomingPasswordInput"), Qt::Key_Return);
    // The question whether to replace the data comes only after the password has been accepted.
    auto* question = testkit::shownDialog<ConfirmDialog>(root);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), "Sicherung importieren?");
    child<QPushButton>(question, "confirmButton")->click();
    // The three classes of the backup take the place of the single "7a"; a locked session would
    // give -1 and never reach this count.
    ASSERT_TRUE(waitUntil([&] { return classCount(s) == 3 && s.app.shell(); }));
    // std::get throws if the session is in another state, for instance waiting for a password, and
    // so fails the test.
    const auto& open = std::get<DatabaseOpen>(s.app.state().session().state().value());
    EXPECT_TRUE(open.encrypted);
    EXPECT_TRUE(isEncryptedDatabase(s.app.paths().databaseFile()));
    // One set from the one completed import: the three refused files and the cancelled one left
    // none.
    EXPECT_EQ(listReplacedData(s.app.paths()).size(), 1);
}

TEST(SettingsScreen, OneLongOperationAtATimeForTheWholeSession)
{
    testkit::FileDialogsScope dialogs;
    SettingsApp s;
    DatabaseSession& session = s.app.state().session();
    // Another screen's operation holds the turn: nothing here may start one.
    std::shared_ptr<void> turn = session.beginLongOperation();
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(session.beginLongOperation(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !s.button("backupSection", "importBackupButton")->isEnabled(); }));
    EXPECT_FALSE(s.button("backupSection", "exportBackupButton")->isEnabled());
    // Unlike the backup buttons, this one still opens its dialog, and the refusal is shown there
    // on submitting.
    s.button("passwordSection", "setPasswordButton")->click();
    submitPassword(s.app.root.get(), {}, QStringLiteral("geheim"), QStringLiteral("geheim"));
    EXPECT_TRUE(waitUntil([&] { return passwordError(s.app.root.get()) == longOperationRunningText(); }));
    EXPECT_FALSE(isEncryptedDatabase(s.app.paths().databaseFile()));

    // Releasing the turn must enable the buttons again without the screen being reopened.
    turn.reset();
    EXPECT_TRUE(waitUntil([&] { return s.button("backupSection", "importBackupButton")->isEnabled(); }));
    // The returned turn is a temporary and ends with this statement.
    EXPECT_NE(session.beginLongOperation(), nullptr);
}

// Counts the checks asked for and finishes each at once. Interactive and background calls are kept
// apart, so a check the program starts by itself is not taken for a click.
class FakeBackend : public UpdateBackend {
public:
    QFuture<void> check(bool interactive) override
    {
        (interactive ? interactive_ : background_) += 1;
        return QtFuture::makeReadyFuture();
    }
    int interactive_ = 0;
    int background_ = 0;
};

TEST(SettingsScreen, UpdatesSectionWithAndWithoutBackend)
{
    {
        SettingsApp s;
        EXPECT_EQ(
            s.description("updatesSection"), "Installierte Version: 0.0.10\nDiese Version sucht nicht nach Updates.");
        EXPECT_EQ(s.section("updatesSection")->findChild<QCheckBox*>(), nullptr);
    }
    auto backend = std::make_shared<FakeBackend>();
    // Must be set before the program is built, which asks for its backend. The lambda keeps a
    // shared copy, so the test reads the same counters the program raises.
    setUpdateBackendFactory([backend](const UpdateBackendConfig&) { return backend; });
    {
        SettingsApp s;
        EXPECT_EQ(s.description("updatesSection"), "Installierte Version: 0.0.10");
        auto* automatic = child<QCheckBox>(s.section("updatesSection"), "autoUpdateCheck");
        EXPECT_TRUE(automatic->isChecked());
        automatic->click();
        EXPECT_FALSE(s.app.state().autoUpdateCheck().value());
        s.button("updatesSection", "checkUpdatesButton")->click();
        // Exactly one: switching the automatic check off before must not have counted as an
        // interactive check.
        EXPECT_EQ(backend->interactive_, 1);
    }
    // The factory is global and would otherwise give later tests in this process a backend.
    setUpdateBackendFactory(nullptr);
}

} // namespace
} // namespace kladdora
