// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gate/database_gate.h"
#include "app/gate/unlock_screen.h"
#include "app/root_widget.h"
#include "data/providers/app_state.h"
#include "data/repositories/class_repository.h"
#include "data/storage/data_directory_lock.h"
#include "data/storage/preferences.h"
#include "features/reports/report_dialog.h"
#include "testkit/app_probe.h"
#include "testkit/class_fixture.h"
#include "testkit/database_files.h"
#include "testkit/fake_file_dialogs.h"
#include "testkit/file_size_limit.h"
#include "testkit/find_child.h"
#include "testkit/log_capture.h"
#include "testkit/running_app.h"
#include "testkit/secret_traces.h"
#include "testkit/temp_dir.h"
#include "testkit/widget_helpers.h"
#include "ui/framework/error_text.h"
#include "ui/framework/run_guarded.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// Forces failures and compares the text on screen with errorSentence(), then searches the captured
// log for the detail behind it. Each row of the table test supplies a force() that returns the
// text shown, or nothing when a step of its setup fails or a wait runs out. The cases about
// notices share one program that running() starts on first use; the cases about opening data give
// a new RootWidget a directory of its own. The read-only folder is a test by itself, because it
// depends on the user running it.
const QString kPassword = QStringLiteral("Geheimnis-4711");

// Failures forced on real files, each through the code that meets it in the
// program and shown where the teacher sees it: a notice, the gate's error
// screen, the unlock screen. What she reads is the German sentence for the
// failure and no word of the engine's English; the English detail is in
// the log, and no password ever is.
class ErrorSentencesTest : public testing::Test {
protected:
    // The program with the data open and a small class "7b"; notices stay.
    testkit::RunningApp& running()
    {
        // Started on first use, so the rows that only need a gate don't pay for it; later calls
        // return the same program with the notices it has already gathered.
        if (!running_) {
            running_.emplace([this](Services& services) {
                fixture_ = ClassFixtureBuilder(services).build(ClassFixtureSize::small());
            });
            // Notices must not expire while a test runs: nextNotice() compares counts, and one
            // vanishing notice would hide a new one.
            ToastHost::forWidget(running_->root.get())->setLifetime(600000);
        }
        return *running_;
    }

    // The newest notice once there is one more than `before`.
    std::optional<QString> nextNotice(qsizetype before)
    {
        // `before` has to be counted ahead of the action that fails. With 2 notices before, the
        // wait ends at 3 and the last text is returned.
        QWidget* window = running().root.get();
        if (!waitUntil([&] { return testkit::toastTexts(window).size() > before; }))
            return std::nullopt;
        return testkit::toastTexts(window).last();
    }

    // Saves the class report through its dialog into `path`; the notice.
    std::optional<QString> saveReport(const QString& path, std::optional<rlim_t> sizeLimit = std::nullopt)
    {
        // Has to come before fixture_.classId is read below, as running() is what fills the
        // fixture.
        QWidget* window = running().root.get();
        showReportDialog(running().state(), window,
            {ReportRequest::Kind::classOverview, fixture_.classId, 0, {QStringLiteral("Übersicht")}});
        auto* dialog = testkit::shownDialog<ReportDialog>(window, "reportDialog");
        if (!dialog)
            return std::nullopt;
        const qsizetype before = testkit::toastTexts(window).size();
        // Optional, so that the limit starts only after the dialog is open and can be ended by
        // hand before the dialog closes.
        std::optional<testkit::FileSizeLimit> full;
        if (sizeLimit)
            full.emplace(*sizeLimit);
        // The answer is laid ready before the click, which is when the dialog asks for a file.
        dialogs_->answer(path);
        child<QPushButton>(dialog, "reportSaveButton")->click();
        std::optional<QString> notice = nextNotice(before);
        // Ended only after the notice has come, so the limit covers the whole save and not just
        // the click, yet doesn't reach into closing the dialog.
        full.reset();
        dialog->reject();
        return notice;
    }

