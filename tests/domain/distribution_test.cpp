// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/distribution.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace kladdora {
namespace {

// Shared by the minPoints, gradeFor and withMinPoints tests below, so changing the total or the
// bounds changes the numbers expected there.
const Distribution standard20 {20, standardBounds};

// --- isHalfStep ---------------------------------------------------------------

TEST(IsHalfStep, WholeAndHalfNumbers)
{
    // Computed values may miss a half step slightly. An error of 1e-10 is accepted in either
    // direction, while 1e-8 in the next list is not. NaN and infinity are no half steps.
    for (const double x : {0.0, 3.0, 3.5, 0.5, 100.0, -2.5, 3.0 + 1e-10, 3.5 - 1e-10})
        EXPECT_TRUE(isHalfStep(x)) << x;
    for (const double x : {3.25, 0.1, 3.0 + 1e-8, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(isHalfStep(x)) << x;
}

// --- validate -----------------------------------------------------------------

struct ValidateCase {
    const char* name;
    std::vector<double> bounds;
    double totalPoints;
    // No value means that the key is valid.
    std::optional<DistributionError> expected;
};

class ValidateTest : public testing::TestWithParam<ValidateCase> { };

TEST_P(ValidateTest, ReportsTheFirstProblem)
{
    const ValidateCase& c = GetParam();
    EXPECT_EQ(Distribution::validate(c.bounds, c.totalPoints), c.expected);
    // tryMake must give a key exactly when validate finds no problem, so the two cannot drift
    // apart.
    EXPECT_EQ(Distribution::tryMake(c.bounds, c.totalPoints).has_value(), !c.expected.has_value());
}

// A plain vector, because validate also has to be given lists of the wrong length.
const std::vector<double> standardList(standardBounds.begin(), standardBounds.end());
const double nan = std::nan("");

// Checks run in a fixed order: total, number of bounds, then bound by bound its range and its
// order. The total must be a positive half step, so 20.5 passes and 20.25 does not. A bound may be
// 1 but not 0, and each must be strictly below the one before, so equal neighbours fail.
INSTANTIATE_TEST_SUITE_P(Cases, ValidateTest,
    testing::Values(ValidateCase {"Standard", standardList, 20, std::nullopt},
        ValidateCase {"HalfTotal", standardList, 20.5, std::nullopt},
        ValidateCase {"PresetTotalOne", standardList, 1, std::nullopt},
        ValidateCase {"FirstBoundOne", {1.0, 0.81, 0.67, 0.5, 0.3}, 20, std::nullopt},
        ValidateCase {"QuarterTotal", standardList, 20.25, DistributionError::totalPoints},
        ValidateCase {"ZeroTotal", standardList, 0, DistributionError::totalPoints},
        ValidateCase {"NegativeTotal", standardList, -4, DistributionError::totalPoints},
        ValidateCase {"NanTotal", standardList, nan, DistributionError::totalPoints},
        ValidateCase {
            "InfiniteTotal", standardList, std::numeric_limits<double>::infinity(), DistributionError::totalPoints},
        // The total is checked before the bounds.
        ValidateCase {"TotalBeforeLength", {0.9}, 0, DistributionError::totalPoints},
        ValidateCase {"FourBounds", {0.92, 0.81, 0.67, 0.5}, 20, DistributionError::boundsLength},
        ValidateCase {"SixBounds", {0.92, 0.81, 0.67, 0.5, 0.3, 0.1}, 20, DistributionError::boundsLength},
        ValidateCase {"NoBounds", {}, 20, DistributionError::boundsLength},
        ValidateCase {"LengthBeforeRange", {0, 0, 0, 0}, 20, DistributionError::boundsLength},
        ValidateCase {"ZeroBound", {0.92, 0.81, 0.67, 0.5, 0}, 20, DistributionError::boundsRange},
        ValidateCase {"BoundAboveOne", {1.01, 0.81, 0.67, 0.5, 0.3}, 20, DistributionError::boundsRange},
        ValidateCase {"NegativeBound", {0.92, 0.81, -0.67, 0.5, 0.3}, 20, DistributionError::boundsRange},
        ValidateCase {"NanBound", {0.92, 0.81, nan, 0.5, 0.3}, 20, DistributionError::boundsRange},
        ValidateCase {"EqualNeighbours", {0.92, 0.81, 0.81, 0.5, 0.3}, 20, DistributionError::boundsOrder},
        ValidateCase {"Rising", {0.3, 0.5, 0.67, 0.81, 0.92}, 20, DistributionError::boundsOrder},
        // k = 1 is out of order before k = 2 is out of range.
        ValidateCase {"OrderBeforeLaterRange", {0.9, 0.95, 1.2, 0.5, 0.3}, 20, DistributionError::boundsOrder},
        // k = 1 is out of range; its range test comes before its order test.
        ValidateCase {"RangeBeforeOrderSameBound", {0.9, 1.2, 0.67, 0.5, 0.3}, 20, DistributionError::boundsRange}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Validate, Codes)
{
    EXPECT_EQ(errorCode(DistributionError::totalPoints), QStringLiteral("totalPoints"));
    EXPECT_EQ(errorCode(DistributionError::boundsLength), QStringLiteral("boundsLength"));
    EXPECT_EQ(errorCode(DistributionError::boundsRange), QStringLiteral("boundsRange"));
    EXPECT_EQ(errorCode(DistributionError::boundsOrder), QStringLiteral("boundsOrder"));
}

// --- minPoints -----------------------------------------------------------------

TEST(MinPoints, StandardKeyWithTwentyPoints)
{
    // Each bound times 20, rounded up to the next half point: 0.92 gives 18.4 and so 18.5, 0.81
    // gives 16.2 and so 16.5, 0.67 gives 13.4 and so 13.5. The products 10 and 6 already fit.
    // Grade g uses the bound at index g - 1.
    const double expected[] = {18.5, 16.5, 13.5, 10, 6};
    for (int grade = 1; grade <= 5; ++grade)
        EXPECT_EQ(standard20.minPoints(grade), expected[grade - 1]) << grade;
}

TEST(MinPoints, FloatingPointExcessDoesNotRoundUp)
{
    // 0.55 × 50 × 2 is 55.000000000000007 in double precision: without the
    // guard it would round up to 28 points.
    ASSERT_GT(0.55 * 50 * 2, 55.0);
    // Checks the premise first: if the plain calculation did not go wrong here, the expectations
    // below would pass without testing the guard.
    ASSERT_EQ(std::ceil(0.55 * 50 * 2) / 2, 28.0);
    const Distribution key {50, {0.92, 0.81, 0.67, 0.55, 0.3}};
    EXPECT_EQ(key.minPoints(4), 27.5);
    // gradeFor has to use the same guarded minimum. With 28 as the limit, 27.5 points would drop
    // to grade 5.
    EXPECT_EQ(key.gradeFor(27.5), 4);
    EXPECT_EQ(key.gradeFor(27), 5);
}

TEST(MinPoints, SharesRoundUpToTheNextHalfPoint)
{
    // With a total of 1, even the smallest bound gives 0.75 × 2 = 1.5 half points, rounded up to
    // 2, which is 1 point. All five grades then share one minimum.
    const Distribution key {1, {0.95, 0.9, 0.85, 0.8, 0.75}};
    for (int grade = 1; grade <= 5; ++grade)
        EXPECT_EQ(key.minPoints(grade), 1.0) << grade;
    // When several grades have the same minimum, the best one wins. Half a point reaches none of
    // them and gives 6.
    EXPECT_EQ(key.gradeFor(1), 1);
    EXPECT_EQ(key.gradeFor(0.5), 6);
}

TEST(MinPoints, GradeOutsideOneToFiveThrows)
{
    // Grade 6 has no minimum of its own, as it is what remains below grade 5. It is therefore
    // refused like 0, also when setting a minimum.
    EXPECT_THROW(standard20.minPoints(0), std::invalid_argument);
    EXPECT_THROW(standard20.minPoints(6), std::invalid_argument);
    EXPECT_THROW(standard20.withMinPoints(6, 1), std::invalid_argument);
}

// --- gradeFor ------------------------------------------------------------------

struct GradeForCase {
    double points;
    int grade;
};

class GradeForTest : public testing::TestWithParam<GradeForCase> { };

TEST_P(GradeForTest, StandardKeyWithTwentyPoints)
{
    EXPECT_EQ(standard20.gradeFor(GetParam().points), GetParam().grade) << GetParam().points;
}

// Pairs on both sides of each limit: 18.5 is still a 1, while 18 is a 2. More points than the
// total, here 25, are accepted and give 1.
INSTANTIATE_TEST_SUITE_P(Cases, GradeForTest,
    testing::Values(GradeForCase {20, 1}, GradeForCase {18.5, 1}, GradeForCase {18, 2}, GradeForCase {16.5, 2},
        GradeForCase {16, 3}, GradeForCase {13.5, 3}, GradeForCase {13, 4}, GradeForCase {10, 4},
        GradeForCase {9.999999999, 4}, // within 1e-9 below the minimum
        GradeForCase {9.99999999, 5}, // 1e-8 below is not
        GradeForCase {9.5, 5}, GradeForCase {6, 5}, GradeForCase {5.5, 6}, GradeForCase {0, 6}, GradeForCase {25, 1}));

// --- withMinPoints -------------------------------------------------------------

TEST(WithMinPoints, ReplacesTheGradesBound)
{
    // 15 of 20 points is 0.75, which goes into the third place. Only the bounds are returned, not
    // a new key.
    const Bounds bounds = standard20.withMinPoints(3, 15);
    EXPECT_EQ(bounds, (Bounds {0.92, 0.81, 0.75, 0.5, 0.3}));
    EXPECT_EQ(Distribution::validate(bounds, 20), std::nullopt);
    EXPECT_EQ(standard20.bounds, standardBounds); // the key itself is unchanged
}

TEST(WithMinPoints, ResultCanBeInvalid)
{
    // withMinPoints does not check its result, so callers must validate it. 19 / 20 = 0.95 lies
    // above grade 1's 0.92 and breaks the order; 21 / 20 = 1.05 is more than the whole.
    EXPECT_EQ(Distribution::validate(standard20.withMinPoints(2, 19), 20), DistributionError::boundsOrder);
    EXPECT_EQ(Distribution::validate(standard20.withMinPoints(1, 21), 20), DistributionError::boundsRange);
}

// --- parsePercent / parsePoints --------------------------------------------------

struct ParseCase {
    const char16_t* text;
    // No value means that the text is refused. The type serves both parsers, but the number is a
    // fraction for percentages and plain points for points.
    std::optional<double> expected;
};

class ParsePercentTest : public testing::TestWithParam<ParseCase> { };

TEST_P(ParsePercentTest, AnswersAFraction)
{
    const auto result = parsePercent(QString::fromUtf16(GetParam().text));
    ASSERT_EQ(result.has_value(), GetParam().expected.has_value()) << QString::fromUtf16(GetParam().text).toStdString();
    if (result) {
        EXPECT_DOUBLE_EQ(*result, *GetParam().expected);
    }
}

// The result must be above 0 and at most 1, the same range a bound has. The percent sign and the
// spaces around it are optional, a decimal comma is understood, and a lone sign without a number
// is refused. "100,001" shows that slightly too much is not cut to 100.
INSTANTIATE_TEST_SUITE_P(Cases, ParsePercentTest,
    testing::Values(ParseCase {u"92", 0.92}, ParseCase {u"92%", 0.92}, ParseCase {u"92 %", 0.92},
        ParseCase {u" 50 % ", 0.5}, ParseCase {u"33,3", 0.333}, ParseCase {u"100", 1.0}, ParseCase {u"0,5", 0.005},
        ParseCase {u"0", std::nullopt}, ParseCase {u"-5", std::nullopt}, ParseCase {u"101", std::nullopt},
        ParseCase {u"100,001", std::nullopt}, ParseCase {u"abc", std::nullopt}, ParseCase {u"%", std::nullopt},
        ParseCase {u"", std::nullopt}));

class ParsePointsTest : public testing::TestWithParam<ParseCase> { };

TEST_P(ParsePointsTest, AcceptsHalfSteps)
{
    EXPECT_EQ(parsePoints(QString::fromUtf16(GetParam().text)), GetParam().expected)
        << QString::fromUtf16(GetParam().text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ParsePointsTest,
    testing::Values(ParseCase {u"12,5", 12.5}, ParseCase {u"12.5", 12.5}, ParseCase {u"0", 0.0},
        ParseCase {u" 7 ", 7.0}, ParseCase {u"0,5", 0.5}, ParseCase {u"100", 100.0}, ParseCase {u"12.3", std::nullopt},
        ParseCase {u"12,25", std::nullopt}, ParseCase {u"-1", std::nullopt}, ParseCase {u"-0,5", std::nullopt},
        ParseCase {u"", std::nullopt}, ParseCase {u"12 Punkte", std::nullopt}));

TEST(ParsePoints, MinusZeroReadsAsZero)
{
    const auto points = parsePoints(u"-0");
    ASSERT_TRUE(points);
    EXPECT_EQ(*points, 0.0);
    // -0.0 equals 0.0 in a comparison, so the line above cannot tell them apart. Only the sign bit
    // shows whether a minus would turn up when the value is printed.
    EXPECT_FALSE(std::signbit(*points));
}

} // namespace
} // namespace kladdora
