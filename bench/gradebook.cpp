// SPDX-License-Identifier: GPL-3.0-or-later
// The gradebook on the large class: the round trip from a typed grade
// (ExamRepository::setGrade) to the new gradebook delivered on the UI thread
// through watchGradebook, its parts (the write, capture and build on the
// worker, the build alone) and the floor of the same work with plain SQL.
//
// Wall and CPU time are both reported; the round trip's CPU time is the whole
// process's (UI thread and database worker), the other benchmarks run on one
// thread at a time.

#include "data/gradebook/gradebook.h"

#include "data/checkpoints/class_snapshot.h"
#include "testkit/await.h"
#include "testkit/benchmarks.h"
#include "testkit/large_class_database.h"
#include "testkit/plain_class_rows.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

struct LargeClass {
    LargeClassDatabase store;
    const ClassFixture& fixture = store.fixture();
    ClassSnapshot snapshot;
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
    const auto live = watchGradebook(
        large->store.services().database, large->fixture.classId, [&](const AsyncValue<GradebookPtr>& v) {
            if (v.hasError())
                error = v.errorMessage();
            else
                latest = v.value();
            ++deliveries;
        });
    if (!waitUntil([&] { return deliveries > 0; })) {
        state.SkipWithError("no gradebook arrived");
        return;
    }

    int i = 0;
    for (auto _ : state) {
        const Grade grade = nextGrade(i++);
        large->store.services().examRepository->setGrade(examId, studentId, grade);
        // Done when a gradebook with the new grade has arrived.
        const bool arrived = waitUntil([&] {
            return !error.isEmpty() || (latest && Gradebook::gradeOf(latest->entry(examId, studentId)) == grade);
        });
        if (!error.isEmpty() || !arrived) {
            state.SkipWithError(arrived ? error.toStdString().c_str() : "no gradebook with the new grade arrived");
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
        await(large->store.services().examRepository->setGrade(examId, studentId, nextGrade(i++)));
}

// What each reload of watchGradebook runs on the worker.
void captureAndBuild(benchmark::State& state)
{
    const auto classId = large->fixture.classId;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            await(large->store.database().run([classId](SqlContext& ctx) { return Gradebook::load(ctx, classId); })));
    state.counters["rows"] = static_cast<double>(large->store.rows());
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

void readRowsFloor(benchmark::State& state)
{
    PlainClassRows reader(large->store.file());
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.readAll(large->fixture.classId));
    state.counters["rows"] = static_cast<double>(large->store.rows());
}

// The round trip's floor: write the grade entry and read the class's rows
// again, on one thread, with nothing built from them.
void roundTripFloor(benchmark::State& state)
{
    PlainClassRows reader(large->store.file());
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(reader.connection(),
        "INSERT OR REPLACE INTO grade_entries (exam_id, student_id, state, grade, tendency, points)"
        " VALUES (?1, ?2, 'graded', ?3, ?4, NULL)",
        -1, &upsert, nullptr);
    int i = 0;
    for (auto _ : state) {
        const Grade grade = nextGrade(i++);
        sqlite3_exec(reader.connection(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(upsert, 1, large->fixture.examIds.first());
        sqlite3_bind_int64(upsert, 2, large->fixture.studentIds.first());
        sqlite3_bind_int64(upsert, 3, grade.value());
        sqlite3_bind_int64(upsert, 4, tendencyOffset(grade.tendency()));
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_exec(reader.connection(), "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(reader.readAll(large->fixture.classId));
    }
    sqlite3_finalize(upsert);
}

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        auto data = std::make_unique<LargeClass>();
        // The fixture creates every exam within a second or two and dates
        // them on the same 12 days in every track. A real class's exams are
        // created on many days and dated on many school days; spread both, so
        // turning stored times into local date-times costs what it costs for
        // a real class.
        await(data->store.database().run([](SqlContext& ctx) {
            ctx.exec("UPDATE exams SET created_at = created_at - id * 3541, date = date + (id % 15) * 86400");
        }));
        data->snapshot = data->store.capture();
        std::fprintf(stderr, "%s\n", qPrintable(data->store.summary()));
        large = data.get();

        // Work on the database worker: timed by the wall clock, with the CPU
        // time of both threads.
        const auto onWorker = [](const char* name, auto body) {
            benchmark::RegisterBenchmark(name, body)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MeasureProcessCPUTime();
        };
        onWorker("RoundTrip/SetGradeToGradebook", roundTrip);
        onWorker("RoundTrip/WriteOnly", writeOnly);
        benchmark::RegisterBenchmark("RoundTrip/PlainSqlFloor", roundTripFloor)->Unit(benchmark::kMillisecond);
        onWorker("Load/CaptureAndBuild", captureAndBuild);
        onWorker("Load/Capture", [](benchmark::State& state) { benchmarkCapture(state, large->store); });
        benchmark::RegisterBenchmark("Load/ReadRowsPlainSqlFloor", readRowsFloor)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Build/FromOwnedSnapshot", buildOwned)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark("Build/FromSharedSnapshot", buildShared)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Questions/OverviewAndAllExamStats", overviewQuestions)
            ->Unit(benchmark::kMillisecond);
        return data;
    });
}
