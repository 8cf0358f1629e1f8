// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/grade.h"

#include <array>
#include <optional>
#include <span>

namespace kladdora {

// The statistics of one exam over its participants (who participates is the
// caller's business).
struct ExamStats {
    // The mean of the numeric values (with tendency) of all grades; none
    // without grades.
    std::optional<double> mean;
    // counts[k] is the number of grades whose value is k + 1; tendencies are
    // ignored (2+, 2 and 2- all count as 2).
    std::array<int, 6> counts {};
    // Participants with an absence.
    int absent = 0;
    // Participants without a result (no entry, or a graded entry without grade).
    int notGraded = 0;

    // The number of participants with a grade: the sum of `counts`.
    int graded() const;

    // Counts the grades by value and computes their mean; `absent` and
    // `notGraded` are stored unchanged.
    static ExamStats from(std::span<const Grade> grades, int absent, int notGraded);

    bool operator==(const ExamStats&) const = default;
};

} // namespace kladdora
