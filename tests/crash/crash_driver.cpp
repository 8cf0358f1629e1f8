// SPDX-License-Identifier: GPL-3.0-or-later
// The client the crash suite kills: a scripted workload through the real data
// layer, which reports on stdout every write it is about to issue and every
// write whose future reported success, each line flushed at once.
//
//   crash_driver workload <data dir> <seed> [plain|encrypted] [max writes]
//   crash_driver rekey <data dir> <plain|encrypted> <plain|encrypted>
//   crash_driver replace <data dir> install <backup file>
//   crash_driver replace <data dir> restore
//
// Passwords come from the environment and are never printed:
// KLADDORA_CRASH_PASSWORD (workload), KLADDORA_CRASH_OLD_PASSWORD and
// KLADDORA_CRASH_NEW_PASSWORD (rekey; replace: the password of the data now,
// when it is encrypted, and of the data that comes in).
//
// Workload lines:
//   issue <n> <key> <text>   write n is about to be issued; once it commits,
//                            <key> has the state <text>
//   ack <n>                  the future of write n reported success
//   done                     the workload ran to its end
// A key is "class:<name>" (text: ClassState::text(), or "-" when the class
// does not exist) or "checkpoints:<name>" (the labels of the class's manual
// checkpoints, joined by ",", or "-" for none). Every write changes one key.
//
// Rekey lines: "open", "rekey-start", "rekey-done", then "db-writes <n>":
// how many writes to the database file the change made. With
// KLADDORA_CRASH_KILL_AT_WRITE=<k> the driver kills itself with SIGKILL just
// before the k-th of them, for a crash at an exact point of the change.
//
// Replace lines: "open", "replace-start", "replace-done": the whole data
// replaced as the settings screen does it, by a backup file (install) or by
// the newest set of replaced data that holds a database (restore).
//
// Any failure prints "fail <message>" and exits with 1.

#include "class_state.h"
#include "data/backup/backup.h"
#include "data/backup/replaced_data.h"
#include "data/checkpoints/checkpoint_service.h"
#include "data/providers/services.h"
#include "data/session/database_session.h"
#include "domain/distribution.h"
#include "testkit/await.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <random>
#include <vector>

using namespace kladdora;
using namespace kladdora::testkit;
using namespace kladdora::crash;

