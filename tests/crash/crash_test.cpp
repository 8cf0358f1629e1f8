// SPDX-License-Identifier: GPL-3.0-or-later
// Crash consistency: the driver (crash_driver.cpp) runs a workload, or a
// password change, through the real data layer and is killed with SIGKILL at
// a random moment (or, for the password change, at an exact write); then the
// file is opened again as the program opens it and checked. The random kills
// print one summary line each ("crash-summary …", "rekey-summary …",
// "replace-summary …") that scripts/crash_suite.sh collects.
//
// Environment: KLADDORA_CRASH_KILLS kills per workload mode (default 20),
// KLADDORA_REKEY_KILLS kills per password change direction (default 8),
// KLADDORA_REPLACE_KILLS kills per kind of data replacement (default 10),
// KLADDORA_CRASH_SEED the seed of the run (default: a random one, printed),
// KLADDORA_CRASH_KEEP a directory that receives a copy of every data directory
// that failed a check, as it was before it was opened again.

#include "class_state.h"
#include "data/backup/backup.h"
#include "data/backup/replaced_data.h"
#include "data/checkpoints/class_snapshot.h"
#include "data/checkpoints/picture_cleanup.h"
#include "data/gradebook/gradebook.h"
#include "data/session/database_file.h"
#include "data/session/database_session.h"
#include "data/storage/data_switch.h"
#include "data/storage/picture_store.h"
#include "testkit/await.h"
#include "testkit/class_fixture.h"
#include "testkit/database_files.h"
#include "testkit/qstring_printer.h"
#include "testkit/table_dump.h"
#include "testkit/temp_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <random>

using namespace kladdora;
using namespace kladdora::testkit;
using namespace kladdora::crash;

namespace {

const QString kPassword = QStringLiteral("Kreide 'und' Tafel");
const QString kOtherPassword = QStringLiteral("Zirkel&Lineal");
const QString kWrongPassword = QStringLiteral("Radiergummi");

int envCount(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

unsigned runSeed()
{
    static const unsigned seed = [] {
        bool ok = false;
        const unsigned fixed = qEnvironmentVariable("KLADDORA_CRASH_SEED").toUInt(&ok);
        return ok ? fixed : std::random_device {}();
    }();
    return seed;
}

// Copies the files of a data directory that is about to be opened again, for
// a look at it should it fail a check (KLADDORA_CRASH_KEEP).
class KeptFiles {
public:
    explicit KeptFiles(const QString& dir)
    {
        const QString keep = qEnvironmentVariable("KLADDORA_CRASH_KEEP");
        if (keep.isEmpty())
            return;
        copy_.emplace();
        for (const QString& name : QDir(dir).entryList(QDir::Files))
            QFile::copy(QDir(dir).filePath(name), copy_->file(name));
    }
    void keep(const QString& name)
    {
        if (!copy_)
            return;
        const QString target = QDir(qEnvironmentVariable("KLADDORA_CRASH_KEEP")).filePath(name);
        QDir().mkpath(target);
        for (const QString& file : QDir(copy_->path()).entryList(QDir::Files))
            QFile::copy(copy_->file(file), QDir(target).filePath(file));
    }

private:
    std::optional<TempDir> copy_;
};

// Keeps the copy when the checks of one kill added a problem.
struct KeepOnFailure {
    KeptFiles files;
    const QStringList& problems;
    QString name;
    qsizetype before = problems.size();
    ~KeepOnFailure()
    {
        if (problems.size() > before)
            files.keep(name);
    }
};

// The driver, started on `dir` with the passwords in its environment.
std::unique_ptr<QProcess> startDriver(const QStringList& args, const std::map<QString, QString>& env = {})
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : env)
        environment.insert(name, value);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QStringLiteral(KLADDORA_CRASH_DRIVER), args);
    if (!process->waitForStarted(30000))
        throw std::runtime_error("cannot start the crash driver");
    return process;
}

// Waits until the driver has printed `line` (it has begun the work to kill).
void waitForLine(QProcess& driver, const char* line)
{
    while (!driver.canReadLine() || !driver.peek(4096).contains(line)) {
        if (!driver.waitForReadyRead(120000))
            throw std::runtime_error(std::string("the driver did not say ") + line + ": "
                + QString::fromUtf8(driver.readAll()).toStdString());
    }
}

