// SPDX-License-Identifier: GPL-3.0-or-later
// Backups of a full data directory: ten large classes in one database and
// 500 pictures of about 50 KB. Export and installation are measured next to
// their floors, `zip -q -r` and `unzip -q` of the same files run as
// processes; re-keying the database (plain → encrypted) through the session
// next to `PRAGMA rekey` alone on a plain sqlite3 connection of the same
// library. Needs the programs zip and unzip.
//
// The program's own runs also count "addedMB": the most resident memory
// any round added over what the process held before it (Linux only).

#include "data/backup/backup.h"

#include "data/providers/services.h"
#include "data/session/database_file.h"
#include "data/session/database_session.h"
#include "data/storage/picture_store.h"
#include "testkit/await.h"
#include "testkit/benchmarks.h"
#include "testkit/class_fixture.h"
#include "testkit/temp_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

constexpr int kClasses = 10;
constexpr int kPictures = 500;
constexpr int kPictureBytes = 50 * 1024;

struct BackupData {
    TempDir root;
    AppPaths data {root.file("data")};
    std::shared_ptr<AppDatabase> database;
    QString archive = root.file("backup.zip");
    qint64 databaseBytes = 0;
    qint64 archiveBytes = 0;
};

BackupData* bench = nullptr;

QString workFile(const QString& name)
{
    return bench->root.file(name);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Runs a program in `directory`; false (with the reason on stderr) when it
// cannot be started or fails.
bool runProgram(const QString& program, const QStringList& arguments, const QString& directory)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), qPrintable(process.errorString()));
        return false;
    }
    return true;
}

void removeTree(const QString& path)
{
    QDir(path).removeRecursively();
}

std::unique_ptr<BackupData> buildData()
{
    auto d = std::make_unique<BackupData>();
    bench = d.get();
    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(d->data.pictures());
    d->database = await(openDatabaseFile(d->data.databaseFile(), std::nullopt), 600000);
    {
        Services services(d->database);
        for (int i = 0; i < kClasses; ++i) {
            ClassFixtureSize size = ClassFixtureSize::large();
            size.name = QStringLiteral("Klasse %1").arg(i + 1);
            size.seed = static_cast<std::uint32_t>(i + 1);
            ClassFixtureBuilder(services).build(size);
        }
    }
    QRandomGenerator random(42);
    for (int i = 0; i < kPictures; ++i) {
        // Noise does not compress, like JPEG data; sizes vary a little.
        QByteArray bytes(kPictureBytes + static_cast<int>(random.bounded(4096)) * 4, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        writeFile(QDir(d->data.pictures()).filePath(PictureStore::nameFor(bytes)), bytes);
    }
    d->databaseBytes = QFileInfo(d->data.databaseFile()).size();
    await(exportBackup(d->database, d->data, d->archive), 600000);
    d->archiveBytes = QFileInfo(d->archive).size();
    std::fprintf(stderr, "data built in %lld ms: database %.1f MB, %d pictures, backup %.1f MB\n",
        static_cast<long long>(timer.elapsed()), d->databaseBytes / 1e6, kPictures, d->archiveBytes / 1e6);
    return d;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 where there is none.
double statusKB(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size()));
    }
    return 0;
}

// The peak of resident memory over one round of work, less the memory held
// when the round began. The kernel's own peak misses memory given back by
// madvise (as malloc does in its thread arenas), so a thread also samples
// the resident size every millisecond.
class AddedMemory {
public:
    ~AddedMemory() { stop(); }

