// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing the whole data is all-or-nothing: a switch cut short at any move
// is finished at the next open, a switch that fails while the program runs
// is undone, and nothing of either data set (database or pictures) is lost.

#include "data/backup/backup.h"
#include "data/backup/replaced_data.h"
#include "data/errors.h"
#include "data/repositories/class_repository.h"
#include "data/session/database_file.h"
#include "data/session/database_session.h"
#include "data/storage/data_directory_lock.h"
#include "data/storage/data_files.h"
#include "data/storage/data_switch.h"
#include "testkit/await.h"
#include "testkit/database_files.h"
#include "testkit/qstring_printer.h"
#include "testkit/temp_dir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList namesIn(const QString& directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

DatabaseFill oneClass(const QString& name)
{
    return [name](Services& services) { await(services.classRepository->create(name, 2025)); };
}

QStringList classNames(const QString& file)
{
    auto db = await(openDatabaseFile(file, std::nullopt));
    QStringList names = await(db->run([](SqlContext& ctx) {
        QStringList out;
        auto st = ctx.prepare("SELECT name FROM school_classes ORDER BY name");
        while (st.step())
            out << st.text(0);
        return out;
    }));
    await(db->close());
    return names;
}

// Moves fail from the `at`-th on (counting from 0); with `once`, only that
// one fails, so the switch can undo what it did.
struct FailingMoves {
    FailingMoves(int at, bool once)
    {
        data_files::setMoveHook([this, at, once](const QString&, const QString&) {
            const int n = count++;
            if (n == at || (!once && n > at))
                throw std::runtime_error("the file is held open by another program");
        });
    }
    ~FailingMoves() { data_files::setMoveHook({}); }
    int count = 0;
};

// A data directory with the class "Alt" and its picture, and a backup of
// the class "Neu" with another picture.
struct Fixture {
    Fixture()
    {
        makePlainDatabase(paths.databaseFile(), oneClass(QStringLiteral("Alt")));
        writeAll(QDir(paths.pictures()).filePath("alt.jpg"), "old picture");
        TempDir source;
        makePlainDatabase(source.file("kladdora.sqlite"), oneClass(QStringLiteral("Neu")));
        backup.entries = {{QStringLiteral("database.sqlite"), readAll(source.file("kladdora.sqlite"))},
            {QStringLiteral("pictures/neu.jpg"), "new picture"}};
    }

    // What the data directory holds now: the classes of its database and
    // its pictures; the sets put aside, each the same way.
    QStringList current() const { return classNames(paths.databaseFile()) + namesIn(paths.pictures()); }
    QList<QStringList> aside() const
    {
        QList<QStringList> sets;
        for (const ReplacedDataSet& set : listReplacedData(paths))
            sets << classNames(QDir(set.directory).filePath("kladdora.sqlite"))
                    + namesIn(QDir(set.directory).filePath("pictures"));
        return sets;
    }

    TempDir dir;
    AppPaths paths {dir.path()};
    BackupContents backup;
};

const QStringList kOld {"Alt", "alt.jpg"};
const QStringList kNew {"Neu", "neu.jpg"};

} // namespace

TEST(DataSwitch, ACutShortSwitchIsFinishedAtTheNextOpenWhereverItStopped)
{
    // The switch makes four moves: the database and the pictures out, the
    // pictures and the database in. A cut before each of them after the
    // first (with the undo failing as well) leaves the marker; the next open
    // finishes the switch. (Cut before the first, there is nothing to undo.)
    for (int cut = 1; cut < 4; ++cut) {
        SCOPED_TRACE(cut);
        Fixture f;
        {
            FailingMoves failing(cut, false);
            EXPECT_THROW(installBackup(f.backup, f.paths), std::runtime_error);
        }
        ASSERT_TRUE(QFile::exists(QDir(f.dir.path()).filePath(kSwitchMarkerName)));

        DatabaseSession session(f.paths);
        session.start();
        ASSERT_TRUE(waitUntil([&] { return !session.state().isLoading(); }));
        ASSERT_TRUE(session.state().hasData()) << session.state().errorMessage().toStdString();
        await(session.close());
        EXPECT_EQ(f.current(), kNew);
        EXPECT_EQ(f.aside(), QList<QStringList> {kOld});
        EXPECT_EQ(namesIn(f.dir.path()), (QStringList {"kladdora.sqlite", "pictures", "replaced"}));
    }
}

TEST(DataSwitch, ASwitchThatFailsWhileRunningIsUndone)
{
    // The moving aside fails part-way (the pictures, held open elsewhere), or
    // bringing the new data in does: what moved goes back, nothing is left
    // over, the backup's error is raised.
    for (int cut = 0; cut < 4; ++cut) {
        SCOPED_TRACE(cut);
        Fixture f;
        {
            FailingMoves failing(cut, true);
            EXPECT_THROW(installBackup(f.backup, f.paths), std::runtime_error);
        }
        EXPECT_EQ(namesIn(f.dir.path()), (QStringList {"kladdora.sqlite", "pictures", "replaced"}));
        EXPECT_EQ(f.current(), kOld);
        EXPECT_TRUE(f.aside().isEmpty());
    }
}

TEST(DataSwitch, RestoringASetIsAllOrNothingToo)
{
    Fixture f;
    installBackup(f.backup, f.paths);
    const ReplacedDataSet set = listReplacedData(f.paths).first();
    {
        FailingMoves failing(2, false);
        EXPECT_THROW(restoreReplacedData(set, f.paths), std::runtime_error);
    }
    DatabaseSession session(f.paths);
    session.start();
    ASSERT_TRUE(waitUntil([&] { return session.state().hasData(); }));
    await(session.close());
    // The old data is back, the data it replaced is kept, the set it came
    // from is gone.
    EXPECT_EQ(f.current(), kOld);
    EXPECT_EQ(f.aside(), QList<QStringList> {kNew});
}