// Lets the driver run for `ms` (reading its output meanwhile), then kills it
// with SIGKILL unless it has ended by itself. Answers everything it printed.
QStringList killAfter(QProcess& process, int ms)
{
    if (ms > 0)
        process.waitForFinished(ms);
    if (process.state() != QProcess::NotRunning) {
        process.kill(); // SIGKILL
        process.waitForFinished(30000);
    }
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A session on the data directory, started and settled.
std::unique_ptr<DatabaseSession> startSession(const QString& dir)
{
    auto session = std::make_unique<DatabaseSession>(AppPaths {dir});
    session->start();
    if (!waitUntil([&] { return !session->state().isLoading(); }, 120000))
        throw std::runtime_error("the session did not settle");
    return session;
}

bool isLocked(const DatabaseSession& session)
{
    return session.state().hasData() && std::holds_alternative<DatabaseLocked>(session.state().value());
}

// The engine's own checks of the file: empty when it is sound.
QStringList integrityProblems(AppDatabase& db)
{
    return await(db.run([](SqlContext& ctx) {
        QStringList problems;
        Statement integrity = ctx.prepare("PRAGMA integrity_check");
        while (integrity.step()) {
            if (integrity.text(0) != QStringLiteral("ok"))
                problems << QStringLiteral("integrity_check: ") + integrity.text(0);
        }
        Statement foreignKeys = ctx.prepare("PRAGMA foreign_key_check");
        while (foreignKeys.step())
            problems << QStringLiteral("foreign_key_check: %1 row %2").arg(foreignKeys.text(0), foreignKeys.text(1));
        return problems;
    }),
        120000);
}

// What the file holds, in the keys of the driver's lines; also checks that
// every class builds its gradebook and every checkpoint payload decodes and
// builds one (a failure there is thrown).
std::map<QString, QString> storedState(AppDatabase& db)
{
    return await(db.run([](SqlContext& ctx) {
        std::map<QString, QString> out;
        std::vector<std::int64_t> ids;
        Statement classes = ctx.prepare("SELECT id FROM school_classes ORDER BY id");
        while (classes.step())
            ids.push_back(classes.int64(0));
        for (std::int64_t id : ids) {
            const GradebookPtr gradebook = Gradebook::load(ctx, id);
            if (!gradebook)
                throw std::runtime_error("no gradebook for class " + std::to_string(id));
            const ClassState state = ClassState::fromGradebook(*gradebook);
            out[QStringLiteral("class:") + state.name] = state.text();
        }
        Statement checkpoints = ctx.prepare("SELECT class_name, kind, label, payload FROM checkpoints "
                                            "ORDER BY created_at, id");
        while (checkpoints.step()) {
            Gradebook::build(ClassSnapshot::decode(checkpoints.text(3)));
            if (checkpoints.text(1) != QStringLiteral("manual"))
                continue;
            QString& labels = out[QStringLiteral("checkpoints:") + checkpoints.text(0)];
            labels += (labels.isEmpty() ? QString() : QStringLiteral(",")) + checkpoints.text(2);
        }
        return out;
    }),
        120000);
}

// What the driver's lines promise: the state each key has after the last
// acknowledged write to it, and the write that was issued but not
// acknowledged when the driver died (it may or may not have committed).
struct Promised {
    std::map<QString, QString> acknowledged;
    std::optional<std::pair<QString, QString>> inFlight;
    int acks = 0;
    QStringList failures;
};

Promised readLines(const QStringList& lines)
{
    Promised out;
    std::map<int, std::pair<QString, QString>> issued;
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.value(0) == QStringLiteral("issue") && f.size() == 4) {
            issued[f[1].toInt()] = {f[2], f[3]};
            out.inFlight = std::pair {f[2], f[3]};
        } else if (f.value(0) == QStringLiteral("ack") && f.size() == 2 && issued.contains(f[1].toInt())) {
            const auto& [key, text] = issued[f[1].toInt()];
            out.acknowledged[key] = text;
            out.inFlight.reset();
            ++out.acks;
        } else if (f.value(0) == QStringLiteral("fail")) {
            out.failures << line;
        }
    }
    return out;
}

// Where the kill lands: a third very early (during start-up and the first
// writes), most in the middle of the workload, some late.
int killDelayMs(std::mt19937& random)
{
    const double u = std::uniform_real_distribution<double>(0, 1)(random);
    if (u < 0.3)
        return std::uniform_int_distribution<int>(0, 60)(random);
    if (u < 0.85)
        return static_cast<int>(std::exp(std::uniform_real_distribution<double>(std::log(60), std::log(1200))(random)));
    return std::uniform_int_distribution<int>(1200, 3000)(random);
}

