// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/exam_stats.h"

#include "domain/averages.h"

#include <numeric>

namespace kladdora {

// Tallies grades by value and takes their mean from the same list; the graded total is summed from
// the tallies on demand, so it cannot drift from them.
int ExamStats::graded() const
{
    return std::accumulate(counts.begin(), counts.end(), 0);
}

ExamStats ExamStats::from(std::span<const Grade> grades, int absent, int notGraded)
{
    ExamStats stats;
    // Value 1 lands in slot 0 and value 6 in slot 5; a value outside 1 to 6 would write outside
    // the array.
    for (const Grade& grade : grades)
        ++stats.counts[static_cast<std::size_t>(grade.value() - 1)];
    stats.mean = meanOfGrades(grades);
    stats.absent = absent;
    stats.notGraded = notGraded;
    return stats;
}

} // namespace kladdora