    // The real root over `paths` without the shell; its gate's error text
    // once the gate has left loading.
    std::optional<QString> gateError(const AppPaths& paths)
    {
        // Replaces the root of an earlier row. The new one is built before the old one is
        // destroyed, so both exist for a moment; the rows avoid a clash by using different
        // directories.
        gateApp_ = std::make_unique<RootWidget>(
            std::make_unique<AppState>(Preferences::loadFile(dir_.file(QStringLiteral("prefs.ini"))), paths));
        gateApp_->resize(1280, 720);
        gateApp_->show();
        if (!waitUntil([&] { return testkit::gateView(gateApp_.get()) == DatabaseGate::View::error; }))
            return std::nullopt;
        // The gate's state alone is not enough: the label must also be visible, since the test is
        // about what can be read on screen.
        auto* text = testkit::gateOf(gateApp_.get())->findChild<QLabel*>(QStringLiteral("errorText"));
        if (!text || !waitUntil([&] { return text->isVisible(); }))
            return std::nullopt;
        return text->text();
    }

    // Only names the directory; the caller creates it before putting a file there.
    AppPaths freshPaths(const QString& name) const { return AppPaths {dir_.file(name)}; }

    // Declared first and therefore destroyed last, after the program and the gate that work on
    // files inside it.
    TempDir dir_;
    testkit::FileDialogsScope dialogs_;
    ClassFixture fixture_;
    std::optional<testkit::RunningApp> running_;
    std::unique_ptr<RootWidget> gateApp_;
};

// The gate puts its own words before the sentence, while notices and the unlock screen show the
// sentence alone.
QString gateFrame(ErrorKind kind)
{
    return QStringLiteral("Die Daten konnten nicht geöffnet werden: ") + errorSentence(kind);
}