struct WorkloadTotals {
    int kills = 0;
    int integrityErrors = 0;
    int acksChecked = 0;
    int lost = 0;
    int unexpectedRows = 0;
    int driverFailures = 0;
    int wrongPasswordAsMalformed = 0;
};

void runWorkloadKills(bool encrypted)
{
    const int kills = envCount("KLADDORA_CRASH_KILLS", 20);
    std::mt19937 random(runSeed() ^ (encrypted ? 0x9e3779b9u : 0u));
    const char* mode = encrypted ? "encrypted" : "plain";
    WorkloadTotals totals;
    QStringList problems;
    for (int i = 0; i < kills; ++i) {
        const TempDir dir;
        const QString file = dir.file(QString::fromLatin1(kDatabaseFileName));
        if (encrypted)
            makeEncryptedDatabase(file, kPassword);
        const unsigned seed = random();
        const int delay = killDelayMs(random);
        const QString where = QStringLiteral("[%1 seed %2, killed after %3 ms] ").arg(mode).arg(seed).arg(delay);
        auto driver
            = startDriver({QStringLiteral("workload"), dir.path(), QString::number(seed), QString::fromLatin1(mode)},
                {{QStringLiteral("KLADDORA_CRASH_PASSWORD"), kPassword}});
        const Promised promised = readLines(killAfter(*driver, delay));
        const KeepOnFailure keep {KeptFiles(dir.path()), problems, QStringLiteral("%1-%2").arg(mode).arg(seed)};
        ++totals.kills;
        totals.acksChecked += promised.acks;
        if (!promised.failures.isEmpty()) {
            ++totals.driverFailures;
            problems << where + promised.failures.join(QStringLiteral(" | "));
        }

        auto session = startSession(dir.path());
        if (encrypted) {
            if (!isLocked(*session)) {
                problems << where + QStringLiteral("the encrypted file does not ask for its password")
                        + (session->state().hasError() ? QStringLiteral(": ") + session->state().errorMessage()
                                                       : QString());
                continue;
            }
            // A wrong password first, as a user may type one: it must not
            // open the file nor change it, and it must be called wrong also
            // over a journal left by the kill (which does not decrypt under
            // it, so the engine alone would call the file malformed).
            try {
                if (await(session->unlock(kWrongPassword), 120000))
                    problems << where + QStringLiteral("a wrong password opened the file");
            } catch (const SqliteError& e) {
                if (e.primaryCode() != SQLITE_CORRUPT)
                    throw;
                ++totals.wrongPasswordAsMalformed;
                problems << where + QStringLiteral("a wrong password was answered: ") + QString::fromUtf8(e.what());
            }
            if (!await(session->unlock(kPassword), 120000)) {
                problems << where + QStringLiteral("the password no longer opens the file");
                continue;
            }
        }
        const auto db = session->database();
        if (!db) {
            problems << where + QStringLiteral("does not open: ") + session->state().errorMessage();
            ++totals.integrityErrors;
            continue;
        }
        const QStringList integrity = integrityProblems(*db);
        if (!integrity.isEmpty()) {
            ++totals.integrityErrors;
            problems << where + integrity.join(QStringLiteral(" | "));
        }
        std::map<QString, QString> stored;
        try {
            stored = storedState(*db);
        } catch (const std::exception& e) {
            ++totals.integrityErrors;
            problems << where + QStringLiteral("class data does not load: ") + QString::fromUtf8(e.what());
            continue;
        }
        std::set<QString> keys;
        for (const auto& [key, text] : promised.acknowledged)
            keys.insert(key);
        for (const auto& [key, text] : stored)
            keys.insert(key);
        if (promised.inFlight)
            keys.insert(promised.inFlight->first);
        for (const QString& key : keys) {
            const QString actual = stored.contains(key) ? stored.at(key) : absentClass;
            const QString expected = promised.acknowledged.contains(key) ? promised.acknowledged.at(key) : absentClass;
            if (actual == expected)
                continue;
            if (promised.inFlight && promised.inFlight->first == key && promised.inFlight->second == actual)
                continue; // the write in flight committed before the kill
            if (promised.acknowledged.contains(key))
                ++totals.lost;
            else
                ++totals.unexpectedRows;
            problems << where + QStringLiteral("%1: expected %2, stored %3").arg(key, expected, actual);
        }
    }
    std::cout << "crash-summary mode=" << mode << " kills=" << totals.kills
              << " integrity_errors=" << totals.integrityErrors << " acks_checked=" << totals.acksChecked
              << " writes_lost=" << totals.lost << " unexpected_rows=" << totals.unexpectedRows
              << " driver_failures=" << totals.driverFailures
              << " wrong_password_reported_malformed=" << totals.wrongPasswordAsMalformed << " seed=" << runSeed()
              << std::endl;
    for (const QString& problem : problems)
        ADD_FAILURE() << problem.toStdString();
}

