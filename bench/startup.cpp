// SPDX-License-Identifier: GPL-3.0-or-later
// Start to the first painted frame, as whole processes: the program on a data
// directory holding 30 classes against a bare Qt program that shows one main
// window with a label. Both run on the offscreen platform (or the one
// QT_QPA_PLATFORM names) and end themselves right after their first frame
// (KLADDORA_EXIT_AFTER_FIRST_FRAME, see host/first_frame_hook.h); the time
// runs from starting the process to its "first frame" line. 21 starts each,
// after one untimed start that warms the disk cache; compare the medians.

#include "data/providers/services.h"
#include "data/storage/app_paths.h"
#include "testkit/benchmarks.h"
#include "testkit/class_fixture.h"
#include "testkit/database_files.h"
#include "testkit/first_frame_process.h"
#include "testkit/temp_dir.h"

#include <QDir>
#include <QProcessEnvironment>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

constexpr int kClasses = 30;
constexpr int kStarts = 21;

// The program's home: the data (at the place the program looks for it under
// XDG_DATA_HOME) and an empty configuration directory.
struct Home {
    TempDir dir;
    QProcessEnvironment environment;
};

std::unique_ptr<Home> makeHome()
{
    auto home = std::make_unique<Home>();
    const QString data = home->dir.file(QStringLiteral("data"));
    const AppPaths paths {QDir(data).filePath(QStringLiteral("net.vostrel/Kladdora"))};
    makePlainDatabase(paths.databaseFile(), [](Services& services) {
        const ClassFixtureBuilder builder(services);
        for (int i = 0; i < kClasses; ++i) {
            ClassFixtureSize size;
            size.name = QStringLiteral("%1%2").arg(5 + i % 6).arg(QChar(u'a' + i / 6));
            size.startYear = 2020 + i % 6;
            size.seed = static_cast<std::uint32_t>(i + 1);
            builder.build(size);
        }
    });
    QDir().mkpath(home->dir.file(QStringLiteral("config")));
    home->environment = firstFrameEnvironment(data, home->dir.file(QStringLiteral("config")));
    return home;
}

} // namespace
} // namespace kladdora

int main(int argc, char** argv)
{
    using namespace kladdora;
    return runBenchmarks(argc, argv, [] {
        std::shared_ptr<Home> home = makeHome();
        const QString program = QStringLiteral(KLADDORA_PROGRAM);
        const QString bare = QStringLiteral(KLADDORA_BARE_PROGRAM);
        double ignored = 0;
        for (const QString& p : {program, bare})
            if (const std::string error = startToFirstFrame(p, home->environment, ignored); !error.empty())
                throw std::runtime_error(error);
        const std::pair<const char*, QString> programs[] = {
            {"StartToFirstFrame/kladdora", program},
            {"StartToFirstFrame/bare_qt", bare},
        };
        for (const auto& [name, path] : programs)
            benchmark::RegisterBenchmark(name,
                [path = path, home](
                    benchmark::State& state) { benchmarkStartToFirstFrame(state, path, home->environment); })
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(kStarts)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
        return home;
    });
}