TEST_F(ErrorSentencesTest, EachFailureReadsAsItsGermanSentence)
{
    struct Row {
        const char* what;
        // Called from the loop and not while the table is built, so the log capture is already in
        // place when the failure happens.
        std::function<std::optional<QString>()> force; // the text shown
        QString expected;
        QString detail; // in the log
    };
    const Row rows[] = {
        {"a database write on a full disk",
            [&]() -> std::optional<QString> {
                testkit::RunningApp& app = running();
                const qsizetype before = testkit::toastTexts(app.root.get()).size();
                {
                    // The inner block ends the limit before the wait for the notice.
                    const testkit::FileSizeLimit full(4 * 1024);
                    const bool done = await(runGuarded(app.page(), [&] {
                        return app.services().classRepository->create(QStringLiteral("8a"), 2025);
                    })).has_value();
                    // A write that succeeds raises no notice. This text can't equal the expected
                    // sentence, so the row fails at once and says why.
                    if (done)
                        return QStringLiteral("written after all");
                }
                return nextNotice(before);
            },
            errorSentence(ErrorKind::noSpace), QStringLiteral("(code ")},
        {"a report saved onto a full disk", [&] { return saveReport(dir_.file(QStringLiteral("voll.pdf")), 1024); },
            errorSentence(ErrorKind::noSpace), QStringLiteral("Cannot write")},
        {"a report saved into a folder that is not there",
            [&] { return saveReport(dir_.file(QStringLiteral("fehlt/bericht.pdf"))); },
            errorSentence(ErrorKind::notFound), QStringLiteral("Cannot write")},
        {"data that another program holds",
            [&]() -> std::optional<QString> {
                const AppPaths paths = freshPaths(QStringLiteral("belegt"));
                QDir().mkpath(paths.dataDirectory);
                makePlainDatabase(paths.databaseFile());
                // Held as a second start of the program would find it.
                const std::unique_ptr<DataDirectoryLock> other = DataDirectoryLock::tryAcquire(paths.dataDirectory);
                // The lock lives in this local until gateError() has returned, so the directory
                // stays held during the whole attempt to open it.
                if (!other)
                    return std::nullopt;
                return gateError(paths);
            },
            gateFrame(ErrorKind::inUse), QStringLiteral("in use by another process")},
        {"a damaged database",
            [&]() -> std::optional<QString> {
                const AppPaths paths = freshPaths(QStringLiteral("kaputt"));
                QDir().mkpath(paths.dataDirectory);
                // Fifteen characters and the literal's closing NUL give the 16 bytes every SQLite
                // file starts with. The 8176 bytes after them are a fixed pattern (0x5A, 0x45, …)
                // that makes no valid header, hence SQLite's code 26, "not a database".
                QByteArray bytes("SQLite format 3", 16);
                for (int i = 0; bytes.size() < 8192; ++i)
                    bytes.append(char(0x5A ^ (i * 31)));
                QFile file(paths.databaseFile());
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    return std::nullopt;
                // Flushes what QFile still buffers, so the gate meets the full 8192 bytes.
                file.close();
                return gateError(paths);
            },
            gateFrame(ErrorKind::damaged), QStringLiteral("(code 26)")},
        {"a wrong password",
            [&]() -> std::optional<QString> {
                const AppPaths paths = freshPaths(QStringLiteral("verschluesselt"));
                QDir().mkpath(paths.dataDirectory);
                makeEncryptedDatabase(paths.databaseFile(), kPassword);
                // gateError() doesn't fit here: it waits for the error view, but an encrypted file
                // leads to the unlock screen, where the failure needs a password typed first.
                gateApp_ = std::make_unique<RootWidget>(
                    std::make_unique<AppState>(Preferences::loadFile(dir_.file(QStringLiteral("prefs-2.ini"))), paths));
                gateApp_->show();
                if (!waitUntil([&] { return testkit::gateUnlockScreen(gateApp_.get()) != nullptr; }))
                    return std::nullopt;
                UnlockScreen* screen = testkit::gateUnlockScreen(gateApp_.get());
                auto* field = child<QLineEdit>(screen, "passwordField");
                // The wrong password contains the right one, so the search for kPassword in the
                // log would find either of them.
                QTest::keyClicks(field, kPassword + QStringLiteral("-falsch"));
                QTest::keyClick(field, Qt::Key_Return);
                auto* line = screen->findChild<QLabel*>(QStringLiteral("unlockError"));
                // Waits for the attempt to end as well, so the line is read in its final state.
                if (!line || !waitUntil([&] { return line->isVisible() && !screen->isBusy(); }))
                    return std::nullopt;
                return line->text();
            },
            errorSentence(ErrorKind::wrongPassword), QStringLiteral("wrong password")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new capture for each row, so a detail logged by an earlier row can't satisfy this one.
        testkit::LogCapture log;
        const std::optional<QString> shown = row.force();
        // Ends the whole test, so the rows after a failed one don't run.
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, row.expected);
        EXPECT_EQ(testkit::englishErrorWords(*shown), QStringList()) << shown->toStdString();
        // The detail must stand in the error category itself, whereas the password is searched for
        // in the entire log.
        const QString logged = log.linesOf(QStringLiteral("kladdora.errors")).join(QLatin1Char('\n'));
        EXPECT_TRUE(logged.contains(row.detail)) << log.text().toStdString();
        EXPECT_FALSE(testkit::holdsSecret(log.text().toUtf8(), kPassword)) << log.text().toStdString();
    }
}

// A folder without write permission: the super-user writes there all the
// same, so the case is skipped when the tests run as root.
TEST_F(ErrorSentencesTest, AReadOnlyFolderIsNoPermission)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the super-user may write into a read-only folder";
    const QString folder = dir_.file(QStringLiteral("nur-lesen"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Read and execute let the folder be entered and listed, but no file can be created in it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    testkit::LogCapture log;
    const std::optional<QString> shown = saveReport(QDir(folder).filePath(QStringLiteral("bericht.pdf")));
    // Restored before the first assertion, which may leave the test early, so that TempDir never
    // has to clean up a read-only folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, errorSentence(ErrorKind::noPermission));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Cannot write"))) << log.text().toStdString();
}

} // namespace
} // namespace kladdora
