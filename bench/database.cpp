// Opening a database and the round trip of a live query (write → change
// notification → re-read on the worker → delivery on the UI thread), each
// next to the floor: the same statements through plain sqlite3_exec.

#include "data/database/live_query.h"
#include "data/database/partial_rows.h"
#include "data/session/database_file.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace kladdora;

namespace {

template <typename T> T wait(QFuture<T> f)
{
    while (!f.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if constexpr (!std::is_void_v<T>)
        return f.result();
}

void prepareFile(const QString& file)
{
    auto db = wait(openDatabaseFile(file, std::nullopt));
    wait(db->close());
}

void BM_OpenDatabase(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("k.sqlite");
    prepareFile(file);
    for (auto _ : state) {
        auto db = wait(openDatabaseFile(file, std::nullopt));
        wait(db->close());
    }
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMicrosecond);

void BM_OpenDatabaseFloor(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("k.sqlite");
    prepareFile(file);
    const QByteArray path = file.toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master; PRAGMA user_version; PRAGMA foreign_keys = ON; SELECT 1;",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_OpenDatabaseFloor)->Unit(benchmark::kMicrosecond);

constexpr const char* kRead = "SELECT id, name, start_year, second_half_start, created_at FROM school_classes";
constexpr const char* kWrite = "UPDATE school_classes SET start_year = start_year + 1 WHERE id = 1";

void BM_LiveQueryRoundTrip(benchmark::State& state)
{
    QTemporaryDir dir;
    auto db = wait(openDatabaseFile(dir.filePath("k.sqlite"), std::nullopt));
    wait(db->write([](SqlContext& ctx) {
        for (int i = 0; i < 20; ++i)
            insert(ctx, SchoolClassPatch {{}, QString("Klasse %1").arg(i), 2024, QDateTime::currentDateTime(), {}});
    }));
    int deliveries = 0;
    LiveQuery<std::vector<SchoolClass>> live(
        db, {"school_classes"},
        [](SqlContext& ctx) {
            std::vector<SchoolClass> rows;
            auto st = ctx.prepare(kRead);
            while (st.step())
                rows.push_back(SchoolClass::read(st));
            return rows;
        },
        [&](const auto&) { ++deliveries; });
    while (deliveries == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    for (auto _ : state) {
        const int before = deliveries;
        db->write([](SqlContext& ctx) { ctx.exec(kWrite); });
        while (deliveries == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    wait(db->close());
}
BENCHMARK(BM_LiveQueryRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_LiveQueryRoundTripFloor(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("k.sqlite");
    {
        auto db = wait(openDatabaseFile(file, std::nullopt));
        wait(db->write([](SqlContext& ctx) {
            for (int i = 0; i < 20; ++i)
                insert(ctx, SchoolClassPatch {{}, QString("Klasse %1").arg(i), 2024, QDateTime::currentDateTime(), {}});
        }));
        wait(db->close());
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, (std::string("BEGIN IMMEDIATE; ") + kWrite + "; COMMIT;").c_str(), nullptr, nullptr, nullptr);
        int rows = 0;
        sqlite3_exec(
            db, kRead,
            [](void* n, int, char**, char**) {
                ++*static_cast<int*>(n);
                return 0;
            },
            &rows, nullptr);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_LiveQueryRoundTripFloor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