TEST(KillDuringWrites, PlainFileKeepsEveryAcknowledgedWrite)
{
    runWorkloadKills(false);
}

TEST(KillDuringWrites, EncryptedFileKeepsEveryAcknowledgedWrite)
{
    runWorkloadKills(true);
}

// --- interrupted password changes -----------------------------------------

struct Direction {
    const char* name;
    std::optional<QString> from;
    std::optional<QString> to;
};

void PrintTo(const Direction& d, std::ostream* os)
{
    *os << d.name;
}

const auto kDirections = testing::Values(Direction {"PlainToEncrypted", std::nullopt, kPassword},
    Direction {"EncryptedToOtherPassword", kPassword, kOtherPassword},
    Direction {"EncryptedToPlain", kPassword, std::nullopt});

std::string directionName(const testing::TestParamInfo<Direction>& info)
{
    return info.param.name;
}

// A database file in the direction's old state that each run starts from a
// copy of, and the dump of its tables.
class RekeyRuns {
public:
    RekeyRuns(const Direction& direction, const ClassFixtureSize& size)
        : direction_(direction)
    {
        const DatabaseFill fill = [size](Services& services) { ClassFixtureBuilder(services).build(size); };
        if (direction.from)
            makeEncryptedDatabase(file(), *direction.from, fill);
        else
            makePlainDatabase(file(), fill);
        const auto db = await(openDatabaseFile(file(), direction.from));
        dump_ = testkit::dumpTables(*db);
        await(db->close());
    }

    QString file() const { return template_.file(QString::fromLatin1(kDatabaseFileName)); }
    const QStringList& dump() const { return dump_; }

    // Starts the driver on a copy of the file in `dir`; answers once the
    // change has begun.
    std::unique_ptr<QProcess> start(const TempDir& dir, std::optional<int> killAtWrite = std::nullopt) const
    {
        if (!QFile::copy(file(), dir.file(QString::fromLatin1(kDatabaseFileName))))
            throw std::runtime_error("cannot copy the database file");
        std::map<QString, QString> env {
            {QStringLiteral("KLADDORA_CRASH_OLD_PASSWORD"), direction_.from.value_or(QString())},
            {QStringLiteral("KLADDORA_CRASH_NEW_PASSWORD"), direction_.to.value_or(QString())},
        };
        if (killAtWrite)
            env[QStringLiteral("KLADDORA_CRASH_KILL_AT_WRITE")] = QString::number(*killAtWrite);
        auto driver = startDriver(
            {QStringLiteral("rekey"), dir.path(), stateName(direction_.from), stateName(direction_.to)}, env);
        waitForLine(*driver, "rekey-start");
        return driver;
    }

    // Opens the data directory as the program does: with no password when
    // the session opens it plain, otherwise with the old or the new password,
    // in the order given. Answers "old", "new" or "neither", and leaves the
    // session open when one of the first two.
    QString open(DatabaseSession& session, bool newFirst, QStringList& problems) const
    {
        if (session.state().hasError()) {
            problems << QStringLiteral("open failed: ") + session.state().errorMessage();
            return QStringLiteral("neither");
        }
        if (!isLocked(session))
            return !direction_.from ? QStringLiteral("old")
                : !direction_.to    ? QStringLiteral("new")
                                    : QStringLiteral("neither");
        std::vector<std::pair<QString, std::optional<QString>>> tries {
            {"old", direction_.from}, {"new", direction_.to}};
        if (newFirst)
            std::swap(tries[0], tries[1]);
        for (const auto& [state, password] : tries) {
            if (!password)
                continue;
            try {
                if (await(session.unlock(*password), 120000))
                    return state;
            } catch (const std::exception& e) {
                problems << QStringLiteral("unlock failed: ") + QString::fromUtf8(e.what());
            }
        }
        return QStringLiteral("neither");
    }