    // Resets the peak to the memory held now and starts sampling.
    void begin()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        before_ = statusKB("VmRSS");
        sampledKB_ = before_;
        running_ = true;
        sampler_ = std::thread([this] {
            while (running_) {
                sampledKB_ = std::max(sampledKB_.load(), statusKB("VmRSS"));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void end()
    {
        stop();
        mostKB_ = std::max(mostKB_, std::max(sampledKB_.load(), statusKB("VmHWM")) - before_);
    }
    void report(benchmark::State& state) const { state.counters["addedMB"] = mostKB_ / 1024; }

private:
    void stop()
    {
        running_ = false;
        if (sampler_.joinable())
            sampler_.join();
    }

    double before_ = 0;
    double mostKB_ = 0;
    std::atomic<double> sampledKB_ = 0;
    std::atomic<bool> running_ = false;
    std::thread sampler_;
};

void counters(benchmark::State& state)
{
    state.counters["databaseMB"] = static_cast<double>(bench->databaseBytes) / 1e6;
    state.counters["archiveMB"] = static_cast<double>(bench->archiveBytes) / 1e6;
}

// The work runs on the database worker and the thread pool while the
// calling thread sleeps in its event loop, so everything runs by wall time.

void BM_Export(benchmark::State& state)
{
    const QString file = workFile("export.zip");
    AddedMemory memory;
    for (auto _ : state) {
        state.PauseTiming();
        memory.begin();
        state.ResumeTiming();
        await(exportBackup(bench->database, bench->data, file), 600000);
        state.PauseTiming();
        memory.end();
        state.ResumeTiming();
    }
    memory.report(state);
    counters(state);
}

void BM_ExportFloorZip(benchmark::State& state)
{
    const QString file = workFile("floor.zip");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file); // zip would otherwise update the old archive
        state.ResumeTiming();
        if (!runProgram("zip", {"-q", "-r", file, kDatabaseFileName, "pictures"}, bench->data.dataDirectory)) {
            state.SkipWithError("zip failed");
            break;
        }
    }
    counters(state);
}

// Reading the file, checking it and installing it into a data directory of
// its own; the data each round replaces is removed between rounds.
void BM_Install(benchmark::State& state)
{
    const AppPaths target {workFile("install")};
    AddedMemory memory;
    for (auto _ : state) {
        state.PauseTiming();
        memory.begin();
        state.ResumeTiming();
        installBackup(await(readBackup(bench->archive), 600000), target);
        state.PauseTiming();
        memory.end();
        removeTree(QDir(target.dataDirectory).filePath("replaced"));
        state.ResumeTiming();
    }
    removeTree(target.dataDirectory);
    memory.report(state);
    counters(state);
}

void BM_InstallFloorUnzip(benchmark::State& state)
{
    const QString target = workFile("unzipped");
    for (auto _ : state) {
        state.PauseTiming();
        removeTree(target);
        state.ResumeTiming();
        if (!runProgram("unzip", {"-q", bench->archive, "-d", target}, bench->root.path())) {
            state.SkipWithError("unzip failed");
            break;
        }
    }
    removeTree(target);
    counters(state);
}

// A fresh plain copy of the database for each round of re-keying.
QString plainCopy(const QString& directory)
{
    removeTree(directory);
    QDir().mkpath(directory);
    const QString file = QDir(directory).filePath(kDatabaseFileName);
    QFile::copy(bench->data.databaseFile(), file);
    return file;
}

void BM_ChangePasswordSession(benchmark::State& state)
{
    const QString directory = workFile("rekey-session");
    AddedMemory memory;
    for (auto _ : state) {
        state.PauseTiming();
        plainCopy(directory);
        auto session = std::make_unique<DatabaseSession>(AppPaths {directory});
        session->start();
        if (!waitUntil([&] { return session->database() != nullptr; }, 600000)) {
            state.SkipWithError("the database did not open");
            break;
        }
        memory.begin();
        state.ResumeTiming();
        await(session->changePassword(QStringLiteral("geheim")), 600000);
        state.PauseTiming();
        memory.end();
        session.reset();
        state.ResumeTiming();
    }
    removeTree(directory);
    memory.report(state);
    counters(state);
}

void BM_ChangePasswordFloorRekey(benchmark::State& state)
{
    const QString directory = workFile("rekey-floor");
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray file = plainCopy(directory).toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        state.ResumeTiming();
        const int rc = sqlite3_exec(db, "PRAGMA rekey = 'geheim'", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
        if (rc != SQLITE_OK) {
            state.SkipWithError("PRAGMA rekey failed");
            break;
        }
    }
    removeTree(directory);
    counters(state);
}

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        auto data = buildData();
        for (auto* b : {benchmark::RegisterBenchmark("BM_Export", BM_Export),
                 benchmark::RegisterBenchmark("BM_ExportFloorZip", BM_ExportFloorZip),
                 benchmark::RegisterBenchmark("BM_Install", BM_Install),
                 benchmark::RegisterBenchmark("BM_InstallFloorUnzip", BM_InstallFloorUnzip),
                 benchmark::RegisterBenchmark("BM_ChangePasswordSession", BM_ChangePasswordSession),
                 benchmark::RegisterBenchmark("BM_ChangePasswordFloorRekey", BM_ChangePasswordFloorRekey)})
            b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
        return data;
    });
}
