// SPDX-License-Identifier: GPL-3.0-or-later
// Class snapshots on the large class: capture, encode, decode and restore,
// next to the floor of the same work done with plain SQL (reading the rows,
// or deleting and inserting them without JSON and without a checkpoint).

#include "data/checkpoints/class_snapshot.h"
#include "testkit/await.h"
#include "testkit/benchmarks.h"
#include "testkit/large_class_database.h"
#include "testkit/plain_class_rows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

struct LargeClass {
    LargeClassDatabase store;
    const ClassFixture& fixture = store.fixture();
    std::int64_t fullCheckpoint = 0; // a checkpoint of the whole class
    std::int64_t payloadBytes = 0;
};

LargeClass* large = nullptr;

// The rows a snapshot reads, straight from SQLite on the database worker:
// the same seven queries, every column read, nothing built.
void readRowsFloor(benchmark::State& state)
{
    const auto classId = large->fixture.classId;
    for (auto _ : state)
        benchmark::DoNotOptimize(await(large->store.database().run(
            [classId](SqlContext& ctx) { return PlainClassRows(ctx.connection().handle()).readAll(classId); })));
    state.counters["rows"] = static_cast<double>(large->store.rows());
}

void captureEncode(benchmark::State& state)
{
    const auto classId = large->fixture.classId;
    for (auto _ : state) {
        benchmark::DoNotOptimize(await(large->store.database().run(
            [classId](SqlContext& ctx) { return ClassSnapshot::capture(ctx, classId).encode(); })));
    }
    state.counters["payloadBytes"] = static_cast<double>(large->payloadBytes);
}

void encode(benchmark::State& state)
{
    const ClassSnapshot snapshot = large->store.capture();
    for (auto _ : state)
        benchmark::DoNotOptimize(snapshot.encode());
}

void decode(benchmark::State& state)
{
    const QString payload = large->store.capture().encode();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassSnapshot::decode(payload));
}

// Restore over the existing class: read and decode the checkpoint, store a
// beforeRestore checkpoint (capture, encode, prune), delete the class and
// insert it again, in one transaction.
void restore(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(await(large->store.services().checkpointService->restore(large->fullCheckpoint)));
}

// The floor of the restore's writes: delete the class and insert the same
// rows from memory, in one transaction; no JSON, no checkpoint.
void restoreFloor(benchmark::State& state)
{
    const auto snapshot = std::make_shared<ClassSnapshot>(large->store.capture());
    for (auto _ : state) {
        await(large->store.database().write([snapshot](SqlContext& ctx) {
            Statement st = ctx.prepare("DELETE FROM school_classes WHERE id = ?1");
            st.bind(1, snapshot->schoolClass.id);
            st.run();
            snapshot->insertInto(ctx);
        }));
    }
}

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        auto data = std::make_unique<LargeClass>();
        data->fullCheckpoint = await(data->store.services().checkpointService->create(
            data->fixture.classId, CheckpointKind::manual, QStringLiteral("Bench")));
        data->payloadBytes = data->store.capture().encode().toUtf8().size();
        std::fprintf(stderr, "%s, payload %lld bytes\n", qPrintable(data->store.summary()),
            static_cast<long long>(data->payloadBytes));
        large = data.get();

        benchmark::RegisterBenchmark("ReadRows/PlainSqlFloor", readRowsFloor)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Capture", [](benchmark::State& state) {
            benchmarkCapture(state, large->store);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("CaptureEncode", captureEncode)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Encode", encode)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Decode", decode)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Restore", restore)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Restore/DeleteInsertFloor", restoreFloor)->Unit(benchmark::kMillisecond);
        return data;
    });
}