namespace {

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::optional<QString> passwordFrom(const char* variable)
{
    const QByteArray value = qgetenv(variable);
    if (value.isEmpty())
        throw std::runtime_error(std::string(variable) + " is not set");
    return QString::fromUtf8(value);
}

// A file-system layer under the cipher layer that sees every write to the
// main database file (the cipher has encrypted it by then): it counts them
// while armed and raises SIGKILL before the one asked for.
namespace write_counter {

std::atomic<bool> armed {false};
std::atomic<int> count {0};
int killAt = 0;
sqlite3_vfs* real = nullptr;

struct File {
    sqlite3_file base;
    bool mainDb;
    // The real file follows in the same allocation.
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* self(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f);
}

int xClose(sqlite3_file* f)
{
    return self(f)->inner()->pMethods->xClose(self(f)->inner());
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    return self(f)->inner()->pMethods->xRead(self(f)->inner(), b, n, o);
}
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    if (self(f)->mainDb && armed) {
        const int k = ++count;
        if (k == killAt)
            std::raise(SIGKILL);
    }
    return self(f)->inner()->pMethods->xWrite(self(f)->inner(), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return self(f)->inner()->pMethods->xTruncate(self(f)->inner(), size);
}
int xSync(sqlite3_file* f, int flags)
{
    return self(f)->inner()->pMethods->xSync(self(f)->inner(), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return self(f)->inner()->pMethods->xFileSize(self(f)->inner(), size);
}
int xLock(sqlite3_file* f, int level)
{
    return self(f)->inner()->pMethods->xLock(self(f)->inner(), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return self(f)->inner()->pMethods->xUnlock(self(f)->inner(), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return self(f)->inner()->pMethods->xCheckReservedLock(self(f)->inner(), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return self(f)->inner()->pMethods->xFileControl(self(f)->inner(), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return self(f)->inner()->pMethods->xSectorSize(self(f)->inner());
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return self(f)->inner()->pMethods->xDeviceCharacteristics(self(f)->inner());
}

// Version 1 only: without the shared-memory methods the engine never
// chooses WAL, which the program does not use either.
const sqlite3_io_methods methods
    = {1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
        xSectorSize, xDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = self(f);
    file->base.pMethods = nullptr;
    const int rc = real->xOpen(real, name, file->inner(), flags, outFlags);
    if (file->inner()->pMethods) {
        file->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        file->base.pMethods = &methods;
    }
    return rc;
}

void install(int killAtWrite)
{
    killAt = killAtWrite;
    real = sqlite3_vfs_find("unix");
    static sqlite3_vfs vfs = *real;
    vfs.zName = "crash-counter";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.xOpen = xOpen;
    vfs.pNext = nullptr;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK || sqlite3mc_vfs_create("crash-counter", 1) != SQLITE_OK)
        throw std::runtime_error("cannot install the write counter");
}

} // namespace write_counter

// Opens the data directory through the session as the program does at start:
// an encrypted file is unlocked with the password.
std::shared_ptr<AppDatabase> openSession(DatabaseSession& session, const std::optional<QString>& password)
{
    session.start();
    if (!waitUntil([&] { return !session.state().isLoading(); }, 120000))
        throw std::runtime_error("the session did not open");
    if (session.state().hasError())
        throw std::runtime_error("open failed: " + session.state().errorMessage().toStdString());
    if (std::holds_alternative<DatabaseLocked>(session.state().value())) {
        if (!password)
            throw std::runtime_error("the file is encrypted");
        if (!await(session.unlock(*password), 120000))
            throw std::runtime_error("wrong password");
    }
    if (!session.database())
        throw std::runtime_error("no database after opening");
    return session.database();
}

// The workload: a random walk over the operations of the data layer, with
// the expected state of every class kept alongside.
class Workload {
public:
    Workload(Services& services, unsigned seed)
        : s_(services)
        , random_(seed)
    {
    }

    void run(int maxWrites)
    {
        while (writes_ < maxWrites)
            step();
        say(QStringLiteral("done"));
    }

private:
    struct ClassModel {
        std::int64_t id = 0;
        ClassState state;
        bool exists = true;
        std::vector<QString> manualLabels;
        // The class's state when each manual checkpoint was taken.
        std::map<QString, std::pair<std::int64_t, ClassState>> checkpoints;
        // Set while the class is deleted: its beforeDelete checkpoint.
        std::optional<std::pair<std::int64_t, ClassState>> beforeDelete;
    };

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    template <typename Map> auto pickKey(const Map& map)
    {
        auto it = map.begin();
        std::advance(it, pick(static_cast<int>(map.size())));
        return it->first;
    }
    QString next(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(++names_); }

    // Announces the write, waits for its future and acknowledges it.
    template <typename T> T write(const QString& key, const QString& text, QFuture<T> future)
    {
        const int n = ++writes_;
        say(QStringLiteral("issue %1 %2 %3").arg(n).arg(key, text));
        if constexpr (std::is_void_v<T>) {
            await(future, 120000);
            say(QStringLiteral("ack %1").arg(n));
        } else {
            T result = await(future, 120000);
            say(QStringLiteral("ack %1").arg(n));
            return result;
        }
    }
    // Announces a change of the class state, then runs the write that makes it.
    template <typename F> auto change(ClassModel& c, const ClassState& after, F issue)
    {
        return write(QStringLiteral("class:") + c.state.name, after.text(), issue());
    }
    static QString checkpointsText(const ClassModel& c)
    {
        return c.manualLabels.empty() ? absentClass
                                      : QStringList(c.manualLabels.begin(), c.manualLabels.end()).join(',');
    }

    std::vector<ClassModel*> existing()
    {
        std::vector<ClassModel*> out;
        for (auto& [name, c] : classes_)
            if (c.exists)
                out.push_back(&c);
        return out;
    }

    void step()
    {
        const auto live = existing();
        if (live.empty() || (classes_.size() < 4 && chance(0.05))) {
            createClass();
            return;
        }
        ClassModel& c = *live[pick(static_cast<int>(live.size()))];
        ClassState& st = c.state;
        if (st.subjects.empty())
            return createSubject(c);
        if (st.tracks.empty())
            return createTrack(c);
        if (st.students.size() < 3 || (st.students.size() < 10 && chance(0.05)))
            return createStudent(c);
        if (st.exams.empty() || (st.exams.size() < 5 && chance(0.04)))
            return createExam(c);
        const int roll = pick(100);
        if (roll < 35)
            return grade(c);
        if (roll < 45)
            return points(c);
        if (roll < 52)
            return absence(c);
        if (roll < 58)
            return switchMode(c);
        if (roll < 66)
            return termGrade(c);
        if (roll < 70)
            return setActive(c);
        if (roll < 78)
            return manualCheckpoint(c);
        if (roll < 88)
            return restoreCheckpoint(c);
        if (roll < 92)
            return deleteClass(c);
        restoreDeleted();
    }

    void createClass()
    {
        ClassModel c;
        c.state.name = next("C");
        const std::int64_t id = write(QStringLiteral("class:") + c.state.name, c.state.text(),
            s_.classRepository->create(c.state.name, 2024 + pick(3)));
        c.id = id;
        classes_[c.state.name] = std::move(c);
    }
    void createSubject(ClassModel& c)
    {
        ClassState after = c.state;
        const QString name = next("F");
        after.subjects.insert(name);
        ids_[name] = change(c, after, [&] { return s_.subjectRepository->createSubject(c.id, name); });
        c.state = after;
    }
    void createTrack(ClassModel& c)
    {
        ClassState after = c.state;
        const QString subjectName = *std::next(after.subjects.begin(), pick(static_cast<int>(after.subjects.size())));
        const QString name = next("T");
        after.tracks[name] = subjectName;
        ids_[name] = change(c, after, [&] { return s_.subjectRepository->createTrack(ids_[subjectName], name, 1.0); });
        c.state = after;
    }
    void createStudent(ClassModel& c)
    {
        ClassState after = c.state;
        const QString name = next("S");
        after.students[name] = true;
        const StudentFields fields {name, QStringLiteral("L") + name, QStringLiteral("seed-") + name, std::nullopt};
        ids_[name] = change(c, after, [&] { return s_.studentRepository->create(c.id, fields); });
        c.state = after;
    }
    void createExam(ClassModel& c)
    {
        ClassState after = c.state;
        const QString track = pickKey(after.tracks);
        const QString name = next("E");
        after.exams[name] = ExamState {track};
        const QDateTime date = QDateTime(QDate(2025, 1 + pick(12), 1 + pick(28)), QTime(0, 0));
        ids_[name] = change(c, after, [&] { return s_.examRepository->create(ids_[track], date, name); });
        c.state = after;
    }

    // An exam of the class with the mode asked for, if there is one.
    std::optional<QString> examIn(const ClassModel& c, bool pointsMode)
    {
        std::vector<QString> fit;
        for (const auto& [name, exam] : c.state.exams)
            if (exam.mode.startsWith(QStringLiteral("points")) == pointsMode)
                fit.push_back(name);
        if (fit.empty())
            return std::nullopt;
        return fit[pick(static_cast<int>(fit.size()))];
    }

    void grade(ClassModel& c)
    {
        const auto exam = examIn(c, false);
        if (!exam)
            return switchMode(c);
        const QString student = pickKey(c.state.students);
        ClassState after = c.state;
        std::optional<Grade> grade;
        if (!chance(0.15)) {
            const QList<Grade> all = Grade::all();
            grade = all[pick(static_cast<int>(all.size()))];
            after.entries[{*exam, student}] = QStringLiteral("g/") + grade->text();
        } else {
            after.entries.erase({*exam, student});
        }
        change(c, after, [&] { return s_.examRepository->setGrade(ids_[*exam], ids_[student], grade); });
        c.state = after;
    }
    void points(ClassModel& c)
    {
        const auto exam = examIn(c, true);
        if (!exam)
            return switchMode(c);
        const QString student = pickKey(c.state.students);
        ClassState after = c.state;
        std::optional<double> value;
        if (!chance(0.15)) {
            value = pick(41) / 2.0;
            after.entries[{*exam, student}] = pointsEntry(*value, key_.gradeFor(*value));
        } else {
            after.entries.erase({*exam, student});
        }
        change(c, after, [&] { return s_.examRepository->setPoints(ids_[*exam], ids_[student], value); });
        c.state = after;
    }
    void absence(ClassModel& c)
    {
        const QString exam = pickKey(c.state.exams);
        const QString student = pickKey(c.state.students);
        const bool absent = chance(0.7);
        ClassState after = c.state;
        if (absent)
            after.entries[{exam, student}] = QStringLiteral("absent");
        else
            after.entries.erase({exam, student});
        change(c, after, [&] { return s_.examRepository->setAbsent(ids_[exam], ids_[student], absent); });
        c.state = after;
    }
    void switchMode(ClassModel& c)
    {
        const QString exam = pickKey(c.state.exams);
        ClassState after = c.state;
        const bool toPoints = !after.exams[exam].mode.startsWith(QStringLiteral("points"));
        for (auto it = after.entries.begin(); it != after.entries.end();) {
            if (it->first.first != exam || it->second == QStringLiteral("absent")) {
                ++it;
            } else if (toPoints) {
                it = after.entries.erase(it); // graded entries go, absences stay
            } else {
                // The points go, the grade they gave stays (without tendency).
                it->second = QStringLiteral("g/") + it->second.section(QLatin1Char('/'), 2, 2);
                ++it;
            }
        }
        after.exams[exam].mode = toPoints ? QStringLiteral("points/20") : QStringLiteral("direct");
        if (toPoints) {
            const QList<double> bounds(standardBounds.begin(), standardBounds.end());
            change(c, after, [&] { return s_.examRepository->switchToPoints(ids_[exam], bounds, key_.totalPoints); });
        } else {
            change(c, after, [&] { return s_.examRepository->switchToDirect(ids_[exam]); });
        }
        c.state = after;
    }
    void termGrade(ClassModel& c)
    {
        const QString student = pickKey(c.state.students);
        const QString subject = *std::next(c.state.subjects.begin(), pick(static_cast<int>(c.state.subjects.size())));
        const Term term = chance(0.5) ? Term::midterm : Term::finalTerm;
        const QString key = QStringLiteral("%1/%2/%3").arg(student, subject, toName(term));
        ClassState after = c.state;
        std::optional<std::int64_t> value;
        if (!chance(0.2)) {
            value = 1 + pick(6);
            after.termGrades[key] = static_cast<int>(*value);
        } else {
            after.termGrades.erase(key);
        }
        change(
            c, after, [&] { return s_.examRepository->setTermGrade(c.id, ids_[student], ids_[subject], term, value); });
        c.state = after;
    }
    void setActive(ClassModel& c)
    {
        const QString student = pickKey(c.state.students);
        ClassState after = c.state;
        const bool active = !after.students[student];
        after.students[student] = active;
        change(c, after, [&] { return s_.studentRepository->setActive(ids_[student], active); });
        c.state = after;
    }
    void manualCheckpoint(ClassModel& c)
    {
        const QString label = next("K");
        c.manualLabels.push_back(label);
        const std::int64_t id = write(QStringLiteral("checkpoints:") + c.state.name, checkpointsText(c),
            s_.checkpointRepository->createManual(c.id, label));
        c.checkpoints[label] = {id, c.state};
    }
    void restoreCheckpoint(ClassModel& c)
    {
        if (c.checkpoints.empty())
            return manualCheckpoint(c);
        const auto& [id, state] = c.checkpoints[pickKey(c.checkpoints)];
        const ClassState after = state;
        change(c, after, [&, id = id] { return s_.checkpointRepository->restore(id); });
        c.state = after;
    }
    void deleteClass(ClassModel& c)
    {
        write(QStringLiteral("class:") + c.state.name, absentClass, s_.classRepository->remove(c.id));
        c.exists = false;
        // The newest checkpoint of a deleted class is the one its deletion stored.
        const auto deleted
            = await(s_.database->run([](SqlContext& ctx) { return CheckpointService::readDeletedClasses(ctx); }));
        for (const CheckpointInfo& info : deleted)
            if (info.classId == c.id)
                c.beforeDelete = std::pair {info.id, c.state};
        if (!c.beforeDelete)
            throw std::runtime_error("no checkpoint for the deleted class " + c.state.name.toStdString());
    }
    void restoreDeleted()
    {
        std::vector<ClassModel*> deleted;
        for (auto& [name, c] : classes_)
            if (!c.exists)
                deleted.push_back(&c);
        if (deleted.empty())
            return createClass();
        ClassModel& c = *deleted[pick(static_cast<int>(deleted.size()))];
        const auto [id, state] = *c.beforeDelete;
        write(QStringLiteral("class:") + c.state.name, state.text(), s_.checkpointRepository->restore(id));
        c.state = state;
        c.exists = true;
        c.beforeDelete.reset();
    }

    Services& s_;
    std::mt19937 random_;
    const Distribution key_ {20, standardBounds};
    std::map<QString, ClassModel> classes_;
    std::map<QString, std::int64_t> ids_;
    int writes_ = 0;
    int names_ = 0;
};

int runWorkload(const QStringList& args)
{
    const QString dir = args.value(0);
    const unsigned seed = args.value(1).toUInt();
    const bool encrypted = args.value(2) == QStringLiteral("encrypted");
    const int maxWrites = args.size() > 3 ? args.value(3).toInt() : 5000;
    DatabaseSession session(AppPaths {dir});
    const auto database = openSession(session, encrypted ? passwordFrom("KLADDORA_CRASH_PASSWORD") : std::nullopt);
    Services services(database);
    Workload(services, seed).run(maxWrites);
    return 0;
}

int runRekey(const QStringList& args)
{
    const QString dir = args.value(0);
    const bool fromEncrypted = args.value(1) == QStringLiteral("encrypted");
    const bool toEncrypted = args.value(2) == QStringLiteral("encrypted");
    write_counter::install(qEnvironmentVariableIntValue("KLADDORA_CRASH_KILL_AT_WRITE"));
    DatabaseSession session(AppPaths {dir});
    openSession(session, fromEncrypted ? passwordFrom("KLADDORA_CRASH_OLD_PASSWORD") : std::nullopt);
    say(QStringLiteral("open"));
    const auto password = toEncrypted ? passwordFrom("KLADDORA_CRASH_NEW_PASSWORD") : std::nullopt;
    say(QStringLiteral("rekey-start"));
    write_counter::armed = true;
    await(session.changePassword(password), 300000);
    write_counter::armed = false;
    say(QStringLiteral("rekey-done"));
    say(QStringLiteral("db-writes %1").arg(write_counter::count.load()));
    return 0;
}

std::optional<QString> optionalPassword(const char* variable)
{
    const QByteArray value = qgetenv(variable);
    return value.isEmpty() ? std::nullopt : std::optional(QString::fromUtf8(value));
}

int runReplace(const QStringList& args)
{
    const QString dir = args.value(0);
    const AppPaths paths {dir};
    DatabaseSession session(paths);
    openSession(session, optionalPassword("KLADDORA_CRASH_OLD_PASSWORD"));
    DatabaseSession::ReplaceAction action;
    if (args.value(1) == QStringLiteral("install")) {
        const auto contents = std::make_shared<BackupContents>(await(readBackup(args.value(2)), 120000));
        action = [contents](const AppPaths& target) { installBackup(*contents, target); };
    } else {
        std::optional<ReplacedDataSet> newest;
        for (const ReplacedDataSet& set : listReplacedData(paths)) {
            if (set.hasDatabase && !newest)
                newest = set;
        }
        if (!newest)
            throw std::runtime_error("no replaced data to restore");
        action = [set = *newest](const AppPaths& target) { restoreReplacedData(set, target); };
    }
    say(QStringLiteral("open"));
    say(QStringLiteral("replace-start"));
    await(session.replaceData(action, optionalPassword("KLADDORA_CRASH_NEW_PASSWORD")), 300000);
    say(QStringLiteral("replace-done"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    try {
        if (mode == QStringLiteral("workload") && args.size() >= 2)
            return runWorkload(args);
        if (mode == QStringLiteral("rekey") && args.size() == 3)
            return runRekey(args);
        if (mode == QStringLiteral("replace") && args.size() >= 2)
            return runReplace(args);
        say(QStringLiteral(
            "fail usage: crash_driver workload <dir> <seed> [plain|encrypted] [max writes] | "
            "rekey <dir> <plain|encrypted> <plain|encrypted> | replace <dir> install <file> | replace <dir> restore"));
    } catch (const std::exception& e) {
        say(QStringLiteral("fail ") + QString::fromUtf8(e.what()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    return 1;
}
