// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/grade.h"

#include <QList>

#include <optional>
#include <span>

namespace kladdora {

// The input of a subject average for one track: the track's weight and one
// student's grades in the counted exams of that track.
struct WeightedTrack {
    double weight = 1;
    QList<Grade> grades;

    // The mean of the grades' numeric values; none without grades.
    std::optional<double> average() const;
};

// The arithmetic mean; none for an empty sequence.
std::optional<double> mean(std::span<const double> values);

// The mean of the grades' numeric values (with tendency); none without grades.
std::optional<double> meanOfGrades(std::span<const Grade> grades);

// The weighted mean of the tracks' averages. Tracks without grades and tracks
// with a weight of 0 or less (or not a number) drop out; none when no track is
// left. Weights are relative: 2 and 1 count like 0.5 and 0.25.
std::optional<double> subjectAverage(std::span<const WeightedTrack> tracks);

// The full grade suggested for an average: with f the largest integer not
// greater than the average, f + 1 when (average − f), computed in double
// precision, is greater than 0.500000001, otherwise f; then clamped to 1..6.
// So x.5 rounds to the better grade (2.5 gives 2) but 2.500000001 gives 3.
// A not-a-number average (no mean of grades yields one) gives 6.
int suggestFullGrade(double average);

} // namespace kladdora
