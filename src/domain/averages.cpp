// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/averages.h"

#include <QVarLengthArray>

#include <cmath>

namespace kladdora {

// Computes means of grades, combines them into a weighted subject average and rounds an average to
// a full grade. An empty input travels through as an empty optional, so a track without grades
// drops out of the average instead of counting as zero.
std::optional<double> WeightedTrack::average() const
{
    return meanOfGrades(grades);
}

std::optional<double> mean(std::span<const double> values)
{
    if (values.empty())
        return std::nullopt;
    double sum = 0;
    for (const double v : values)
        sum += v;
    return sum / static_cast<double>(values.size());
}

std::optional<double> meanOfGrades(std::span<const Grade> grades)
{
    QVarLengthArray<double, 64> numeric;
    numeric.reserve(static_cast<qsizetype>(grades.size()));
    for (const Grade& grade : grades)
        numeric.append(grade.numeric());
    return mean(numeric);
}

std::optional<double> subjectAverage(std::span<const WeightedTrack> tracks)
{
    double weightedSum = 0;
    double weightSum = 0;
    for (const WeightedTrack& track : tracks) {
        const auto average = track.average();
        // Written as a negated comparison so that a NaN weight is skipped too.
        if (!average || !(track.weight > 0))
            continue;
        weightedSum += *average * track.weight;
        weightSum += track.weight;
    }
    if (weightSum == 0)
        return std::nullopt;
    // Dividing by the weights actually used keeps skipped tracks from pulling the result down:
    // averages 2.0 (weight 2) and 3.5 (weight 1) give 7.5 / 3 = 2.5.
    return weightedSum / weightSum;
}

int suggestFullGrade(double average)
{
    // NaN would pass both clamps below and reach the cast to int, which is undefined for it.
    if (std::isnan(average))
        return 6;
    const double floor = std::floor(average);
    const double suggested = average - floor > 0.500000001 ? floor + 1 : floor;
    if (suggested < 1)
        return 1;
    if (suggested > 6)
        return 6;
    return static_cast<int>(suggested);
}

} // namespace kladdora
