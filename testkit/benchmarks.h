// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmark programs share: their main() and the benchmark bodies
// more than one of them runs on the large class. Only for programs that link
// Google Benchmark.

#include "testkit/large_class_database.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <type_traits>

namespace kladdora::testkit {

// The body of main(): the application object the database worker delivers
// to, Google Benchmark's arguments (an unknown one is an error, exit code
// 1), then `setUp()`, which builds the data and registers the benchmarks that
// need it, then the run. What `setUp()` returns lives until the run is over.
template <typename SetUp> int runBenchmarks(int argc, char** argv, SetUp setUp)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if constexpr (std::is_void_v<std::invoke_result_t<SetUp&>>) {
        setUp();
        benchmark::RunSpecifiedBenchmarks();
    } else {
        const auto data = setUp();
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}

// Captures the class's snapshot on the database worker, waiting for each
// capture with the event loop running.
inline void benchmarkCapture(benchmark::State& state, const LargeClassDatabase& store)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(store.capture());
    state.counters["rows"] = static_cast<double>(store.rows());
}

} // namespace kladdora::testkit
