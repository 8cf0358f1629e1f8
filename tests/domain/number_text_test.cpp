// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/number_text.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kladdora {
namespace {

// --- formatWeight / formatPoints: shortest round-trip text -----------------

struct ShortestCase {
    double value;
    // Uses a decimal comma and serves as the expected text for weights and points alike.
    const char* text;
};

class FormatWeightTest : public testing::TestWithParam<ShortestCase> { };

TEST_P(FormatWeightTest, WritesShortestTextWithComma)
{
    const ShortestCase& c = GetParam();
    // Both formatters must agree on each row, so a change to one of them alone fails here.
    EXPECT_EQ(formatWeight(c.value), QString::fromUtf8(c.text));
    EXPECT_EQ(formatPoints(c.value), QString::fromUtf8(c.text));
}

// Shortest means the fewest digits that still identify the double: 0.1 needs one decimal, whereas
// 0.1 + 0.2 needs seventeen. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(Cases, FormatWeightTest,
    testing::Values(ShortestCase {1.0, "1"}, ShortestCase {2.0, "2"}, ShortestCase {20.0, "20"},
        ShortestCase {0.0, "0"}, ShortestCase {-0.0, "0"}, ShortestCase {0.5, "0,5"}, ShortestCase {1.5, "1,5"},
        ShortestCase {0.25, "0,25"}, ShortestCase {12.5, "12,5"}, ShortestCase {0.1, "0,1"},
        ShortestCase {0.33, "0,33"}, ShortestCase {0.1 + 0.2, "0,30000000000000004"}, // not the same double as 0.3
        ShortestCase {2.0 / 3.0, "0,6666666666666666"}, ShortestCase {-1.5, "-1,5"},
        // No exponent notation, large or small.
        ShortestCase {1e6, "1000000"}, ShortestCase {123456789.0, "123456789"},
        ShortestCase {1e21, "1000000000000000000000"}, ShortestCase {0.0001, "0,0001"},
        ShortestCase {1e-7, "0,0000001"}, ShortestCase {1.25e-5, "0,0000125"}));

TEST(FormatWeight, EveryTextReadsBackToTheSameDouble)
{
    // The extremes matter because exponents are ruled out: the largest double takes 309 digits
    // before the comma, and the smallest positive one has its first nonzero digit at decimal place
    // 324.
    for (const double x : {0.1, 0.7, 1.1, 12.5, 1.0 / 3.0, 2.0 / 3.0, 0.1 + 0.2, 1e-7, 1e15 + 0.5,
             std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()}) {
        const QString text = formatWeight(x);
        EXPECT_FALSE(text.contains(QLatin1Char('e'))) << text.toStdString();
        // Compared for equality without tolerance, since a single differing bit would mean the
        // text had lost information.
        EXPECT_EQ(readDecimal(text), x) << text.toStdString();
    }
}

// --- parseWeight ------------------------------------------------------------

struct ParseCase {
    const char16_t* text;
    // Empty where the text must be refused.
    std::optional<double> expected;
};

class ParseWeightTest : public testing::TestWithParam<ParseCase> { };

TEST_P(ParseWeightTest, AcceptsPositiveFiniteNumbers)
{
    EXPECT_EQ(parseWeight(QString::fromUtf16(GetParam().text)), GetParam().expected)
        << QString::fromUtf16(GetParam().text).toStdString();
}

// Comma and point both serve as decimal separator, but only one may occur. Outer blanks, a single
// leading plus and an exponent are accepted, so "1e2" gives 100. Zero is refused even with a sign,
// and "1e400" because it exceeds the range of a double.
INSTANTIATE_TEST_SUITE_P(Cases, ParseWeightTest,
    testing::Values(ParseCase {u"1,5", 1.5}, ParseCase {u" 2 ", 2.0}, ParseCase {u"0,75", 0.75},
        ParseCase {u"1.5", 1.5}, ParseCase {u"+2", 2.0}, ParseCase {u",5", 0.5}, ParseCase {u"0,1", 0.1},
        ParseCase {u"1e2", 100.0}, ParseCase {u"0", std::nullopt}, ParseCase {u"-0", std::nullopt},
        ParseCase {u"-1", std::nullopt}, ParseCase {u"abc", std::nullopt}, ParseCase {u"", std::nullopt},
        ParseCase {u"1,5,0", std::nullopt}, ParseCase {u"1 5", std::nullopt}, ParseCase {u"+-2", std::nullopt},
        ParseCase {u"1e400", std::nullopt}, ParseCase {u"Infinity", std::nullopt}));