    // The engine's checks and the data of the open session; empty when sound.
    QStringList check(DatabaseSession& session) const
    {
        QStringList problems = integrityProblems(*session.database());
        if (problems.isEmpty() && testkit::dumpTables(*session.database()) != dump_)
            problems << QStringLiteral("the data differs from before the change");
        return problems;
    }

private:
    static QString stateName(const std::optional<QString>& password)
    {
        return password ? QStringLiteral("encrypted") : QStringLiteral("plain");
    }

    Direction direction_;
    TempDir template_;
    QStringList dump_;
};

// A crash at an exact point of the change: just before each of several
// writes to the database file, from the first to the last. The change was
// never reported done, so the file is back in its old state, whichever
// password is tried first.
class PasswordChangeCutShort : public testing::TestWithParam<Direction> { };

TEST_P(PasswordChangeCutShort, FileIsAsBeforeTheChange)
{
    const RekeyRuns runs(GetParam(), ClassFixtureSize::small());
    int writes = 0;
    {
        const TempDir dir;
        const QStringList lines = killAfter(*runs.start(dir), 120000);
        ASSERT_TRUE(lines.contains(QStringLiteral("rekey-done"))) << lines.join('\n').toStdString();
        writes = lines.last().section(QLatin1Char(' '), 1).toInt();
        ASSERT_GT(writes, 2);
        // Done, the change keeps no copy behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QString::fromLatin1(kDatabaseFileName)});
    }
    for (int at : {1, 2, writes / 2, writes - 1, writes}) {
        for (bool newFirst : {false, true}) {
            SCOPED_TRACE(QStringLiteral("killed before write %1 of %2, %3 password tried first")
                             .arg(at)
                             .arg(writes)
                             .arg(newFirst ? "new" : "old")
                             .toStdString());
            const TempDir dir;
            auto driver = runs.start(dir, at);
            driver->waitForFinished(120000);
            ASSERT_EQ(driver->exitStatus(), QProcess::CrashExit);
            QStringList problems;
            auto session = startSession(dir.path());
            EXPECT_EQ(runs.open(*session, newFirst, problems), QStringLiteral("old"))
                << problems.join('\n').toStdString();
            if (session->database()) {
                EXPECT_EQ(runs.check(*session), QStringList());
            }
            EXPECT_FALSE(QFile::exists(dir.file(QString::fromLatin1(kDatabaseFileName) + ".password-change")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, PasswordChangeCutShort, kDirections, directionName);

// Kills at random moments of the change on a file of some megabytes.
class KillDuringRekey : public testing::TestWithParam<Direction> { };

TEST_P(KillDuringRekey, FileOpensInTheOldOrTheNewStateWithItsData)
{
    const Direction direction = GetParam();
    const int kills = envCount("KLADDORA_REKEY_KILLS", 8);
    std::mt19937 random(runSeed() ^ std::hash<std::string> {}(direction.name));
    // The large class with its checkpoints.
    const RekeyRuns runs(direction, ClassFixtureSize::large());

    // One run to its end: how long the change takes, and that it lands.
    qint64 rekeyMs = 0;
    {
        const TempDir dir;
        auto driver = runs.start(dir);
        QElapsedTimer timer;
        timer.start();
        const QStringList lines = killAfter(*driver, 300000);
        rekeyMs = timer.elapsed();
        ASSERT_TRUE(lines.contains(QStringLiteral("rekey-done"))) << lines.join('\n').toStdString();
        QStringList problems;
        auto session = startSession(dir.path());
        EXPECT_EQ(runs.open(*session, true, problems), QStringLiteral("new")) << problems.join('\n').toStdString();
    }

    std::map<QString, int> outcomes;
    int integrityErrors = 0;
    QStringList problems;
    for (int i = 0; i < kills; ++i) {
        const TempDir dir;
        auto driver = runs.start(dir);
        const int delay = std::uniform_int_distribution<int>(0, static_cast<int>(rekeyMs * 12 / 10) + 1)(random);
        const QStringList lines = killAfter(*driver, delay);
        const QString where = QStringLiteral("[%1, killed %2 ms into the change] ").arg(direction.name).arg(delay);
        const KeepOnFailure keep {KeptFiles(dir.path()), problems, QStringLiteral("%1-%2").arg(direction.name).arg(i)};

        // The user may try either password first.
        QStringList openProblems;
        auto session = startSession(dir.path());
        const QString outcome = runs.open(*session, i % 2 == 1, openProblems);
        ++outcomes[outcome];
        if (outcome == QStringLiteral("neither")) {
            problems << where + QStringLiteral("opens with neither password; ")
                    + openProblems.join(QStringLiteral(" | "));
            continue;
        }
        if (lines.contains(QStringLiteral("rekey-done")) && outcome != QStringLiteral("new"))
            problems << where
                    + QStringLiteral("the change was reported done, yet "
                                     "the file is in the old state");
        const QStringList found = runs.check(*session);
        if (!found.isEmpty()) {
            ++integrityErrors;
            problems << where + found.join(QStringLiteral(" | "));
        }
    }
    std::cout << "rekey-summary direction=" << direction.name << " file_bytes=" << QFileInfo(runs.file()).size()
              << " rekey_ms=" << rekeyMs << " kills=" << kills << " old=" << outcomes[QStringLiteral("old")]
              << " new=" << outcomes[QStringLiteral("new")] << " neither=" << outcomes[QStringLiteral("neither")]
              << " integrity_or_data_errors=" << integrityErrors << " seed=" << runSeed() << std::endl;
    for (const QString& problem : problems)
        ADD_FAILURE() << problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Directions, KillDuringRekey, kDirections, directionName);

// --- interrupted installations and restores ---------------------------------

struct Replacement {
    const char* name;
    bool restore; // bring back a set of replaced data (else install a backup)
    std::optional<QString> oldPassword; // of the data before
    std::optional<QString> newPassword; // of the data that comes in
};

void PrintTo(const Replacement& r, std::ostream* os)
{
    *os << r.name;
}

std::string replacementName(const testing::TestParamInfo<Replacement>& info)
{
    return info.param.name;
}

// A data set of a class with a picture for every student, and the names of
// the pictures.
QStringList makeDataSet(
    const AppPaths& paths, const QString& name, const std::optional<QString>& password, quint32 seed)
{
    ClassFixtureSize size;
    size.name = name;
    size.checkpoints = 3;
    size.seed = seed;
    QStringList pictures;
    const DatabaseFill fill = [&](Services& services) {
        const ClassFixture fixture = ClassFixtureBuilder(services).build(size);
        QRandomGenerator random(seed);
        for (std::int64_t student : fixture.studentIds) {
            QByteArray bytes(40'000, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            const QString picture = PictureStore::nameFor(bytes);
            QDir().mkpath(paths.pictures());
            QFile file(QDir(paths.pictures()).filePath(picture));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                throw std::runtime_error("cannot write a picture");
            await(services.database->write([student, picture](SqlContext& ctx) {
                ctx.prepare("UPDATE students SET picture = ?1 WHERE id = ?2").bind(1, picture).bind(2, student).run();
            }));
            pictures << picture;
        }
    };
    if (password)
        makeEncryptedDatabase(paths.databaseFile(), *password, fill);
    else
        makePlainDatabase(paths.databaseFile(), fill);
    pictures.sort();
    return pictures;
}

QStringList dumpOf(const QString& file, const std::optional<QString>& password)
{
    const auto db = await(openDatabaseFile(file, password), 120000);
    QStringList dump = testkit::dumpTables(*db);
    await(db->close());
    return dump;
}

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(path, target))
            throw std::runtime_error("cannot copy " + path.toStdString());
    }
}

// The pictures a database refers to (its students' and its checkpoints')
// that are missing from the pictures directory or whose bytes are not the
// ones their name was made from.
QStringList missingPictures(AppDatabase& db, const AppPaths& paths)
{
    const QSet<QString> referenced = await(db.run([](SqlContext& ctx) {
        QSet<QString> names;
        Statement students = ctx.prepare("SELECT picture FROM students WHERE picture IS NOT NULL");
        while (students.step())
            names.insert(students.text(0));
        Statement checkpoints = ctx.prepare("SELECT payload FROM checkpoints");
        while (checkpoints.step())
            names.unite(picturesInCheckpoint(checkpoints.text(0)));
        return names;
    }),
        120000);
    QStringList missing;
    for (const QString& name : referenced) {
        if (PictureStore::nameFor(bytesOf(QDir(paths.pictures()).filePath(name))) != name)
            missing << name;
    }
    return missing;
}

// The data directory every run starts from a copy of: the old data (and for
// a restore, the set that comes back), the backup file of an installation,
// and what each side holds.
class ReplaceRuns {
public:
    explicit ReplaceRuns(const Replacement& replacement)
        : replacement_(replacement)
    {
        const AppPaths paths {template_.path()};
        if (replacement.restore) {
            // The set that comes back is the data an installation replaced.
            newPictures_ = makeDataSet(paths, QStringLiteral("Zurueck"), replacement.newPassword, 11);
            const AppPaths source {sources_.file(QStringLiteral("current"))};
            oldPictures_ = makeDataSet(source, QStringLiteral("Jetzt"), replacement.oldPassword, 12);
            exportAndInstall(source, paths, replacement.oldPassword);
            set_ = listReplacedData(paths).first().directory;
            newDatabase_ = bytesOf(QDir(set_).filePath(QString::fromLatin1(kDatabaseFileName)));
        } else {
            oldPictures_ = makeDataSet(paths, QStringLiteral("Alt"), replacement.oldPassword, 21);
            const AppPaths source {sources_.file(QStringLiteral("backup"))};
            newPictures_ = makeDataSet(source, QStringLiteral("Neu"), replacement.newPassword, 22);
            backup_ = sources_.file(QStringLiteral("backup.kladdora"));
            const auto db = await(openDatabaseFile(source.databaseFile(), replacement.newPassword), 120000);
            await(exportBackup(db, source, backup_), 120000);
            await(db->close());
            newDatabase_ = bytesOf(source.databaseFile());
        }
        oldDatabase_ = bytesOf(paths.databaseFile());
        oldDump_ = dumpOf(paths.databaseFile(), replacement.oldPassword);
        TempDir probe;
        {
            QFile out(probe.file(QStringLiteral("new.sqlite")));
            out.open(QIODevice::WriteOnly);
            out.write(newDatabase_);
        }
        newDump_ = dumpOf(probe.file(QStringLiteral("new.sqlite")), replacement.newPassword);
    }

    // Starts the driver on a copy of the template in `dir`; answers once the
    // replacement has begun.
    std::unique_ptr<QProcess> start(const TempDir& dir) const
    {
        copyTree(template_.path(), dir.path());
        QStringList args {QStringLiteral("replace"), dir.path()};
        if (replacement_.restore)
            args << QStringLiteral("restore");
        else
            args << QStringLiteral("install") << backup_;
        auto driver = startDriver(args,
            {{QStringLiteral("KLADDORA_CRASH_OLD_PASSWORD"), replacement_.oldPassword.value_or(QString())},
                {QStringLiteral("KLADDORA_CRASH_NEW_PASSWORD"), replacement_.newPassword.value_or(QString())}});
        waitForLine(*driver, "replace-start");
        return driver;
    }

    // Opens the data directory as the program does and checks it: "old" or
    // "new" for the side it holds, whole, or "neither"; what is wrong goes
    // to `problems`.
    QString check(const QString& dir, bool newFirst, QStringList& problems) const
    {
        const AppPaths paths {dir};
        auto session = startSession(dir);
        if (session->state().hasError()) {
            problems << QStringLiteral("open failed: ") + session->state().errorMessage();
            return QStringLiteral("neither");
        }
        if (isLocked(*session)) {
            std::vector<std::optional<QString>> tries {replacement_.oldPassword, replacement_.newPassword};
            if (newFirst)
                std::swap(tries[0], tries[1]);
            for (const auto& password : tries) {
                if (password && !session->database() && await(session->unlock(*password), 120000))
                    break;
            }
        }
        const auto db = session->database();
        if (!db) {
            problems << QStringLiteral("opens with neither password");
            return QStringLiteral("neither");
        }
        problems << integrityProblems(*db);
        const QStringList dump = testkit::dumpTables(*db);
        const QString side = dump == oldDump_ ? QStringLiteral("old")
            : dump == newDump_                ? QStringLiteral("new")
                                              : QStringLiteral("neither");
        if (side == QStringLiteral("neither"))
            problems << QStringLiteral("the data is neither the old nor the new");
        for (const QString& name : missingPictures(*db, paths))
            problems << QStringLiteral("picture missing or damaged: ") + name;
        for (const char* left : {kSwitchMarkerName, kIncomingDirName}) {
            if (QFileInfo::exists(QDir(dir).filePath(QString::fromLatin1(left))))
                problems << QStringLiteral("left behind: ") + QString::fromLatin1(left);
        }
        // The other side is kept, whole, among the replaced data.
        const QByteArray& other = side == QStringLiteral("new") ? oldDatabase_ : newDatabase_;
        const QStringList& otherPictures = side == QStringLiteral("new") ? oldPictures_ : newPictures_;
        // (An installation that did not happen has nothing to keep.)
        bool found = side == QStringLiteral("old") && !replacement_.restore;
        for (const ReplacedDataSet& set : listReplacedData(paths)) {
            const QDir setDir(set.directory);
            if (bytesOf(setDir.filePath(QString::fromLatin1(kDatabaseFileName))) == other
                && QDir(setDir.filePath(QStringLiteral("pictures"))).entryList(QDir::Files, QDir::Name)
                    == otherPictures)
                found = true;
        }
        if (!found && side != QStringLiteral("neither"))
            problems << QStringLiteral("the replaced data is not kept whole");
        await(session->close());
        return side;
    }

private:
    static void exportAndInstall(const AppPaths& source, const AppPaths& target, const std::optional<QString>& password)
    {
        TempDir out;
        const auto db = await(openDatabaseFile(source.databaseFile(), password), 120000);
        await(exportBackup(db, source, out.file(QStringLiteral("b.kladdora"))), 120000);
        await(db->close());
        installBackup(await(readBackup(out.file(QStringLiteral("b.kladdora")))), target);
    }

    Replacement replacement_;
    TempDir template_;
    TempDir sources_;
    QString backup_;
    QString set_;
    QByteArray oldDatabase_;
    QByteArray newDatabase_;
    QStringList oldPictures_;
    QStringList newPictures_;
    QStringList oldDump_;
    QStringList newDump_;
};

class KillDuringReplacement : public testing::TestWithParam<Replacement> { };

TEST_P(KillDuringReplacement, TheNextStartOpensTheOldOrTheNewDataWhole)
{
    const Replacement replacement = GetParam();
    const int kills = envCount("KLADDORA_REPLACE_KILLS", 10);
    std::mt19937 random(runSeed() ^ std::hash<std::string> {}(replacement.name));
    const ReplaceRuns runs(replacement);

    // One run to its end: how long the replacement takes, and that it lands.
    qint64 replaceMs = 0;
    {
        const TempDir dir;
        auto driver = runs.start(dir);
        QElapsedTimer timer;
        timer.start();
        const QStringList lines = killAfter(*driver, 300000);
        replaceMs = timer.elapsed();
        ASSERT_TRUE(lines.contains(QStringLiteral("replace-done"))) << lines.join('\n').toStdString();
        QStringList problems;
        EXPECT_EQ(runs.check(dir.path(), true, problems), QStringLiteral("new"));
        EXPECT_EQ(problems, QStringList());
    }

    std::map<QString, int> outcomes;
    int errors = 0;
    QStringList problems;
    for (int i = 0; i < kills; ++i) {
        const TempDir dir;
        auto driver = runs.start(dir);
        // Half of the kills in the first third, where the new data is built
        // and the switch made; the reopen (a key derivation for encrypted
        // data) takes the rest.
        const int spread = static_cast<int>(i % 2 == 0 ? replaceMs / 3 : replaceMs * 12 / 10) + 1;
        const int delay = std::uniform_int_distribution<int>(0, spread)(random);
        const QStringList lines = killAfter(*driver, delay);
        const QString where = QStringLiteral("[%1, killed %2 ms into it] ").arg(replacement.name).arg(delay);
        QStringList found;
        const QString outcome = runs.check(dir.path(), i % 2 == 1, found);
        ++outcomes[outcome];
        if (lines.contains(QStringLiteral("replace-done")) && outcome != QStringLiteral("new"))
            found << QStringLiteral("the replacement was reported done, yet the old data is there");
        if (!found.isEmpty()) {
            ++errors;
            problems << where + found.join(QStringLiteral(" | "));
        }
    }
    std::cout << "replace-summary mode=" << replacement.name << " replace_ms=" << replaceMs << " kills=" << kills
              << " old=" << outcomes[QStringLiteral("old")] << " new=" << outcomes[QStringLiteral("new")]
              << " neither=" << outcomes[QStringLiteral("neither")] << " errors=" << errors << " seed=" << runSeed()
              << std::endl;
    for (const QString& problem : problems)
        ADD_FAILURE() << problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Replacements, KillDuringReplacement,
    testing::Values(Replacement {"InstallPlain", false, std::nullopt, std::nullopt},
        Replacement {"InstallEncrypted", false, kPassword, kOtherPassword},
        Replacement {"RestorePlain", true, std::nullopt, std::nullopt},
        Replacement {"RestoreEncrypted", true, kOtherPassword, kPassword}),
    replacementName);

} // namespace
