// SPDX-License-Identifier: GPL-3.0-or-later
// The subjects tab and the subject screen on the large class (12 subjects
// with 3 tracks each, 12 exams per track, 35 students), real widgets
// offscreen:
//
//   Open/SubjectsTabToFirstFrame  the "Fächer" tab chosen on a freshly opened
//                                 class screen, until the cards of its first
//                                 frame are there and the window has painted
//                                 them (the others follow that frame);
//   Open/SubjectScreenToFirstFrame a subject opened from the start page, until
//                                 its 36 exam rows are there and painted;
//   Move/SubjectUpToRepaint       "Nach oben" of the second card clicked,
//                                 until the moved card is shown first and
//                                 painted (write, new list, cards moved in
//                                 place).
//
// Each iteration is timed by hand around exactly that span (wall clock).

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/classes/class_screen.h"
#include "features/subjects/subject_screen.h"
#include "features/subjects/subjects_tab.h"
#include "testkit/await.h"
#include "testkit/class_fixture.h"
#include "testkit/find_child.h"
#include "testkit/offscreen_application.h"
#include "testkit/running_app.h"
#include "ui/framework/routes.h"
#include "ui/widgets/async_view.h"

#include <QFrame>
#include <QPushButton>
#include <QTabBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

using Clock = std::chrono::steady_clock;

struct Bench {
    std::optional<testkit::RunningApp> app;
    ClassFixture fixture;
};

Bench* bench = nullptr;

QList<QFrame*> cardsOf(const QWidget* page)
{
    return page ? testkit::shownTopToBottom<QFrame>(page, QStringLiteral("subjectCard")) : QList<QFrame*> {};
}

// The class screen freshly opened from the start page, on its first tab.
QTabBar* freshClassScreen()
{
    bench->app->router().go(Routes::start());
    QCoreApplication::processEvents();
    bench->app->router().go(Routes::schoolClass(bench->fixture.classId));
    QTabBar* bar = nullptr;
    waitUntil([&] {
        bar = bench->app->page() ? bench->app->page()->findChild<QTabBar*>(QStringLiteral("classTabs")) : nullptr;
        return bar != nullptr;
    });
    settle(0);
    return bar;
}

void subjectsTabToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        QTabBar* bar = freshClassScreen();
        if (!bar) {
            state.SkipWithError("the class screen did not open");
            break;
        }
        const auto start = Clock::now();
        bar->setCurrentIndex(1);
        const bool shown = waitUntil([&] { return !cardsOf(bench->app->page()).isEmpty(); }, 10000);
        if (shown)
            bench->app->page()->window()->repaint();
        const auto stop = Clock::now();
        if (!shown) {
            state.SkipWithError("the subject cards did not appear");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}

void subjectScreenToFirstFrame(benchmark::State& state)
{
    const QString target = Routes::subject(bench->fixture.classId, bench->fixture.subjectIds.first());
    for (auto _ : state) {
        bench->app->router().go(Routes::start());
        settle(0);
        const auto start = Clock::now();
        bench->app->router().go(target);
        const bool shown = waitUntil(
            [&] {
                QWidget* page = bench->app->page();
                return page && testkit::shownTopToBottom<QPushButton>(page, QStringLiteral("examRow")).size() == 3 * 12;
            },
            10000);
        if (shown)
            bench->app->page()->window()->repaint();
        const auto stop = Clock::now();
        if (!shown) {
            state.SkipWithError("the exam rows did not appear");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}

void subjectUpToRepaint(benchmark::State& state)
{
    QTabBar* bar = freshClassScreen();
    if (!bar) {
        state.SkipWithError("the class screen did not open");
        return;
    }
    bar->setCurrentIndex(1);
    waitUntil([&] { return cardsOf(bench->app->page()).size() == bench->fixture.subjectIds.size(); });
    for (auto _ : state) {
        const QList<QFrame*> before = cardsOf(bench->app->page());
        QFrame* second = before.at(1);
        auto* up = second->findChild<QPushButton*>(QStringLiteral("subjectUpButton"));
        const auto start = Clock::now();
        up->click();
        const bool moved = waitUntil([&] { return cardsOf(bench->app->page()).first() == second; }, 10000);
        if (moved)
            bench->app->page()->window()->repaint();
        const auto stop = Clock::now();
        if (!moved) {
            state.SkipWithError("the card did not move");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const auto application = makeOffscreenApplication(argc, argv, QStringLiteral("KladdoraBenchmarks"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    auto data = std::make_unique<Bench>();
    data->app.emplace(
        [&](Services& services) { data->fixture = ClassFixtureBuilder(services).build(ClassFixtureSize::large()); });
    bench = data.get();

    const auto add = [](const char* name, auto body) {
        benchmark::RegisterBenchmark(name, body)->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    add("Open/SubjectsTabToFirstFrame", subjectsTabToFirstFrame);
    add("Open/SubjectScreenToFirstFrame", subjectScreenToFirstFrame);
    add("Move/SubjectUpToRepaint", subjectUpToRepaint);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench = nullptr;
    return 0;
}