TEST(DataSwitch, APreparationCutShortIsRemovedAndTheDataStays)
{
    Fixture f;
    const QString incoming = prepareIncoming(f.paths);
    writeAll(QDir(incoming).filePath("kladdora.sqlite"), "half a database");
    QDir().mkpath(f.paths.replacedDir(QDateTime::currentDateTime()));
    EXPECT_FALSE(finishInterruptedSwitch(f.paths));
    EXPECT_EQ(namesIn(f.dir.path()), (QStringList {"kladdora.sqlite", "pictures", "replaced"}));
    EXPECT_TRUE(namesIn(QDir(f.dir.path()).filePath("replaced")).isEmpty());
    EXPECT_EQ(f.current(), kOld);
}

TEST(DataSwitch, AMissingDatabaseBecomesANewOneThatCleansUpNoPictures)
{
    // The pictures belong to data that is not here; a clean-up with the new,
    // empty database would delete them all.
    Fixture f;
    QFile::remove(f.paths.databaseFile());
    int cleanups = 0;
    {
        DatabaseSession session(f.paths);
        session.setAfterOpen([&](const AppPaths&, const std::shared_ptr<AppDatabase>&) { ++cleanups; });
        session.start();
        ASSERT_TRUE(waitUntil([&] { return session.state().hasData(); }));
        await(session.close());
    }
    EXPECT_EQ(cleanups, 0);
    EXPECT_EQ(namesIn(f.paths.pictures()), QStringList {"alt.jpg"});
    // An existing database is cleaned up after as before.
    DatabaseSession session(f.paths);
    session.setAfterOpen([&](const AppPaths&, const std::shared_ptr<AppDatabase>&) { ++cleanups; });
    session.start();
    ASSERT_TRUE(waitUntil([&] { return session.state().hasData(); }));
    EXPECT_EQ(cleanups, 1);
}

TEST(DataSwitch, DeletingASetRemovesOnlySetsOfThisDataDirectory)
{
    Fixture f;
    installBackup(f.backup, f.paths);
    const ReplacedDataSet set = listReplacedData(f.paths).first();
    ReplacedDataSet outside;
    outside.directory = f.dir.path();
    EXPECT_THROW(deleteReplacedData(outside, f.paths), std::runtime_error);
    EXPECT_EQ(f.current(), kNew);
    deleteReplacedData(set, f.paths);
    EXPECT_TRUE(listReplacedData(f.paths).isEmpty());
    EXPECT_EQ(f.current(), kNew);
}

// --- One process per data directory ---------------------------------------

TEST(DataDirectoryLock, ASecondSessionTouchesNothingWhileTheFirstHoldsTheData)
{
    Fixture f;
    DatabaseSession first(f.paths);
    first.start();
    ASSERT_TRUE(waitUntil([&] { return first.state().hasData(); }));
    // What a second start would otherwise act on: a copy left beside the
    // file looks like a password change cut short.
    const QString copy = f.paths.databaseFile() + ".password-change";
    writeAll(copy, "a copy the first session is working with");
    const QByteArray database = readAll(f.paths.databaseFile());

    {
        DatabaseSession second(f.paths);
        second.start();
        ASSERT_TRUE(waitUntil([&] { return !second.state().isLoading(); }));
        ASSERT_TRUE(second.state().hasError());
        EXPECT_THROW(std::rethrow_exception(second.state().errorObject()), DataDirectoryInUseError);
    }
    EXPECT_EQ(readAll(copy), "a copy the first session is working with");
    EXPECT_EQ(readAll(f.paths.databaseFile()), database);
    QFile::remove(copy);
    await(first.close());
}

// A lock file that names no running owner is taken over; one that a running
// process holds open and locked is not, whatever it contains.
TEST(DataDirectoryLock, ALockWithoutARunningOwnerIsTakenOver)
{
    const QDateTime past = QDateTime::currentDateTime().addSecs(-60);
    const struct {
        const char* name;
        QByteArray contents;
        QDateTime written;
    } cases[] = {
        {"empty, its owner killed before it wrote", QByteArray(), past},
        {"empty and just made", QByteArray(), QDateTime()},
        {"garbled by a power cut", QByteArray("\0\0\0\0", 4), past},
        {"an owner that has ended", QByteArray("2147483646\nkladdora\n") + QSysInfo::machineHostName().toUtf8() + "\n",
            past},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const QString lockFile = dir.file(QLatin1String(kLockFileName));
        writeAll(lockFile, c.contents);
        if (c.written.isValid()) {
            QFile f(lockFile);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(c.written, QFileDevice::FileModificationTime));
        }
        const auto lock = DataDirectoryLock::tryAcquire(dir.path());
        ASSERT_TRUE(lock);
        EXPECT_TRUE(readAll(lockFile).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + "\n"));
    }

    // An owner that has made the file and locked it but not yet written it.
    const TempDir dir;
    const QString lockFile = dir.file(QLatin1String(kLockFileName));
    writeAll(lockFile, QByteArray());
    const int held = ::open(QFile::encodeName(lockFile).constData(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(DataDirectoryLock::tryAcquire(dir.path()));
    EXPECT_TRUE(QFile::exists(lockFile));
    ::close(held);
    EXPECT_TRUE(DataDirectoryLock::tryAcquire(dir.path()));
}
