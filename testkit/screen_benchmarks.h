#pragma once

// What the benchmarks of whole screens share: the real program on the large
// class, offscreen, and the yardstick of opening a screen to its first
// painted frame. Only for programs that link Google Benchmark.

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

namespace kladdora {

// The program running on a data directory with the large class.
struct LargeClassApp {
    LargeClassApp()
    {
        app.emplace(
            [this](Services& services) { fixture = ClassFixtureBuilder(services).build(ClassFixtureSize::large()); });
    }

    std::optional<testing::RunningApp> app;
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
inline void benchmarkOpening(benchmark::State& state, LargeClassApp& large, const QString& location,
    const std::function<QWidget*()>& ready, bool coldAvatars)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        large.app->router().go(QStringLiteral("/"));
        QCoreApplication::processEvents();
        if (coldAvatars) {
            avatars::clearStudentAvatarImages();
            avatars::avatarSvgCache().clear();
        }

        const auto start = Clock::now();
        large.app->router().go(location);
        QWidget* shown = nullptr;
        waitUntil([&] { return (shown = ready()) != nullptr; });
        if (shown)
            shown->window()->repaint();
        const auto stop = Clock::now();
        if (!shown) {
            state.SkipWithError("the screen did not open");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}

} // namespace kladdora
