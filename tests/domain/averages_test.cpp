// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/averages.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kladdora {
namespace {

// --- mean ------------------------------------------------------------------

TEST(Mean, EmptyIsNone)
{
    // An empty list has no mean, and an empty optional keeps that apart from a real value such as
    // 0.
    EXPECT_EQ(mean(std::vector<double> {}), std::nullopt);
}

TEST(Mean, IsTheArithmeticMean)
{
    EXPECT_DOUBLE_EQ(mean(std::vector<double> {1, 2, 3}).value(), 2.0);
    EXPECT_DOUBLE_EQ(mean(std::vector<double> {2.5}).value(), 2.5);
    // A plus lowers the number and a minus raises it: 1+ counts as 0.67 and 2- as 2.33, so the
    // mean is 1.5.
    EXPECT_DOUBLE_EQ(meanOfGrades(std::vector<Grade> {g("1+"), g("2-")}).value(), (0.67 + 2.33) / 2);
    EXPECT_EQ(meanOfGrades(std::vector<Grade> {}), std::nullopt);
}

TEST(WeightedTrack, AverageOfGradesOrNone)
{
    EXPECT_EQ((WeightedTrack {1, {}}.average()), std::nullopt);
    EXPECT_DOUBLE_EQ((WeightedTrack {1, {g("2"), g("3")}}.average().value()), 2.5);
}

// --- subjectAverage --------------------------------------------------------

struct SubjectCase {
    // Becomes part of the test's name through the lambda at the end of the suite, so it must be
    // unique and hold only letters and digits.
    const char* name;
    std::vector<WeightedTrack> tracks;
    std::optional<double> expected;
};

class SubjectAverageTest : public testing::TestWithParam<SubjectCase> { };

TEST_P(SubjectAverageTest, WeighsTrackAverages)
{
    const SubjectCase& c = GetParam();
    const auto result = subjectAverage(c.tracks);
    // Compares presence first and stops on a mismatch, so that c.expected is read only when it
    // holds a value.
    ASSERT_EQ(result.has_value(), c.expected.has_value());
    if (result) {
        EXPECT_DOUBLE_EQ(*result, *c.expected);
    }
}

// Averages 2.5. With the single 1 below, most cases are built from these two lists.
const QList<Grade> twoAndThree {Grade(2), Grade(3)};
const QList<Grade> one {Grade(1)};

// TwoToOne is (2 × 2.5 + 1 × 1) / 3 = 2.0, and WeightsAreRelative gives the same from (1.25 +
// 0.25) / 0.75. A track that drops out leaves the 2.5 of the other; a NaN weight let into the sums
// would make the whole result NaN. When no track remains, the answer is none and not a division by
// zero.
INSTANTIATE_TEST_SUITE_P(Cases, SubjectAverageTest,
    testing::Values(SubjectCase {"TwoToOne", {{2, twoAndThree}, {1, one}}, 2.0},
        SubjectCase {"ZeroWeightDropsOut", {{2, twoAndThree}, {0, one}}, 2.5},
        SubjectCase {"NegativeWeightDropsOut", {{2, twoAndThree}, {-1, one}}, 2.5},
        SubjectCase {"NanWeightDropsOut", {{2, twoAndThree}, {std::nan(""), one}}, 2.5},
        SubjectCase {"EmptyTrackDropsOut", {{2, twoAndThree}, {5, {}}}, 2.5},
        SubjectCase {"BothEmpty", {{2, {}}, {1, {}}}, std::nullopt}, SubjectCase {"NoTracks", {}, std::nullopt},
        SubjectCase {"AllWeightsZero", {{0, twoAndThree}, {0, one}}, std::nullopt},
        SubjectCase {"WeightsAreRelative", {{0.5, twoAndThree}, {0.25, one}}, 2.0},
        SubjectCase {"Tendencies", {{1, {Grade(1, Tendency::plus), Grade(2, Tendency::minus)}}}, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

// --- suggestFullGrade ----------------------------------------------------------

struct SuggestCase {
    double average;
    int expected;
};

class SuggestFullGradeTest : public testing::TestWithParam<SuggestCase> { };

TEST_P(SuggestFullGradeTest, RoundsHalvesToTheBetterGrade)
{
    EXPECT_EQ(suggestFullGrade(GetParam().average), GetParam().expected) << GetParam().average;
}

INSTANTIATE_TEST_SUITE_P(Cases, SuggestFullGradeTest,
    testing::Values(SuggestCase {2.5, 2},
        // 2.500000001 − 2 is 0.50000000100000008… in double precision, above the limit.
        SuggestCase {2.500000001, 3},
        // 2.5000000005 − 2 stays below it.
        SuggestCase {2.5000000005, 2}, SuggestCase {2.5000001, 3}, SuggestCase {2.51, 3}, SuggestCase {2.67, 3},
        SuggestCase {Grade(3, Tendency::plus).numeric(), 3}, SuggestCase {2.33, 2},
        SuggestCase {Grade(2, Tendency::minus).numeric(), 2}, SuggestCase {3.0, 3}, SuggestCase {1.5, 1},
        SuggestCase {5.5, 5}, SuggestCase {5.51, 6}, SuggestCase {0.67, 1}, SuggestCase {0.0, 1}, SuggestCase {-3.0, 1},
        SuggestCase {6.0, 6}, SuggestCase {6.4, 6}, SuggestCase {6.9, 6}, SuggestCase {100.0, 6},
        SuggestCase {std::numeric_limits<double>::infinity(), 6},
        SuggestCase {-std::numeric_limits<double>::infinity(), 1}));

TEST(SuggestFullGrade, DifferenceAboveTheLimitIsReallyAbove)
{
    // The guard the case table relies on: the computed difference, not the
    // decimal literal, decides.
    EXPECT_GT(2.500000001 - 2.0, 0.500000001);
    EXPECT_LT(2.5000000005 - 2.0, 0.500000001);
}

TEST(SuggestFullGrade, NotANumberGivesSix)
{
    // Comparisons such as < and > are false for NaN, so the result hangs on how the function
    // arranges its tests. Reordering them could change this answer.
    EXPECT_EQ(suggestFullGrade(std::nan("")), 6);
}

} // namespace
} // namespace kladdora
