// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/avatar_svg_cache.h"
#include "testkit/qstring_printer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace kladdora::avatars;

// Checks a least-recently-used cache of rendered SVG text, first on a private instance with a
// counting renderer, then through avatarSvg() and the process-wide cache behind it. The counter
// shows hits and misses, while contains() shows which seed was pushed out. The process-wide cache
// outlives a single test, so the tests that rely on its size clear it first.
TEST(AvatarSvgCache, KeepsTheMostRecentlyUsedSeeds)
{
    int renders = 0;
    AvatarSvgCache cache(500, [&](const QString& seed) {
        ++renders;
        return QStringLiteral("<svg>%1</svg>").arg(seed);
    });
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(cache.svg(QString::number(i)), QStringLiteral("<svg>%1</svg>").arg(i));
    EXPECT_EQ(renders, 500);
    EXPECT_EQ(cache.size(), 500);

    // Asking for a cached seed makes it the newest, without rendering.
    EXPECT_EQ(cache.svg(QStringLiteral("0")), QStringLiteral("<svg>0</svg>"));
    EXPECT_EQ(renders, 500);

    // The 501st seed pushes out the oldest one, now "1".
    cache.svg(QStringLiteral("500"));
    EXPECT_EQ(cache.size(), 500);
    EXPECT_TRUE(cache.contains(QStringLiteral("0")));
    EXPECT_FALSE(cache.contains(QStringLiteral("1")));
    cache.svg(QStringLiteral("1"));
    // "500" was render 501 and the return of "1" is render 502, which in turn pushes out "2", by
    // then the oldest.
    EXPECT_EQ(renders, 502);
    EXPECT_FALSE(cache.contains(QStringLiteral("2")));
}

TEST(AvatarSvgCache, ProcessWideCacheRendersAgainAfter501Seeds)
{
    AvatarSvgCache& cache = avatarSvgCache();
    cache.clear();
    const QString first = avatarSvg(QStringLiteral("cache-0"));
    // With cache-0 this makes 501 different seeds, one more than the cache holds.
    for (int i = 1; i <= 500; ++i)
        avatarSvg(QStringLiteral("cache-%1").arg(i));
    EXPECT_EQ(cache.size(), 500);
    EXPECT_FALSE(cache.contains(QStringLiteral("cache-0")));
    EXPECT_TRUE(cache.contains(QStringLiteral("cache-1")));
    // Rendered again, it is the same text.
    EXPECT_EQ(avatarSvg(QStringLiteral("cache-0")), first);
    EXPECT_TRUE(cache.contains(QStringLiteral("cache-0")));
    EXPECT_FALSE(cache.contains(QStringLiteral("cache-1")));
}

TEST(AvatarSvgCache, ManyThreadsAtOnce)
{
    avatarSvgCache().clear();
    // Eight threads ask for overlapping seeds; each seed always gets one text.
    constexpr int kThreads = 8;
    constexpr int kSeeds = 700;
    std::vector<QStringList> texts(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread appends to its own list, and the vector already has its full size, so the
        // threads share no list. t is captured by value because the loop goes on changing it.
        threads.emplace_back([t, &texts] {
            for (int i = 0; i < kSeeds; ++i)
                texts[t] << avatarSvg(QStringLiteral("thread-%1").arg((i * (t + 1)) % kSeeds));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Thread 0 asked in plain order, so its list is indexed by seed number. For t = 1 and i = 400
    // the seed is 800 % 700 = 100, compared with texts[0][100].
    for (int t = 1; t < kThreads; ++t) {
        for (int i = 0; i < kSeeds; ++i)
            EXPECT_EQ(texts[t][i], texts[0][(i * (t + 1)) % kSeeds]);
    }
    EXPECT_EQ(avatarSvgCache().size(), 500);
}

TEST(AvatarSvgCache, TooLongSeedIsAnError)
{
    EXPECT_ANY_THROW(avatarSvg(QString(1025, QLatin1Char('x'))));
    EXPECT_FALSE(avatarSvgCache().contains(QString(1025, QLatin1Char('x'))));
}
