// The gradebook on the large class: the round trip from a typed grade
// (ExamRepository::setGrade) to the new gradebook delivered on the UI thread
// through watchGradebook, its parts (the write, capture and build on the
// worker, the build alone) and the floor of the same work with plain SQL.
//
// Wall and CPU time are both reported; the round trip's CPU time is the whole
// process's (UI thread and database worker), the other benchmarks run on one
// thread at a time.

#include "data/gradebook/gradebook.h"

#include "data/checkpoints/checkpoint_service.h"
#include "data/checkpoints/class_snapshot.h"
#include "data/checkpoints/class_writer.h"
#include "data/repositories/exam_repository.h"
#include "data/session/database_file.h"
#include "testkit/class_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace kladdora;

namespace {

// Blocks until the future is done. A finished future posts nothing to the UI
// thread, so this waits on the future itself; change notifications queue up
// meanwhile and run at the next processEvents.
template <typename T> T finish(QFuture<T> future)
{
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// Waits for a future that completes through a continuation on the UI thread
// (opening the database), running that thread's events meanwhile.
template <typename T> T finishWithEvents(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.result();
}

struct LargeClass {
    QString file;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<CheckpointService> checkpoints;
    std::shared_ptr<ClassWriter> writer;
    std::unique_ptr<ExamRepository> exams;
    ClassFixture fixture;
    ClassSnapshot snapshot;
    std::int64_t rows = 0;
};

LargeClass* large = nullptr;

// The grade the round trip writes alternately, so every write changes a row.
Grade nextGrade(int i)
{
    return i % 2 == 0 ? Grade(2, Tendency::minus) : Grade(3, Tendency::plus);
}

void roundTrip(benchmark::State& state)
{
    const auto examId = large->fixture.examIds.first();
    const auto studentId = large->fixture.studentIds.first();
    GradebookPtr latest;
    int deliveries = 0;
    QString error;
    const auto live = watchGradebook(large->db, large->fixture.classId, [&](const AsyncValue<GradebookPtr>& v) {
        if (v.hasError())
            error = v.errorMessage();
        else
            latest = v.value();
        ++deliveries;
    });
    while (deliveries == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    int i = 0;
    for (auto _ : state) {
        const Grade grade = nextGrade(i++);
        large->exams->setGrade(examId, studentId, grade);
        // Done when a gradebook with the new grade has arrived.
        while (error.isEmpty() && (!latest || Gradebook::gradeOf(latest->entry(examId, studentId)) != grade))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    state.counters["deliveries"] = deliveries;
}

// The write alone: setGrade through the class writer, until its future is done.
void writeOnly(benchmark::State& state)
{
    const auto examId = large->fixture.examIds.first();
    const auto studentId = large->fixture.studentIds.first();
    int i = 0;
    for (auto _ : state)
        finish(large->exams->setGrade(examId, studentId, nextGrade(i++)));
    QCoreApplication::processEvents();
}

// What each reload of watchGradebook runs on the worker.
void captureAndBuild(benchmark::State& state)
{
    const auto classId = large->fixture.classId;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            finish(large->db->run([classId](SqlContext& ctx) { return Gradebook::load(ctx, classId); })));
    state.counters["rows"] = static_cast<double>(large->rows);
}

void capture(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(finish(ClassSnapshot::capture(*large->db, large->fixture.classId)));
    state.counters["rows"] = static_cast<double>(large->rows);
}

// The build from a snapshot the gradebook owns alone, as in watchGradebook
// (the lists are sorted in place). Each iteration gets its own deep copy of
// the captured snapshot; only the build is timed.
void buildOwned(benchmark::State& state)
{
    for (auto _ : state) {
        ClassSnapshot own = large->snapshot;
        own.students.detach();
        own.subjects.detach();
        own.tracks.detach();
        own.exams.detach();
        own.gradeEntries.detach();
        own.termGrades.detach();
        const auto start = std::chrono::steady_clock::now();
        auto book = Gradebook::build(std::move(own));
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(book);
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}

// The build from a snapshot that is still shared with its owner: the lists
// are copied before they are sorted.
void buildShared(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Gradebook::build(large->snapshot));
}

// A typical screen's questions on a fresh gradebook: the overview (every
// student's effective grade and override mark in every subject, both terms)
// and the statistics of every exam.
void overviewQuestions(benchmark::State& state)
{
    const GradebookPtr book = Gradebook::build(large->snapshot);
    for (auto _ : state) {
        int sum = 0;
        for (const Student& s : book->students()) {
            for (const Subject& subject : book->subjects()) {
                for (const Term term : {Term::midterm, Term::finalTerm}) {
                    sum += book->effectiveTermGrade(s, subject, term).value_or(0);
                    sum += book->isOverridden(s, subject, term) ? 1 : 0;
                }
            }
        }
        for (const Exam& e : book->exams())
            sum += book->examStats(e).graded();
        benchmark::DoNotOptimize(sum);
    }
}

// --- the floor: the same rows straight from SQLite --------------------------

const char* const floorQueries[] = {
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

// A plain connection to the bench file with the seven reads prepared once.
struct PlainReader {
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> reads;

    PlainReader()
    {
        if (sqlite3_open_v2(large->file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        for (const char* sql : floorQueries) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
            reads.push_back(st);
        }
    }
    ~PlainReader()
    {
        for (sqlite3_stmt* st : reads)
            sqlite3_finalize(st);
        sqlite3_close(db);
    }

    // Steps through every row and touches every column with its natural
    // type; builds nothing.
    std::int64_t readAll(std::int64_t classId)
    {
        std::int64_t sink = 0;
        for (sqlite3_stmt* st : reads) {
            sqlite3_bind_int64(st, 1, classId);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const int columns = sqlite3_column_count(st);
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        sink += sqlite3_column_int64(st, c);
                        break;
                    case SQLITE_FLOAT:
                        sink += static_cast<std::int64_t>(sqlite3_column_double(st, c));
                        break;
                    case SQLITE_TEXT:
                        sink += sqlite3_column_bytes(st, c);
                        break;
                    default:
                        break;
                    }
                }
            }
            sqlite3_reset(st);
        }
        return sink;
    }
};

void readRowsFloor(benchmark::State& state)
{
    PlainReader reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.readAll(large->fixture.classId));
    state.counters["rows"] = static_cast<double>(large->rows);
}

// The round trip's floor: write the grade entry and read the class's rows
// again, on one thread, with nothing built from them.
void roundTripFloor(benchmark::State& state)
{
    PlainReader reader;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(reader.db,
        "INSERT OR REPLACE INTO grade_entries (exam_id, student_id, state, grade, tendency, points)"
        " VALUES (?1, ?2, 'graded', ?3, ?4, NULL)",
        -1, &upsert, nullptr);
    int i = 0;
    for (auto _ : state) {
        const Grade grade = nextGrade(i++);
        sqlite3_exec(reader.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(upsert, 1, large->fixture.examIds.first());
        sqlite3_bind_int64(upsert, 2, large->fixture.studentIds.first());
        sqlite3_bind_int64(upsert, 3, grade.value());
        sqlite3_bind_int64(upsert, 4, tendencyOffset(grade.tendency()));
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_exec(reader.db, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(reader.readAll(large->fixture.classId));
    }
    sqlite3_finalize(upsert);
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
    data.file = dir.filePath(QStringLiteral("bench.sqlite"));
    data.db = finishWithEvents(openDatabaseFile(data.file, std::nullopt));
    data.checkpoints = std::make_shared<CheckpointService>(data.db);
    data.writer = std::make_shared<ClassWriter>(data.db, data.checkpoints);
    data.exams = std::make_unique<ExamRepository>(data.db, data.writer);
    QElapsedTimer timer;
    timer.start();
    data.fixture = ClassFixtureBuilder(data.writer, data.checkpoints).build(ClassFixtureSize::large());
    const qint64 buildMs = timer.elapsed();
    // The fixture creates every exam within a second or two and dates them on
    // the same 12 days in every track. A real class's exams are created on
    // many days and dated on many school days; spread both, so turning stored
    // times into local date-times costs what it costs for a real class.
    finish(data.db->run([](SqlContext& ctx) {
        ctx.exec("UPDATE exams SET created_at = created_at - id * 3541, date = date + (id % 15) * 86400");
    }));
    data.snapshot = finish(ClassSnapshot::capture(*data.db, data.fixture.classId));
    const ClassSnapshot& s = data.snapshot;
    data.rows = 1 + s.students.size() + s.subjects.size() + s.tracks.size() + s.exams.size() + s.gradeEntries.size()
        + s.termGrades.size();
    std::fprintf(stderr,
        "large class built in %lld ms: %lld students, %lld tracks, %lld exams, %lld grade entries, %lld rows\n",
        static_cast<long long>(buildMs), static_cast<long long>(s.students.size()),
        static_cast<long long>(s.tracks.size()), static_cast<long long>(s.exams.size()),
        static_cast<long long>(s.gradeEntries.size()), static_cast<long long>(data.rows));
    QCoreApplication::processEvents();
    large = &data;

    benchmark::RegisterBenchmark("RoundTrip/SetGradeToGradebook", roundTrip)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("RoundTrip/WriteOnly", writeOnly)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("RoundTrip/PlainSqlFloor", roundTripFloor)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Load/CaptureAndBuild", captureAndBuild)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("Load/Capture", capture)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("Load/ReadRowsPlainSqlFloor", readRowsFloor)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Build/FromOwnedSnapshot", buildOwned)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("Build/FromSharedSnapshot", buildShared)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Questions/OverviewAndAllExamStats", overviewQuestions)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    large = nullptr;
    data.exams.reset();
    data.writer.reset();
    data.checkpoints.reset();
    finish(data.db->close());
    QCoreApplication::processEvents();
    return 0;
}
