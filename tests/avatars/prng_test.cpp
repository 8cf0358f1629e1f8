// SPDX-License-Identifier: GPL-3.0-or-later
// Expected numbers come from an independent implementation of FNV-1a and
// Mulberry32 written for these tests, not from this code.
#include "avatars/prng.h"
#include "avatars/text_forms.h"
#include "testkit/qstring_printer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kladdora::avatars;

TEST(Fnv1a, HashesUtf16CodeUnits)
{
    EXPECT_EQ(fnv1a(u""), 2166136261u);
    EXPECT_EQ(fnv1a(u"a:b"), 146638144u);
    // ä is one unit above 127, € one above 255, the emoji a surrogate pair.
    EXPECT_EQ(fnv1a(QStringLiteral("ä€😀")), 922931504u);
    // Hashing in parts is the same as hashing the joined text.
    EXPECT_EQ(fnv1a({u"a", u":", u"b"}), 146638144u);
}

TEST(Mulberry32, FollowsThePublishedSteps)
{
    Mulberry32 zero(0);
    EXPECT_EQ(zero.nextUint32(), 1144304738u);
    EXPECT_EQ(zero.nextUint32(), 1416247u);
    EXPECT_EQ(zero.nextUint32(), 958946056u);
    EXPECT_EQ(Mulberry32(1).nextUint32(), 2693262067u);
    EXPECT_DOUBLE_EQ(Mulberry32(0).next(), 1144304738.0 / 4294967296.0);
}

