// SPDX-License-Identifier: GPL-3.0-or-later
// Generating and drawing student avatars.
#include "avatars/avatar.h"
#include "avatars/avatar_images.h"
#include "avatars/avatar_svg_cache.h"
#include "avatars/style.h"
#include "avatars/svg_rasterizer.h"

#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace kladdora::avatars;

namespace {

// avatarSvg for seeds never asked for before: a full resolution and
// rendering each time (the cache only adds its bookkeeping).
void BM_AvatarSvgNewSeed(benchmark::State& state)
{
    avatarSvgCache().clear();
    std::int64_t counter = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(avatarSvg(QStringLiteral("bench-%1").arg(counter++)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AvatarSvgNewSeed);

// avatarSvg for a seed in the cache: what lists of students pay.
void BM_AvatarSvgCachedSeed(benchmark::State& state)
{
    avatarSvg(QStringLiteral("bench-cached"));
    for (auto _ : state)
        benchmark::DoNotOptimize(avatarSvg(QStringLiteral("bench-cached")));
}
BENCHMARK(BM_AvatarSvgCachedSeed);

// Parsing and validating the built-in style (done once per process).
void BM_ParseBuiltInStyle(benchmark::State& state)
{
    QFile file(QStringLiteral(":/avatars/styles/sprouts.json"));
    file.open(QIODevice::ReadOnly);
    const QByteArray text = file.readAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(Style::parse(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseBuiltInStyle);

// librsvg drawing one avatar into a 36-pixel image (the student list size).
void BM_RasterizeAvatar36(benchmark::State& state)
{
    const QByteArray svg = avatarSvg(QStringLiteral("k3x9q0m2abcd")).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(svg_rasterizer::render(svg, QSize(36, 36)));
}
BENCHMARK(BM_RasterizeAvatar36);

// The student avatar image from its pixel cache.
void BM_StudentAvatarImageCached(benchmark::State& state)
{
    studentAvatarImage(QStringLiteral("k3x9q0m2abcd"), 36);
    for (auto _ : state)
        benchmark::DoNotOptimize(studentAvatarImage(QStringLiteral("k3x9q0m2abcd"), 36));
}
BENCHMARK(BM_StudentAvatarImageCached);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
