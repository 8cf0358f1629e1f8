// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/distribution.h"

#include "domain/number_text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kladdora {

namespace {

// Checks grading keys, turns their fractional bounds into minimum points and finds the grade for a
// result. Both directions rest on minPoints, so the limits it gives are the ones gradeFor applies.
// One tolerance absorbs floating-point noise in the half-step test, the rounding and the
// comparison.
constexpr double kEpsilon = 1e-9;

std::size_t boundIndex(int grade)
{
    // Checked before the subtraction, because grade 0 would wrap to a huge unsigned index.
    if (grade < 1 || grade > 5)
        throw std::invalid_argument("A grading key has bounds only for grades 1 to 5");
    return static_cast<std::size_t>(grade - 1);
}

} // namespace

bool isHalfStep(double x)
{
    const double twice = 2 * x;
    return std::abs(twice - std::round(twice)) < kEpsilon;
}

QString errorCode(DistributionError error)
{
    switch (error) {
    case DistributionError::totalPoints:
        return QStringLiteral("totalPoints");
    case DistributionError::boundsLength:
        return QStringLiteral("boundsLength");
    case DistributionError::boundsRange:
        return QStringLiteral("boundsRange");
    case DistributionError::boundsOrder:
        return QStringLiteral("boundsOrder");
    }
    return QString();
}

std::optional<DistributionError> Distribution::validate(std::span<const double> bounds, double totalPoints)
{
    // The negated comparison catches NaN, and infinity fails the half-step test because infinity
    // minus infinity is NaN.
    if (!(totalPoints > 0) || !isHalfStep(totalPoints))
        return DistributionError::totalPoints;
    if (bounds.size() != 5)
        return DistributionError::boundsLength;
    for (std::size_t k = 0; k < bounds.size(); ++k) {
        if (!(bounds[k] > 0 && bounds[k] <= 1))
            return DistributionError::boundsRange;
        if (k > 0 && !(bounds[k] < bounds[k - 1]))
            return DistributionError::boundsOrder;
    }
    return std::nullopt;
}

std::optional<Distribution> Distribution::tryMake(std::span<const double> bounds, double totalPoints)
{
    // Validation comes first because it guarantees exactly five bounds, which is what the copy
    // into the fixed array needs.
    if (validate(bounds, totalPoints))
        return std::nullopt;
    Distribution key {totalPoints, {}};
    std::copy(bounds.begin(), bounds.end(), key.bounds.begin());
    return key;
}

double Distribution::minPoints(int grade) const
{
    // Doubling makes half points whole numbers for ceil: 0.67 of 40 is 26.8, doubled 53.6, rounded
    // up to 54, halved to 27.
    return std::ceil(bounds[boundIndex(grade)] * totalPoints * 2 - kEpsilon) / 2;
}

int Distribution::gradeFor(double points) const
{
    // Valid bounds fall from grade to grade, so the first minimum reached belongs to the best
    // grade. With the standard bounds and 40 points in total, 32 misses 37 and 32.5 but reaches
    // 27, giving grade 3.
    for (int grade = 1; grade <= 5; ++grade) {
        if (points >= minPoints(grade) - kEpsilon)
            return grade;
    }
    return 6;
}

Bounds Distribution::withMinPoints(int grade, double points) const
{
    Bounds result = bounds;
    // Not clamped: 45 of 40 points gives 1.125, which validate reports as boundsRange.
    // Neighbouring bounds stay as they are, so the order can break as well.
    result[boundIndex(grade)] = points / totalPoints;
    return result;
}

std::optional<double> parsePercent(QStringView text)
{
    QString withoutPercent = text.toString();
    withoutPercent.remove(QLatin1Char('%'));
    const auto value = readDecimal(withoutPercent);
    if (!value || !(*value > 0 && *value <= 100))
        return std::nullopt;
    return *value / 100;
}

std::optional<double> parsePoints(QStringView text)
{
    const auto value = readDecimal(text);
    if (!value || !std::isfinite(*value) || !(*value >= 0) || !isHalfStep(*value))
        return std::nullopt;
    return value;
}

} // namespace kladdora