// --- formatAverage -------------------------------------------------------------

struct AverageCase {
    // Without a value the result is an en dash, whatever the number of decimals.
    std::optional<double> average;
    // A negative count behaves like 0: 2.5 with -1 gives "3", the same as with 0.
    int decimals;
    const char16_t* text;
};

class FormatAverageTest : public testing::TestWithParam<AverageCase> { };

TEST_P(FormatAverageTest, RoundsToFixedDecimals)
{
    const AverageCase& c = GetParam();
    // The -1 appears only in the failure message, in place of a missing average.
    EXPECT_EQ(formatAverage(c.average, c.decimals), QString::fromUtf16(c.text))
        << (c.average ? *c.average : -1) << " / " << c.decimals;
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatAverageTest,
    testing::Values(AverageCase {std::nullopt, 1, u"\u2013"}, AverageCase {std::nullopt, 2, u"\u2013"},
        AverageCase {2.345, 1, u"2,3"}, AverageCase {1.25, 1, u"1,3"}, // an exact tie goes to the larger number
        AverageCase {2.25, 1, u"2,3"}, AverageCase {2.0, 2, u"2,00"}, AverageCase {3.0, 2, u"3,00"},
        AverageCase {3.0, 1, u"3,0"},
        // The exact value of the double decides: 2.345 is 2.34500000000000019…,
        // 1.15 is 1.14999999999999991…, 9.95 is 9.94999999999999928….
        AverageCase {2.345, 2, u"2,35"}, AverageCase {1.15, 1, u"1,1"}, AverageCase {9.95, 1, u"9,9"},
        AverageCase {9.96, 1, u"10,0"}, AverageCase {0.96, 1, u"1,0"}, AverageCase {0.67, 1, u"0,7"},
        AverageCase {1.0 / 3.0, 2, u"0,33"}, AverageCase {(0.67 + 2.0 + 3.33) / 3, 2, u"2,00"},
        AverageCase {(1.67 + 2.0 + 3.33) / 3, 2, u"2,33"}, AverageCase {2.5, 0, u"3"}, AverageCase {2.4, 0, u"2"},
        AverageCase {2.5, -1, u"3"}, AverageCase {-1.25, 1, u"-1,2"}, AverageCase {-0.04, 1, u"0,0"},
        AverageCase {1e20, 1, u"100000000000000000000,0"},
        AverageCase {std::numeric_limits<double>::denorm_min(), 2, u"0,00"}));

// --- formatShare -------------------------------------------------------------

struct ShareCase {
    // A fraction of one; 0.25 stands for 25 percent.
    double share;
    const char16_t* text;
};

class FormatShareTest : public testing::TestWithParam<ShareCase> { };

// The tie rule differs from that of averages, so the two cannot share one rounding step: -0.125 is
// -12.5 percent and becomes -13, where the rule for averages would give -12.
TEST_P(FormatShareTest, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(formatShare(GetParam().share), QString::fromUtf16(GetParam().text)) << GetParam().share;
}

// 0.125 is exact in binary, which makes it a true tie. -0.001 rounds to zero and must appear
// without a minus sign.
INSTANTIATE_TEST_SUITE_P(Cases, FormatShareTest,
    testing::Values(ShareCase {0.25, u"25 %"}, ShareCase {1.0 / 3.0, u"33 %"}, ShareCase {2.0 / 3.0, u"67 %"},
        ShareCase {0.125, u"13 %"}, ShareCase {0.0, u"0 %"}, ShareCase {1.0, u"100 %"}, ShareCase {0.004, u"0 %"},
        ShareCase {-0.125, u"-13 %"}, ShareCase {-0.001, u"0 %"}));

} // namespace
} // namespace kladdora
