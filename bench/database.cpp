// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a database and the round trip of a live query (write → change
// notification → re-read on the worker → delivery on the UI thread), each
// next to the floor: the same statements through plain sqlite3_exec.

#include "data/database/live_query.h"
#include "data/database/partial_rows.h"
#include "data/session/database_file.h"
#include "testkit/await.h"
#include "testkit/benchmarks.h"
#include "testkit/database_files.h"
#include "testkit/temp_dir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// The work runs on the database worker while the UI thread sleeps in its
// event loop, so the benchmarks that go through the worker run by wall time.

void BM_OpenDatabase(benchmark::State& state)
{
    TempDir dir;
    const QString file = dir.file("k.sqlite");
    // The file is prepared once, outside the loop, so the iterations time opening it and not
    // filling it.
    makePlainDatabase(file);
    for (auto _ : state) {
        auto db = await(openDatabaseFile(file, std::nullopt));
        // Closing is part of the measured time, as in the floor, and waiting for it keeps one
        // round's close from running into the next round's open.
        await(db->close());
    }
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OpenDatabaseFloor(benchmark::State& state)
{
    TempDir dir;
    const QString file = dir.file("k.sqlite");
    makePlainDatabase(file);
    const QByteArray path = file.toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // SQLite puts off reading the file until a statement needs it, so the query on
        // sqlite_master makes the floor pay for loading the schema too.
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master; PRAGMA user_version; PRAGMA foreign_keys = ON; SELECT 1;",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
// Everything here runs on the calling thread, so the default CPU time covers the work and
// UseRealTime is not needed.
BENCHMARK(BM_OpenDatabaseFloor)->Unit(benchmark::kMicrosecond);

constexpr const char* kRead = "SELECT id, name, start_year, second_half_start, created_at FROM school_classes";
// Adding one makes each run store a new value (2024, 2025, 2026 and so on), so no round writes
// what is already there.
constexpr const char* kWrite = "UPDATE school_classes SET start_year = start_year + 1 WHERE id = 1";

void insertClasses(AppDatabase& db)
{
    // All 20 rows go into one write, and waiting for it ensures they are there before the caller
    // reads or updates them.
    await(db.write([](SqlContext& ctx) {
        for (int i = 0; i < 20; ++i)
            insert(ctx, SchoolClassPatch {{}, QString("Klasse %1").arg(i), 2024, QDateTime::currentDateTime(), {}});
    }));
}

void BM_LiveQueryRoundTrip(benchmark::State& state)
{
    TempDir dir;
    auto db = await(openDatabaseFile(dir.file("k.sqlite"), std::nullopt));
    insertClasses(*db);
    // The delivery callback holds a reference to this counter, so it is declared before the live
    // query and outlives it.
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
    // The initial read must be counted before the loop, or it could pass for the answer to the
    // first write. After SkipWithError the loop body does not run, but the database is still
    // closed below.
    if (!waitUntil([&] { return deliveries > 0; }))
        state.SkipWithError("the first read did not arrive");
    for (auto _ : state) {
        // Taken before the write, so its delivery cannot be missed: with 1 here, the round ends
        // once the counter reaches 2.
        const int before = deliveries;
        db->write([](SqlContext& ctx) { ctx.exec(kWrite); });
        if (!waitUntil([&] { return deliveries != before; })) {
            state.SkipWithError("the read after a write did not arrive");
            break;
        }
    }
    await(db->close());
}
BENCHMARK(BM_LiveQueryRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LiveQueryRoundTripFloor(benchmark::State& state)
{
    TempDir dir;
    const QString file = dir.file("k.sqlite");
    makePlainDatabase(file, [](Services& services) { insertClasses(*services.database); });
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, (std::string("BEGIN IMMEDIATE; ") + kWrite + "; COMMIT;").c_str(), nullptr, nullptr, nullptr);
        int rows = 0;
        sqlite3_exec(
            db, kRead,
            [](void* n, int, char**, char**) {
                // SQLite calls this once per row; a result other than 0 would abort the query.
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
    return runBenchmarks(argc, argv, [] {});
}
