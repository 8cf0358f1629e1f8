// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks of whole screens share: the real program on the large
// class, offscreen, and the yardstick of opening a screen to its first
// painted frame. Only for programs that link Google Benchmark.
//
// On a loaded machine wall-clock times scatter; the instructions of the timed
// part do not. Under `valgrind --tool=callgrind --collect-atstart=no` only
// the timed part of each opening is collected.

#include "avatars/avatar_images.h"
#include "avatars/avatar_svg_cache.h"
#include "testkit/await.h"
#include "testkit/class_fixture.h"
#include "testkit/offscreen_application.h"
#include "testkit/running_app.h"
#include "ui/widgets/async_view.h"

#include <QString>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KLADDORA_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define KLADDORA_TOGGLE_COLLECT()
#endif

namespace kladdora::testkit {

// The program running on a data directory with the large class.
struct LargeClassApp {
    LargeClassApp()
    {
        app.emplace(
            [this](Services& services) { fixture = ClassFixtureBuilder(services).build(ClassFixtureSize::large()); });
    }

    std::optional<RunningApp> app;
    ClassFixture fixture;
};

// The page the screen at the current location shows in its AsyncView named
// `viewName`, when it is a `Page` and `ready` says it is complete; else null.
template <typename Page>
Page* shownPage(LargeClassApp& large, const char* viewName, const std::function<bool(Page*)>& ready = {})
{
    QWidget* screen = large.app->page();
    auto* view = screen ? screen->findChild<AsyncView*>(QString::fromLatin1(viewName)) : nullptr;
    auto* page = view ? qobject_cast<Page*>(view->content()) : nullptr;
    return page && (!ready || ready(page)) ? page : nullptr;
}

// Each iteration starts on the start page (with the avatar caches emptied
// when `coldAvatars`), goes to `location` and is timed until `ready`
// answers a widget (its screen with the content of the first frame) and the
// window has painted it.
inline void benchmarkOpening(benchmark::State& state, RunningApp& app, const QString& location,
    const std::function<QWidget*()>& ready, bool coldAvatars)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        app.router().go(QStringLiteral("/"));
        QCoreApplication::processEvents();
        // Pages left are deleted later; without an event loop running, only
        // this deletes them (else they pile up, still watching their data).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (coldAvatars) {
            avatars::clearStudentAvatarImages();
            avatars::avatarSvgCache().clear();
        }

        KLADDORA_TOGGLE_COLLECT();
        const auto start = Clock::now();
        app.router().go(location);
        QWidget* shown = nullptr;
        waitUntil([&] { return (shown = ready()) != nullptr; });
        if (shown)
            shown->window()->repaint();
        const auto stop = Clock::now();
        KLADDORA_TOGGLE_COLLECT();
        if (!shown) {
            state.SkipWithError("the screen did not open");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}

inline void benchmarkOpening(benchmark::State& state, LargeClassApp& large, const QString& location,
    const std::function<QWidget*()>& ready, bool coldAvatars)
{
    benchmarkOpening(state, *large.app, location, ready, coldAvatars);
}

// Registers `name` + "/ColdAvatarsToFirstFrame" and + "/WarmAvatarsToFirstFrame":
// benchmarkOpening of `location` with emptied and with filled avatar caches.
inline void registerOpening(
    const std::string& name, LargeClassApp* large, const QString& location, std::function<QWidget*()> ready)
{
    for (const bool cold : {true, false}) {
        benchmark::RegisterBenchmark((name + (cold ? "/ColdAvatarsToFirstFrame" : "/WarmAvatarsToFirstFrame")).c_str(),
            [=](benchmark::State& state) { benchmarkOpening(state, *large, location, ready, cold); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
}

// The body of main() for screen benchmarks: the offscreen application,
// Google Benchmark's arguments (an unknown one is an error, exit code 1),
// then `setUp()`, which starts the program and registers the benchmarks,
// then the run. What `setUp()` returns lives until the run is over; null
// means it failed (exit code 1).
template <typename SetUp> int runScreenBenchmarks(int argc, char** argv, SetUp setUp)
{
    const auto application = makeOffscreenApplication(argc, argv, QStringLiteral("KladdoraBenchmarks"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const auto data = setUp();
    if (!data)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kladdora::testkit