TEST(Prng, GetValueDependsOnlyOnSeedAndKey)
{
    const struct {
        const char* seed;
        QString key;
        double expected;
    } cases[] = {
        {"a", QStringLiteral("b"), 0.2620231232140213},
        {"", QString(), 0.11747888941317797},
        {"seed-0", QStringLiteral("backgroundColor"), 0.16652516787871718},
        {"Anna", QStringLiteral("plantVariant"), 0.5982858818024397},
        {"x", QStringLiteral("ü😀"), 0.03426703601144254},
    };
    for (const auto& c : cases) {
        Prng prng {QString::fromUtf8(c.seed)};
        EXPECT_EQ(prng.getValue(c.key), c.expected) << c.seed;
    }

    // Other draws in between change nothing.
    Prng prng(QStringLiteral("a"));
    prng.getValue(u"zzz");
    prng.shuffle(u"k", {QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(prng.getValue(u"b"), 0.2620231232140213);
}

TEST(Prng, PickSortsByTextFormBeforeIndexing)
{
    // 1000, 400, 700 is the code-unit order of the number texts; the drawn
    // values are 0.868 (a), 0.346 (b) and 0.087 (c).
    const std::vector<double> weights {400, 700, 1000};
    EXPECT_EQ(Prng(QStringLiteral("a")).pick(u"fontWeight", weights), 700);
    EXPECT_EQ(Prng(QStringLiteral("b")).pick(u"fontWeight", weights), 400);
    EXPECT_EQ(Prng(QStringLiteral("c")).pick(u"fontWeight", weights), 1000);

    // Upper case before lower case: "Z" (0x5A) sorts before "a" (0x61).
    const QStringList letters {QStringLiteral("a"), QStringLiteral("Z")};
    EXPECT_EQ(Prng(QStringLiteral("c")).pick(u"fontWeight", letters), QStringLiteral("Z"));
    EXPECT_EQ(Prng(QStringLiteral("a")).pick(u"fontWeight", letters), QStringLiteral("a"));
}

TEST(Prng, PickEdgeCases)
{
    Prng prng(QStringLiteral("any"));
    EXPECT_EQ(prng.pick(u"k", QStringList {}), std::nullopt);
    EXPECT_EQ(prng.pick(u"k", std::vector<double> {}), std::nullopt);
    EXPECT_EQ(prng.pick(u"k", QStringList {QStringLiteral("only")}), QStringLiteral("only"));
    // The same colour twice is one candidate.
    EXPECT_EQ(prng.pick(u"k", QStringList {QStringLiteral("#abc"), QStringLiteral("#abc")}), QStringLiteral("#abc"));
    // 1 and 1.0 have the same text form.
    EXPECT_EQ(prng.pick(u"k", std::vector<double> {1, 1.0}), 1.0);
}

TEST(Prng, WeightedPick)
{
    // Sorted names: fast, fastest, none. Only none has weight.
    const std::vector<std::pair<QString, double>> animation {
        {QStringLiteral("none"), 1}, {QStringLiteral("fastest"), 0}, {QStringLiteral("fast"), 0}};
    for (const char* seed : {"a", "b", "c", "d", "e", "f", "g"})
        EXPECT_EQ(Prng(QString::fromLatin1(seed)).weightedPick(u"animationVariant", animation), QStringLiteral("none"));

    // All zero: pick over the sorted names (a, b, c) with 0.373, 0.628,
    // 0.755 and 0.141.
    const std::vector<std::pair<QString, double>> zero {
        {QStringLiteral("b"), 0}, {QStringLiteral("a"), 0}, {QStringLiteral("c"), 0}};
    EXPECT_EQ(Prng(QStringLiteral("a")).weightedPick(u"k", zero), QStringLiteral("b"));
    EXPECT_EQ(Prng(QStringLiteral("b")).weightedPick(u"k", zero), QStringLiteral("b"));
    EXPECT_EQ(Prng(QStringLiteral("c")).weightedPick(u"k", zero), QStringLiteral("c"));
    EXPECT_EQ(Prng(QStringLiteral("d")).weightedPick(u"k", zero), QStringLiteral("a"));

    // Sorted dots 2, round 1, wink 3 (sum 6): 0.408 × 6 = 2.45 → round,
    // 0.956 × 6 = 5.73 → wink.
    const std::vector<std::pair<QString, double>> eyes {
        {QStringLiteral("round"), 1}, {QStringLiteral("dots"), 2}, {QStringLiteral("wink"), 3}};
    EXPECT_EQ(Prng(QStringLiteral("e")).weightedPick(u"eyesVariant", eyes), QStringLiteral("round"));
    EXPECT_EQ(Prng(QStringLiteral("a")).weightedPick(u"eyesVariant", eyes), QStringLiteral("wink"));

    EXPECT_EQ(Prng().weightedPick(u"k", {}), std::nullopt);
    // A single entry wins even with weight 0.
    EXPECT_EQ(Prng().weightedPick(u"k", {{QStringLiteral("x"), 0}}), QStringLiteral("x"));
}

TEST(Prng, FloatIntegerAndBoolean)
{
    // min 0, max 10, step 3: 0, 3, 6 or 9 (floor(v × 4) × 3).
    const Range stepped {0, 10, 3};
    EXPECT_EQ(Prng(QStringLiteral("a")).floatValue(u"r", stepped), 0);
    EXPECT_EQ(Prng(QStringLiteral("b")).floatValue(u"r", stepped), 6);
    EXPECT_EQ(Prng(QStringLiteral("g")).floatValue(u"r", stepped), 3);
    for (int i = 0; i < 200; ++i) {
        const double v = Prng(QString::number(i)).floatValue(u"r", stepped);
        EXPECT_TRUE(v == 0 || v == 3 || v == 6 || v == 9) << v;
    }

    // min 5, max 1 is 1..5, rounded to four decimals: 1 + 0.12418 × 4.
    EXPECT_EQ(Prng(QStringLiteral("a")).floatValue(u"r", Range {5, 1, std::nullopt}), 1.4967);
    EXPECT_EQ(Prng(QStringLiteral("b")).floatValue(u"r", Range {5, 1, std::nullopt}), 3.5358);
    EXPECT_EQ(Prng(QStringLiteral("a")).floatValue(u"r", Range {1, 5, std::nullopt}), 1.4967);

    EXPECT_EQ(Prng(QStringLiteral("a")).integer(u"r", Range {2, 5, std::nullopt}), 2);
    EXPECT_EQ(Prng(QStringLiteral("b")).integer(u"r", Range {5, 2, std::nullopt}), 4);

    // getValue("a", "b") is 0.26202…: true exactly below the likelihood.
    Prng prng(QStringLiteral("a"));
    EXPECT_FALSE(prng.boolean(u"b", 26.2));
    EXPECT_TRUE(prng.boolean(u"b", 26.21));
    for (int i = 0; i < 100; ++i) {
        Prng other(QString::number(i));
        EXPECT_TRUE(other.boolean(u"p", 100));
        EXPECT_FALSE(other.boolean(u"p", 0));
    }
}

TEST(Prng, RoundHalfUpGoesTowardPositiveInfinity)
{
    EXPECT_EQ(roundHalfUp(2.5), 3);
    EXPECT_EQ(roundHalfUp(-2.5), -2);
    EXPECT_EQ(roundHalfUp(0.49999999999999994), 0);
    EXPECT_EQ(roundHalfUp(-0.6), -1);
}

TEST(Prng, Shuffle)
{
    Prng a(QStringLiteral("a"));
    Prng b(QStringLiteral("b"));
    // #b, #a, #a becomes #a, #b and is then shuffled.
    const QStringList dupes {QStringLiteral("#b"), QStringLiteral("#a"), QStringLiteral("#a")};
    EXPECT_EQ(a.shuffle(u"backgroundColor", dupes), (QStringList {QStringLiteral("#b"), QStringLiteral("#a")}));
    EXPECT_EQ(b.shuffle(u"backgroundColor", dupes), (QStringList {QStringLiteral("#a"), QStringLiteral("#b")}));

    const QStringList five {
        QStringLiteral("e"), QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")};
    EXPECT_EQ(a.shuffle(u"k", five),
        (QStringList {
            QStringLiteral("e"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("b")}));
    EXPECT_EQ(b.shuffle(u"k", five),
        (QStringList {
            QStringLiteral("e"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));

    // Fewer than two items: unchanged, duplicates and all.
    EXPECT_EQ(a.shuffle(u"k", {QStringLiteral("z")}), QStringList {QStringLiteral("z")});
    EXPECT_EQ(a.shuffle(u"k", {}), QStringList {});
}

TEST(TextForms, EcmaNumberText)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {400, "400"},
        {-400, "-400"},
        {0.1 + 0.2, "0.30000000000000004"},
        {100.0 / 3, "33.333333333333336"},
        {1e21, "1e+21"},
        {123e-20, "1.23e-18"},
        {5e-7, "5e-7"},
        {0.000001, "0.000001"},
        {9007199254740992.0, "9007199254740992"},
        {1.5e300, "1.5e+300"},
        {123456789012345680000.0, "123456789012345680000"},
        {0.5, "0.5"},
        {-1e-7, "-1e-7"},
        {NAN, "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ecmaNumberText(value), QString::fromLatin1(text)) << text;
}

TEST(TextForms, CodeUnitOrder)
{
    EXPECT_LT(compareCodeUnits(u"1000", u"400"), 0);
    EXPECT_LT(compareCodeUnits(u"Z", u"a"), 0);
    EXPECT_LT(compareCodeUnits(u"ab", u"abc"), 0);
    EXPECT_EQ(compareCodeUnits(u"abc", u"abc"), 0);
    // U+FF5E is one unit above the surrogates of U+1F600: by code units the
    // emoji sorts first, by code points it would sort last.
    EXPECT_LT(compareCodeUnits(QStringLiteral("😀"), QStringLiteral("～")), 0);
    EXPECT_GT(compareCodeUnits(u"b", u"a"), 0);
}
