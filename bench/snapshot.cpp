// Class snapshots on the large class: capture, encode, decode and restore,
// next to the floor of the same work done with plain SQL (reading the rows,
// or deleting and inserting them without JSON and without a checkpoint).

#include "data/checkpoints/checkpoint_service.h"
#include "data/checkpoints/class_snapshot.h"
#include "data/checkpoints/class_writer.h"
#include "data/session/database_file.h"
#include "testkit/class_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace kladdora;

namespace {

// Waits for a future while the event loop runs: opening and closing the
// database finish through continuations on this thread.
template <typename T> T finish(QFuture<T> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

struct LargeClass {
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<CheckpointService> checkpoints;
    std::shared_ptr<ClassWriter> writer;
    ClassFixture fixture;
    std::int64_t fullCheckpoint = 0; // a checkpoint of the whole class
    std::int64_t rows = 0;
    std::int64_t payloadBytes = 0;
};

LargeClass* large = nullptr;

// The rows a snapshot reads, straight from SQLite: the same seven queries,
// every column read, nothing built.
std::int64_t readRowsPlain(SqlContext& ctx, std::int64_t classId)
{
    static const char* const queries[] = {
        "SELECT * FROM school_classes WHERE id = ?1",
        "SELECT * FROM students WHERE class_id = ?1",
        "SELECT * FROM subjects WHERE class_id = ?1",
        "SELECT * FROM tracks WHERE subject_id IN (SELECT id FROM subjects WHERE class_id = ?1)",
        "SELECT * FROM exams WHERE track_id IN (SELECT t.id FROM tracks t JOIN subjects s ON s.id = t.subject_id"
        " WHERE s.class_id = ?1)",
        "SELECT * FROM grade_entries WHERE exam_id IN (SELECT e.id FROM exams e JOIN tracks t ON t.id = e.track_id"
        " JOIN subjects s ON s.id = t.subject_id WHERE s.class_id = ?1)",
        "SELECT * FROM term_grades WHERE subject_id IN (SELECT id FROM subjects WHERE class_id = ?1)",
    };
    std::int64_t sink = 0;
    for (const char* sql : queries) {
        Statement st = ctx.prepare(sql);
        st.bind(1, classId);
        while (st.step()) {
            for (int c = 0; c < st.columnCount(); ++c)
                sink += st.isNull(c) ? 0 : st.text(c).size();
        }
    }
    return sink;
}

void readRowsFloor(benchmark::State& state)
{
    const auto classId = large->fixture.classId;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            finish(large->db->run([classId](SqlContext& ctx) { return readRowsPlain(ctx, classId); })));
    state.counters["rows"] = static_cast<double>(large->rows);
}

void capture(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(finish(ClassSnapshot::capture(*large->db, large->fixture.classId)));
    state.counters["rows"] = static_cast<double>(large->rows);
}

void captureEncode(benchmark::State& state)
{
    const auto classId = large->fixture.classId;
    for (auto _ : state) {
        benchmark::DoNotOptimize(finish(
            large->db->run([classId](SqlContext& ctx) { return ClassSnapshot::capture(ctx, classId).encode(); })));
    }
    state.counters["payloadBytes"] = static_cast<double>(large->payloadBytes);
}

void encode(benchmark::State& state)
{
    const ClassSnapshot snapshot = finish(ClassSnapshot::capture(*large->db, large->fixture.classId));
    for (auto _ : state)
        benchmark::DoNotOptimize(snapshot.encode());
}

void decode(benchmark::State& state)
{
    const QString payload = finish(ClassSnapshot::capture(*large->db, large->fixture.classId)).encode();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassSnapshot::decode(payload));
}

// Restore over the existing class: read and decode the checkpoint, store a
// beforeRestore checkpoint (capture, encode, prune), delete the class and
// insert it again, in one transaction.
void restore(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(finish(large->checkpoints->restore(large->fullCheckpoint)));
    QCoreApplication::processEvents();
}

// The floor of the restore's writes: delete the class and insert the same
// rows from memory, in one transaction; no JSON, no checkpoint.
void restoreFloor(benchmark::State& state)
{
    const auto snapshot
        = std::make_shared<ClassSnapshot>(finish(ClassSnapshot::capture(*large->db, large->fixture.classId)));
    for (auto _ : state) {
        finish(large->db->write([snapshot](SqlContext& ctx) {
            Statement st = ctx.prepare("DELETE FROM school_classes WHERE id = ?1");
            st.bind(1, snapshot->schoolClass.id);
            st.run();
            snapshot->insertInto(ctx);
        }));
    }
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir dir;
    LargeClass data;
    data.db = finish(openDatabaseFile(dir.filePath(QStringLiteral("bench.sqlite")), std::nullopt));
    data.checkpoints = std::make_shared<CheckpointService>(data.db);
    data.writer = std::make_shared<ClassWriter>(data.db, data.checkpoints);
    QElapsedTimer timer;
    timer.start();
    data.fixture = ClassFixtureBuilder(data.writer, data.checkpoints).build(ClassFixtureSize::large());
    const qint64 buildMs = timer.elapsed();
    data.fullCheckpoint
        = finish(data.checkpoints->create(data.fixture.classId, CheckpointKind::manual, QStringLiteral("Bench")));
    const ClassSnapshot snapshot = finish(ClassSnapshot::capture(*data.db, data.fixture.classId));
    data.rows = 1 + snapshot.students.size() + snapshot.subjects.size() + snapshot.tracks.size() + snapshot.exams.size()
        + snapshot.gradeEntries.size() + snapshot.termGrades.size();
    data.payloadBytes = snapshot.encode().toUtf8().size();
    std::fprintf(stderr,
        "large class built in %lld ms: %lld students, %lld exams, %lld grade entries, %lld rows, payload %lld bytes\n",
        static_cast<long long>(buildMs), static_cast<long long>(snapshot.students.size()),
        static_cast<long long>(snapshot.exams.size()), static_cast<long long>(snapshot.gradeEntries.size()),
        static_cast<long long>(data.rows), static_cast<long long>(data.payloadBytes));
    QCoreApplication::processEvents();
    large = &data;

    benchmark::RegisterBenchmark("ReadRows/PlainSqlFloor", readRowsFloor)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Capture", capture)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CaptureEncode", captureEncode)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Encode", encode)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Decode", decode)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Restore", restore)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Restore/DeleteInsertFloor", restoreFloor)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    large = nullptr;
    data.writer.reset();
    data.checkpoints.reset();
    finish(data.db->close());
    QCoreApplication::processEvents();
    return 0;
}
