// SPDX-License-Identifier: GPL-3.0-or-later
// The exam screen on the large class (35 students), real widgets offscreen:
//
//   Enter/KeypressToRepaint      points typed into a row and Enter pressed,
//                                until the new gradebook has reached the
//                                screen, the row shows the derived grade, the
//                                next row has the focus and the window has
//                                painted the change;
//   Enter/SetPointsToGradebook   the same write without the screen: setPoints
//                                until the gradebook with it is delivered (the
//                                round trip the screen adds its work to);
//   Open/ColdAvatarsToFirstFrame the screen opened from the start page with
//                                the avatar caches emptied, until its first
//                                frame is painted;
//   Open/WarmAvatarsToFirstFrame the same with the avatars cached.
//
// Each iteration is timed by hand around exactly that span (wall clock).

#include "data/gradebook/gradebook.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/exams/entry_list.h"
#include "features/exams/entry_row.h"
#include "features/exams/exam_page.h"
#include "features/exams/result_input.h"
#include "testkit/await.h"
#include "testkit/class_fixture.h"
#include "testkit/offscreen_application.h"
#include "testkit/running_app.h"
#include "testkit/screen_benchmarks.h"
#include "ui/framework/routes.h"
#include "ui/widgets/async_view.h"

#include <QLabel>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

using Clock = std::chrono::steady_clock;

struct Bench : LargeClassApp {
    std::int64_t examId = 0; // a points exam of the large class
};

Bench* bench = nullptr;

// The exam page shown now once its first rows are there, else null.
QWidget* shownExamPage()
{
    return shownPage<ExamPage>(*bench, "examView",
        [](ExamPage* page) { return page->findChild<EntryList*>(QStringLiteral("entryList"))->rows().size() > 1; });
}

QString pointsFor(int i)
{
    return i % 2 == 0 ? QStringLiteral("10") : QStringLiteral("15,5");
}

void keypressToRepaint(benchmark::State& state)
{
    bench->app->router().go(Routes::exam(bench->fixture.classId, bench->examId));
    QWidget* page = nullptr;
    waitUntil([&] { return (page = shownExamPage()) != nullptr; });
    if (!page) {
        state.SkipWithError("the exam screen did not open");
        return;
    }
    auto* list = page->findChild<EntryList*>(QStringLiteral("entryList"));
    int i = 0;
    for (auto _ : state) {
        EntryRow* row = list->rows().at(0);
        ResultInput* input = row->input();
        input->setFocus();
        input->setText(pointsFor(i++));
        QCoreApplication::processEvents();

        const auto start = Clock::now();
        QTest::keyClick(input, Qt::Key_Return);
        const bool arrived = waitUntil([&] { return row->savedText() == input->text(); }, 10000);
        // The update requests the change posted are painted now.
        QCoreApplication::processEvents();
        const auto stop = Clock::now();

        if (!arrived || !list->rows().at(1)->input()->hasFocus()) {
            state.SkipWithError("the written result did not arrive, or the focus did not move on");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}

void setPointsToGradebook(benchmark::State& state)
{
    bench->app->router().go(Routes::start());
    QCoreApplication::processEvents();
    auto* book = bench->app->state().data().gradebook(bench->fixture.classId);
    const auto studentId = bench->fixture.studentIds.first();
    const auto examId = bench->examId;
    int i = 0;
    for (auto _ : state) {
        const double points = i++ % 2 == 0 ? 10 : 15.5;
        const auto start = Clock::now();
        bench->app->services().examRepository->setPoints(examId, studentId, points);
        const bool arrived = waitUntil(
            [&] {
                const auto& value = book->value();
                const GradeEntry* entry
                    = value.hasData() && value.value() ? value.value()->entry(examId, studentId) : nullptr;
                return entry && entry->points == points;
            },
            10000);
        const auto stop = Clock::now();
        if (!arrived) {
            state.SkipWithError("no gradebook with the new points arrived");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return runScreenBenchmarks(argc, argv, []() -> std::unique_ptr<Bench> {
        auto data = std::make_unique<Bench>();
        // The first exam graded in points that every student takes part in.
        auto* book = data->app->state().data().gradebook(data->fixture.classId);
        waitUntil([&] { return book->value().hasData(); });
        for (const Exam& exam : book->value().value()->exams()) {
            if (exam.mode == GradingMode::points && book->value().value()->participants(exam).size() == 35) {
                data->examId = exam.id;
                break;
            }
        }
        if (data->examId == 0) {
            std::fprintf(stderr, "no points exam with 35 participants in the large class\n");
            return nullptr;
        }
        bench = data.get();
        const auto add = [](const char* name, auto body) {
            benchmark::RegisterBenchmark(name, body)->Unit(benchmark::kMillisecond)->UseManualTime();
        };
        add("Enter/KeypressToRepaint", keypressToRepaint);
        add("Enter/SetPointsToGradebook", setPointsToGradebook);
        registerOpening("Open", bench, Routes::exam(data->fixture.classId, data->examId), shownExamPage);
        return data;
    });
}
