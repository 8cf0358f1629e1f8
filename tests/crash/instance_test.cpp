// SPDX-License-Identifier: GPL-3.0-or-later
// One running program per data directory, with real processes: a second
// start hands over and ends without touching a file, also while the first
// is in the middle of a password change; a lock left by a killed program
// never blocks the next start.

#include "data/storage/app_paths.h"
#include "testkit/await.h"
#include "testkit/class_fixture.h"
#include "testkit/database_files.h"
#include "testkit/temp_dir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// Every file below `root` with the digest of its bytes.
QMap<QString, QByteArray> files(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        out.insert(
            QDir(root).relativeFilePath(path), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return out;
}

class InstanceTest : public testing::Test {
protected:
    QString dataDir() const { return root.file(QStringLiteral("data/net.vostrel/Kladdora")); }

    // The program as a teacher starts it, offscreen, on this test's data. It
    // prints "first frame" once it has shown its window (its data open);
    // `exitAfterFirstFrame` ends it then.
    std::unique_ptr<QProcess> startProgram(bool exitAfterFirstFrame) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.file(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.file(QStringLiteral("config")));
        environment.insert(exitAfterFirstFrame ? QStringLiteral("KLADDORA_EXIT_AFTER_FIRST_FRAME")
                                               : QStringLiteral("KLADDORA_PRINT_FIRST_FRAME"),
            QStringLiteral("1"));
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(KLADDORA_PROGRAM), {});
        EXPECT_TRUE(process->waitForStarted(30000));
        return process;
    }

    // A second start: it must end by itself with 0, having shown nothing.
    void expectHandOver() const
    {
        const auto before = files(root.path());
        auto second = startProgram(true);
        ASSERT_TRUE(second->waitForFinished(60000)) << "the second start did not end";
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_FALSE(second->readAllStandardOutput().contains("first frame"));
        EXPECT_EQ(files(root.path()), before);
    }

    TempDir root;
};

} // namespace

TEST_F(InstanceTest, ASecondStartHandsOverAndAKilledFirstNeverBlocks)
{
    auto first = startProgram(false);
    while (!first->peek(4096).contains("first frame"))
        ASSERT_TRUE(first->waitForReadyRead(60000)) << "the first start showed no window";
    expectHandOver();

    first->kill(); // SIGKILL: the lock file stays behind
    ASSERT_TRUE(first->waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(QDir(dataDir()).filePath(QStringLiteral("kladdora.lock"))));
    auto next = startProgram(true);
    ASSERT_TRUE(next->waitForFinished(60000));
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_TRUE(next->readAllStandardOutput().contains("first frame"));
}

TEST_F(InstanceTest, ASecondStartTouchesNothingDuringAPasswordChange)
{
    ClassFixtureSize size;
    size.checkpoints = 12;
    makePlainDatabase(
        AppPaths {dataDir()}.databaseFile(), [size](Services& services) { ClassFixtureBuilder(services).build(size); });

    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KLADDORA_CRASH_NEW_PASSWORD"), QStringLiteral("geheim"));
    driver.setProcessEnvironment(environment);
    driver.start(QStringLiteral(KLADDORA_CRASH_DRIVER),
        {QStringLiteral("rekey"), dataDir(), QStringLiteral("plain"), QStringLiteral("encrypted")});
    ASSERT_TRUE(driver.waitForStarted(30000));
    while (!driver.peek(4096).contains("rekey-start"))
        ASSERT_TRUE(driver.waitForReadyRead(60000)) << "the driver did not begin the change";
    // Held still in the middle of its work: the files must stay as they are
    // (the copy of the change, a journal) while the second start runs.
    ::kill(static_cast<pid_t>(driver.processId()), SIGSTOP);
    expectHandOver();
    ::kill(static_cast<pid_t>(driver.processId()), SIGCONT);
    ASSERT_TRUE(driver.waitForFinished(120000));
    EXPECT_TRUE(driver.readAllStandardOutput().contains("rekey-done"));
    EXPECT_EQ(driver.exitCode(), 0);
}
