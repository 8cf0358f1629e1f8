// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

namespace kladdora {

// Five bounds, one per grade 1..5: the minimum share of the total points for
// that grade, as a fraction (0.92 means 92 %).
using Bounds = std::array<double, 5>;

// The standard bounds: grade 1 from 92 %, 2 from 81 %, 3 from 67 %, 4 from
// 50 %, 5 from 30 %.
inline constexpr Bounds standardBounds {0.92, 0.81, 0.67, 0.5, 0.3};

// True when 2·x is within 1e-9 of a whole number: 3, 3.5 and 0 are half steps,
// 3.25 is not.
bool isHalfStep(double x);

// Why a grading key is invalid; the short codes that `errorCode` gives.
enum class DistributionError {
    totalPoints, // "totalPoints": the total is not a positive half step
    boundsLength, // "boundsLength": not exactly five bounds
    boundsRange, // "boundsRange": a bound outside (0, 1]
    boundsOrder, // "boundsOrder": a bound not smaller than the one before
};

// "totalPoints", "boundsLength", "boundsRange", "boundsOrder".
QString errorCode(DistributionError error);

// A grading key: an exam's total points and its bounds. Points are reals in
// steps of 0.5, and 0 is a valid result. Grades derived from points carry no
// tendency.
//
// Nothing here throws for bad input: texts that cannot be read give nullopt,
// invalid keys are reported by `validate`. Only a grade outside 1..5 passed to
// `minPoints` or `withMinPoints` (a programming error) throws
// std::invalid_argument.
struct Distribution {
    double totalPoints = 0;
    Bounds bounds = standardBounds;

    // Checks a key in this order and reports the first problem, none when the
    // key is valid: the total is 0 or less or not a half step (totalPoints);
    // the list does not have 5 elements (boundsLength); then for each bound k
    // in order, it is outside (0, 1] (boundsRange), else for k > 0 it is not
    // smaller than bound k − 1 (boundsOrder). Not-a-number counts as out of
    // range. Presets are checked with a total of 1, which tests only the bounds.
    static std::optional<DistributionError> validate(std::span<const double> bounds, double totalPoints);

    // The key when `validate` accepts it, none otherwise.
    static std::optional<Distribution> tryMake(std::span<const double> bounds, double totalPoints);

    // The minimum points for grade 1..5: the grade's share of the total points
    // rounded up to the next half point, ceil(b × total × 2 − 1e-9) ÷ 2. The
    // 1e-9 keeps exact products from rounding up on floating-point excess
    // (0.55 × 50 gives 27.5, not 28).
    double minPoints(int grade) const;

    // The first grade 1..5 whose minimum points the points reach (within
    // 1e-9); 6 when they reach none.
    int gradeFor(double points) const;

    // A copy of the bounds with the bound of `grade` (1..5) set to
    // points ÷ totalPoints; check the result with `validate` before storing it.
    Bounds withMinPoints(int grade, double points) const;

    bool operator==(const Distribution&) const = default;
};

// Reads a percentage: removes every "%", trims, replaces "," by "." and reads a
// decimal number; accepted when greater than 0 and at most 100, and answered as
// a fraction ("92 %" gives 0.92, "100" gives 1.0).
std::optional<double> parsePercent(QStringView text);

// Reads points: trims, replaces "," by "." and reads a decimal number; accepted
// when 0 or more, finite and a half step ("12,5" gives 12.5).
std::optional<double> parsePoints(QStringView text);

} // namespace kladdora
