// SPDX-License-Identifier: GPL-3.0-or-later
// The password is held in memory only. A teacher sets it, mistypes and
// changes it, exports an encrypted backup, quits, unlocks the next start
// (after one wrong try) and removes it again: no password typed in that
// session — right or wrong — is in any file below the data directory, in
// the preferences, in the backup, or in anything the program printed, with
// every debug message switched on.

#include "app/root_widget.h"
#include "app/shell/app_shell.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/repositories/class_repository.h"
#include "data/session/database_session.h"
#include "data/storage/preferences.h"
#include "features/settings/settings_screen.h"
#include "password_dialog_driver.h"
#include "testkit/app_probe.h"
#include "testkit/await.h"
#include "testkit/fake_file_dialogs.h"
#include "testkit/find_child.h"
#include "testkit/secret_traces.h"
#include "testkit/temp_dir.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"

#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::passwordError;
using testkit::submitPassword;

// Sends everything written to standard output and standard error into a
// file while the object lives.
class CapturedOutput {
public:
    explicit CapturedOutput(const QString& file)
        : file_(file)
    {
        flushAll();
        std::FILE* sink = std::fopen(QFile::encodeName(file).constData(), "wb");
        if (!sink)
            throw std::runtime_error("cannot open the capture file");
        for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
            saved_[fd - 1] = dup(fd);
            dup2(fileno(sink), fd);
        }
        std::fclose(sink);
    }
    ~CapturedOutput() { stop(); }

    // Restores the original outputs and answers what was written meanwhile.
    QByteArray stop()
    {
        if (saved_[0] >= 0) {
            flushAll();
            for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
                dup2(saved_[fd - 1], fd);
                close(saved_[fd - 1]);
                saved_[fd - 1] = -1;
            }
        }
        QFile file(file_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    static void flushAll()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
    }

    QString file_;
    int saved_[2] = {-1, -1};
};

// One run of the program over the data and preferences in `dir`, until the
// object goes (the teacher quits).
struct ProgramRun {
    explicit ProgramRun(const TempDir& dir)
    {
        auto state = std::make_unique<AppState>(
            Preferences::loadFile(dir.file(QStringLiteral("prefs.ini"))), AppPaths {dir.file(QStringLiteral("data"))});
        root = std::make_unique<RootWidget>(std::move(state));
        installAppShell(*root);
        root->resize(1280, 720);
        root->show();
    }
    ~ProgramRun() { await(root->state().session().close()); }

    AppShell* shell() const { return qobject_cast<AppShell*>(testkit::gatePage(root.get())); }
    SettingsScreen* openSettings() const
    {
        if (!waitUntil([&] { return shell() != nullptr; }))
            return nullptr;
        shell()->router().go(Routes::settings());
        return qobject_cast<SettingsScreen*>(testkit::child<RouterView>(shell(), "routerView")->currentScreen());
    }
    bool click(const char* section, const char* name) const
    {
        return testkit::clickWhenEnabled(
            testkit::child<QPushButton>(testkit::child<QWidget>(openSettings(), section), name));
    }

    std::unique_ptr<RootWidget> root;
};

TEST(PasswordTraces, NoPasswordInFilesBackupsOrOutput)
{
    const QString first = QStringLiteral("Kreide-Tafel-4711");
    const QString mistyped = QStringLiteral("Kreide-Tafel-4712");
    const QString second = QStringLiteral("Zeugnis-Konferenz-0815");
    const QString wrongAtStart = QStringLiteral("Zeugnis-Konferenz-0816");
    TempDir dir;
    TempDir scratch;
    const QString backup = dir.file(QStringLiteral("Sicherung.kladdora"));
    testkit::FileDialogsScope dialogs;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    CapturedOutput output(scratch.file(QStringLiteral("output.txt")));
    // Failure messages written while the output is captured would end in
    // the capture file and vanish with it: show them once it is restored.
    struct ShowOnFailure {
        CapturedOutput& output;
        ~ShowOnFailure()
        {
            const QByteArray printed = output.stop();
            if (testing::Test::HasFailure())
                std::cerr << "Printed while captured:\n" << printed.toStdString() << std::endl;
        }
    } showOnFailure {output};
    {
        ProgramRun run(dir);
        ASSERT_NE(run.openSettings(), nullptr);
        QWidget* root = run.root.get();
        await(run.root->state().data().services().classRepository->create(QStringLiteral("7b"), 2025));

        ASSERT_TRUE(run.click("passwordSection", "setPasswordButton"));
        submitPassword(root, {}, first, first);
        ASSERT_TRUE(waitUntil([&] { return !testkit::passwordDialogShown(root); }));
        ASSERT_TRUE(run.click("passwordSection", "changePasswordButton"));
        submitPassword(root, mistyped, second, second);
        EXPECT_EQ(passwordError(root), QStringLiteral("Falsches Passwort."));
        submitPassword(root, first, second, second);
        ASSERT_TRUE(waitUntil([&] { return !testkit::passwordDialogShown(root); }));

        dialogs->answer(backup);
        ASSERT_TRUE(run.click("backupSection", "exportBackupButton"));
        ASSERT_TRUE(waitUntil([&] { return testkit::toastTexts(root).contains("Sicherung gespeichert"); }));
    }
    {
        ProgramRun run(dir);
        QWidget* root = run.root.get();
        ASSERT_TRUE(waitUntil([&] { return testkit::gateUnlockScreen(root) != nullptr; }));
        auto* field = testkit::child<QLineEdit>(testkit::gateUnlockScreen(root), "passwordField");
        QTest::keyClicks(field, wrongAtStart);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return testkit::gateUnlockScreen(root)->isWrongPassword(); }));
        field = testkit::child<QLineEdit>(testkit::gateUnlockScreen(root), "passwordField");
        QTest::keyClicks(field, second);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_NE(run.openSettings(), nullptr);

        ASSERT_TRUE(run.click("passwordSection", "removePasswordButton"));
        submitPassword(root, second, {}, {});
        ASSERT_TRUE(waitUntil([&] { return !testkit::passwordDialogShown(root); }));
        EXPECT_FALSE(await(run.root->state().session().checkPassword(second)));
    }
    const QByteArray printed = output.stop();
    QLoggingCategory::setFilterRules(QString());

    ASSERT_TRUE(QFile::exists(backup));
    for (const QString& secret : {first, mistyped, second, wrongAtStart}) {
        EXPECT_EQ(testkit::filesHoldingSecret(dir.path(), secret), QStringList()) << secret.toStdString();
        EXPECT_FALSE(testkit::holdsSecret(printed, secret)) << secret.toStdString() << " printed in:\n"
                                                            << printed.toStdString();
    }
}

} // namespace
} // namespace kladdora
