// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>

namespace kladdora {

// The tendency of a grade. The enumerators' values are their offsets, so the
// declaration order (plus < none < minus) is also the order of the offsets.
//
// The offset is what the database stores and what enters the arithmetic:
// plus -1, none 0, minus +1. `tendencyFromOffset` is the way back; like every
// decoder of stored values in this module it throws std::invalid_argument for a
// value that is not ours (see grading_enums.h for the rule).
enum class Tendency : int {
    plus = -1,
    none = 0,
    minus = 1,
};

constexpr int tendencyOffset(Tendency tendency)
{
    return static_cast<int>(tendency);
}

// "+", "" or "-" (ASCII hyphen-minus).
QString tendencySymbol(Tendency tendency);

// The tendency with this offset. Throws std::invalid_argument for anything
// outside -1..1; such an offset can only come from a damaged row.
Tendency tendencyFromOffset(int offset);

// A grade of the German six-step scale (1 best, 6 worst) with a tendency.
// Invariant: value is 1..6, and a 6 has the tendency `none`. So there are 16
// grades, from best to worst 1+, 1, 1-, 2+, ..., 5-, 6.
class Grade {
public:
    // Throws std::invalid_argument when (value, tendency) is not a grade; use
    // `isValid` first where the parts come from outside.
    explicit constexpr Grade(int value, Tendency tendency = Tendency::none)
        : value_(value)
        , tendency_(tendency)
    {
        if (!isValid(value, tendency))
            throw std::invalid_argument("Not a grade");
    }

    static constexpr bool isValid(int value, Tendency tendency)
    {
        if (value < 1 || value > 6)
            return false;
        if (tendency != Tendency::plus && tendency != Tendency::none && tendency != Tendency::minus)
            return false;
        return value < 6 || tendency == Tendency::none;
    }

    // The 16 grades, best first.
    static QList<Grade> all();

    // Reads typed text: optional white space, one digit 1..6, optional white
    // space, at most one sign, optional white space, nothing else. "+" is plus,
    // "-" (hyphen-minus) or "–" (en dash) is minus. A 6 with a sign and every
    // other text give nullopt. Never throws.
    static std::optional<Grade> tryParse(QStringView text);

    constexpr int value() const { return value_; }
    constexpr Tendency tendency() const { return tendency_; }

    // value + offset × 0.33 (the factor is 0.33 exactly, not one third):
    // 1+ is 0.67, 2- is 2.33, 6 is 6.0.
    constexpr double numeric() const { return value_ + tendencyOffset(tendency_) * 0.33; }

    // The digit followed by the tendency's symbol: "2+", "3", "4-".
    QString text() const;

    // Equal when value and tendency are equal.
    constexpr bool operator==(const Grade&) const = default;

    // By `numeric`: a better grade is a smaller one (2+ < 2 < 2- < 3).
    constexpr std::strong_ordering operator<=>(const Grade& other) const
    {
        const double a = numeric();
        const double b = other.numeric();
        if (a < b)
            return std::strong_ordering::less;
        if (a > b)
            return std::strong_ordering::greater;
        return std::strong_ordering::equal;
    }

    // -1, 0 or 1 as the grade is better than, equal to or worse than `other`.
    constexpr int compareTo(const Grade& other) const
    {
        const auto order = *this <=> other;
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }

private:
    int value_;
    Tendency tendency_;
};

inline size_t qHash(const Grade& grade, size_t seed = 0) noexcept
{
    return qHashMulti(seed, grade.value(), tendencyOffset(grade.tendency()));
}

} // namespace kladdora

template <> struct std::hash<kladdora::Grade> {
    size_t operator()(const kladdora::Grade& grade) const noexcept { return kladdora::qHash(grade); }
};
