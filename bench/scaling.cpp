// SPDX-License-Identifier: GPL-3.0-or-later
// How the program's costs grow with the data a teacher keeps over the years:
// 10, 50 and 150 classes, one in five of them deleted, 20 checkpoints per
// class (3,000 at 150). Measured at each size: the start to the first frame
// as a whole process (as bench/startup.cpp does), the program built in
// process until its sidebar shows every class, the deleted classes' screen
// and one class's checkpoint list to their first frames; at the largest size
// also the list of a class with 200 checkpoints. The first frame should not
// grow with the classes beyond the sidebar's entries, the lists at most in
// proportion to their rows.

#include "app/shell/nav_item.h"
#include "data/storage/app_paths.h"
#include "testkit/first_frame_process.h"
#include "testkit/school_years_database.h"
#include "testkit/screen_benchmarks.h"
#include "testkit/temp_dir.h"
#include "ui/framework/routes.h"

#include <QDir>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

constexpr int kSizes[] = {10, 50, 150};
constexpr int kBusyClassCheckpoints = 200;
constexpr int kStarts = 11;

// One size: its data written once, the environment for whole-process starts
// and the program running on a copy of the data.
struct Years {
    int classes = 0;
    SchoolYearsSize size;
    TempDir home;
    QString databaseFile;
    SchoolYears ids;
    QProcessEnvironment environment;
    std::unique_ptr<RunningApp> app;
};

std::unique_ptr<Years> makeYears(int classes)
{
    auto years = std::make_unique<Years>();
    years->classes = classes;
    years->size = SchoolYearsSize::scaled(classes);
    if (classes == kSizes[std::size(kSizes) - 1])
        years->size.busyClassCheckpoints = kBusyClassCheckpoints;
    const QString data = years->home.file(QStringLiteral("data"));
    years->databaseFile = AppPaths {QDir(data).filePath(QStringLiteral("net.vostrel/Kladdora"))}.databaseFile();
    years->ids = writeSchoolYears(years->databaseFile, years->size);
    QDir().mkpath(years->home.file(QStringLiteral("config")));
    years->environment = firstFrameEnvironment(data, years->home.file(QStringLiteral("config")));
    years->app = std::make_unique<RunningApp>(years->databaseFile);
    return years;
}

int classesShown(const RunningApp& app)
{
    return static_cast<int>(app.shell()->findChildren<NavItem*>(QStringLiteral("classItem")).size());
}

// The program built in process on a copy of the data until its sidebar lists
// every class that is not deleted and the window has painted it.
void sidebarWithAllClasses(benchmark::State& state, const Years* years)
{
    using Clock = std::chrono::steady_clock;
    const int expected = years->size.classes - years->size.deletedClasses + (years->ids.busyClassId != 0 ? 1 : 0);
    for (auto _ : state) {
        const auto start = Clock::now();
        RunningApp app(years->databaseFile);
        const bool shown = waitUntil([&] { return classesShown(app) == expected; });
        app.root->repaint();
        const auto stop = Clock::now();
        if (!shown) {
            state.SkipWithError("the sidebar did not list every class");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}

// The content of the AsyncView `viewName` on the current screen once it shows
// its data; else null.
QWidget* shownContent(const RunningApp& app, const char* viewName)
{
    QWidget* screen = app.page();
    auto* view = screen ? screen->findChild<AsyncView*>(QString::fromLatin1(viewName)) : nullptr;
    return view && view->state() == AsyncView::State::data ? view->content() : nullptr;
}

void registerOpening(const std::string& name, Years* years, const QString& location, const char* viewName)
{
    benchmark::RegisterBenchmark(name.c_str(),
        [=](benchmark::State& state) {
            RunningApp& app = *years->app;
            benchmarkOpening(
                state, app, location, [&app, viewName] { return shownContent(app, viewName); }, false);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

} // namespace
} // namespace kladdora

int main(int argc, char** argv)
{
    using namespace kladdora;
    return runScreenBenchmarks(argc, argv, [] {
        auto all = std::make_unique<std::vector<std::unique_ptr<Years>>>();
        const QString program = QStringLiteral(KLADDORA_PROGRAM);
        for (const int classes : kSizes) {
            all->push_back(makeYears(classes));
            Years* years = all->back().get();
            const std::string suffix = "/classes:" + std::to_string(classes);
            double ignored = 0;
            if (const std::string error = startToFirstFrame(program, years->environment, ignored); !error.empty()) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return decltype(all) {};
            }
            benchmark::RegisterBenchmark(("StartToFirstFrame" + suffix).c_str(),
                [program, years](
                    benchmark::State& state) { benchmarkStartToFirstFrame(state, program, years->environment); })
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(kStarts)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("SidebarWithAllClasses" + suffix).c_str(),
                [years](benchmark::State& state) { sidebarWithAllClasses(state, years); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            registerOpening(
                "DeletedClassesToFirstFrame" + suffix, years, Routes::deletedClasses(), "deletedClassesView");
            registerOpening("CheckpointListToFirstFrame" + suffix, years, Routes::checkpoints(years->ids.firstClassId),
                "checkpointView");
            if (years->ids.busyClassId != 0) {
                registerOpening("CheckpointListToFirstFrame/checkpoints:" + std::to_string(kBusyClassCheckpoints),
                    years, Routes::checkpoints(years->ids.busyClassId), "checkpointView");
            }
        }
        return all;
    });
}
