// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/exam_stats.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace kladdora {
namespace {

// Builds statistics from a list of grades plus two counts that come back unchanged, while the
// grades alone feed the counts per value and the mean.
TEST(ExamStats, CountsByValueIgnoringTendency)
{
    const std::vector<Grade> grades {g("2+"), g("2"), g("3-")};
    const ExamStats stats = ExamStats::from(grades, 1, 2);
    EXPECT_EQ(stats.counts, (std::array<int, 6> {0, 2, 1, 0, 0, 0}));
    EXPECT_EQ(stats.graded(), 3);
    ASSERT_TRUE(stats.mean);
    // The mean does use the tendency: 1.67 + 2 + 3.33 is 7, and 7 / 3 is about 2.3333.
    EXPECT_DOUBLE_EQ(*stats.mean, (1.67 + 2 + 3.33) / 3);
    EXPECT_NEAR(*stats.mean, 2.3333333, 1e-6);
    EXPECT_EQ(stats.absent, 1);
    EXPECT_EQ(stats.notGraded, 2);
}

TEST(ExamStats, NoGrades)
{
    const ExamStats stats = ExamStats::from(std::vector<Grade> {}, 3, 0);
    EXPECT_EQ(stats.mean, std::nullopt);
    EXPECT_EQ(stats.counts, (std::array<int, 6> {}));
    EXPECT_EQ(stats.graded(), 0);
    EXPECT_EQ(stats.absent, 3);
    EXPECT_EQ(stats.notGraded, 0);
}

TEST(ExamStats, EveryGrade)
{
    const QList<Grade> all = Grade::all();
    const ExamStats stats = ExamStats::from(all, 0, 0);
    // Values 1 to 5 exist in three tendencies and 6 in one, so the slots add up to 16.
    EXPECT_EQ(stats.counts, (std::array<int, 6> {3, 3, 3, 3, 3, 1}));
    EXPECT_EQ(stats.graded(), 16);
}

} // namespace
} // namespace kladdora
