// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/preferences.h"
#include "testkit/fake_file_dialogs.h"
#include "testkit/qstring_printer.h"
#include "testkit/temp_dir.h"
#include "ui/platform/file_dialogs.h"

#include <QDir>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// The registration is global to the process, so scopes must nest: leaving the inner one brings
// back the outer fake, and leaving the outer one leaves none.
TEST(FileDialogs, OneRegistrationForTheProcess)
{
    // A registration left behind by another test would make the comparisons below meaningless, so
    // stop here.
    ASSERT_EQ(fileDialogs(), nullptr);
    {
        testkit::FileDialogsScope outer;
        EXPECT_EQ(fileDialogs().get(), &*outer);
        {
            testkit::FileDialogsScope inner;
            EXPECT_EQ(fileDialogs().get(), &*inner);
        }
        EXPECT_EQ(fileDialogs().get(), &*outer);
        // Clears the registration while the outer scope is still alive; its end must cope with
        // that and still leave none.
        setFileDialogs(nullptr);
        EXPECT_EQ(fileDialogs(), nullptr);
    }
    EXPECT_EQ(fileDialogs(), nullptr);
    EXPECT_FALSE(fileDialogsUnavailableText().isEmpty());
}

TEST(FileDialogs, TheFakeAnswersInOrderAndThenCancels)
{
    testkit::FileDialogsScope dialogs;
    // Answers are queued before the requests and used up in order. Two are queued for three
    // requests, so the third gets nullopt, just like a cancelled dialog.
    dialogs->answer(QStringLiteral("/tmp/a.png"));
    dialogs->answer(std::nullopt);
    const auto first = fileDialogs()->openFile(nullptr, QStringLiteral("Bild wählen"), QStringLiteral("Bilder"),
        {QStringLiteral("*.png")}, QStringLiteral("/tmp"));
    const auto second = fileDialogs()->saveFile(nullptr, QStringLiteral("Bericht speichern"),
        QStringLiteral("Bericht.pdf"), QStringLiteral("PDF"), {QStringLiteral("*.pdf")});
    const auto third = fileDialogs()->openFile(nullptr, {}, {}, {}, {});
    // result() on an unfinished future would block, so the test stops here if one is still
    // pending.
    ASSERT_TRUE(first.isFinished() && second.isFinished() && third.isFinished());
    EXPECT_EQ(first.result(), std::optional(QStringLiteral("/tmp/a.png")));
    EXPECT_EQ(second.result(), std::nullopt);
    EXPECT_EQ(third.result(), std::nullopt);
    // Guards the index accesses that follow.
    ASSERT_EQ(dialogs->requests().size(), 3);
    EXPECT_TRUE(dialogs->requests()[1].save);
    EXPECT_EQ(dialogs->requests()[1].proposedName, QStringLiteral("Bericht.pdf"));
    EXPECT_EQ(dialogs->requests()[0].folder, QStringLiteral("/tmp"));
}

// Backups and reports each start where the teacher chose last time, as long
// as that folder exists; everything else starts in the documents folder.
TEST(FileDialogs, StartFolders)
{
    TempDir dir;
    const auto preferences = Preferences::loadFile(dir.file(QStringLiteral("settings.ini")));
    const QString documents = documentsFolder();
    ASSERT_FALSE(documents.isEmpty());
    // Nothing remembered and no preferences at all (null) both lead to the documents folder.
    EXPECT_EQ(startFolder(preferences.get(), FileKind::backup), documents);
    EXPECT_EQ(startFolder(nullptr, FileKind::report), documents);

    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Sicherungen")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Berichte")));
    const QString backups = QDir(dir.path()).absoluteFilePath(QStringLiteral("Sicherungen"));
    const QString reports = QDir(dir.path()).absoluteFilePath(QStringLiteral("Berichte"));
    // Takes the path of the chosen file and keeps its folder: ".../Sicherungen/Juni.kladdora" is
    // remembered as ".../Sicherungen". The file itself need not exist.
    rememberFolder(preferences.get(), FileKind::backup, backups + QStringLiteral("/Juni.kladdora"));
    rememberFolder(preferences.get(), FileKind::report, reports + QStringLiteral("/7b.pdf"));
    rememberFolder(preferences.get(), FileKind::other, dir.path() + QStringLiteral("/bild.png"));
    EXPECT_EQ(startFolder(preferences.get(), FileKind::backup), backups);
    EXPECT_EQ(startFolder(preferences.get(), FileKind::report), reports);
    // The folder passed for FileKind::other exists, yet it is not used: this kind keeps starting
    // in the documents folder.
    EXPECT_EQ(startFolder(preferences.get(), FileKind::other), documents);

    // Kept across starts (in the preferences file), forgotten once the folder is gone.
    const auto reloaded = Preferences::loadFile(dir.file(QStringLiteral("settings.ini")));
    // Read through a second Preferences object, so the folder must have reached the file while the
    // first object was still alive.
    EXPECT_EQ(startFolder(reloaded.get(), FileKind::backup), backups);
    ASSERT_TRUE(QDir(backups).removeRecursively());
    // The stored path is checked when it is asked for, so a deleted folder falls back without the
    // entry being changed here.
    EXPECT_EQ(startFolder(reloaded.get(), FileKind::backup), documents);
}

TEST(FileDialogs, FilterText)
{
    // The patterns are joined with spaces in parentheses after the label, the form in which Qt's
    // file dialogs take name filters.
    EXPECT_EQ(fileDialogFilter(QStringLiteral("Bilder"), {"*.png", "*.jpg", "*.jpeg"}),
        QStringLiteral("Bilder (*.png *.jpg *.jpeg)"));
}

} // namespace
} // namespace kladdora
