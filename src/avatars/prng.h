// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avatars/range.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kladdora::avatars {

// FNV-1a, 32 bits, over the UTF-16 code units of the given texts in order
// (one unit is XORed whole, also above 255).
std::uint32_t fnv1a(QStringView text);
std::uint32_t fnv1a(std::initializer_list<QStringView> parts);

// The Mulberry32 generator: one 32-bit state, one step per number.
class Mulberry32 {
public:
    explicit Mulberry32(std::uint32_t state)
        : m_state(state)
    {
    }

    std::uint32_t nextUint32();
    // The next number in [0, 1): the output divided by 2^32.
    double next() { return nextUint32() / 4294967296.0; }

private:
    std::uint32_t m_state;
};

// The keyed random source of an avatar. The number drawn for a key depends
// only on the seed and the key: each draw hashes seed + ":" + key and takes
// the first number of a fresh Mulberry32, so the order in which keys are
// asked for never matters. Candidate lists are ordered by text forms
// compared by UTF-16 code units, independent of the platform.
class Prng {
public:
    explicit Prng(QString seed = {})
        : m_seed(std::move(seed))
    {
    }

    const QString& seed() const { return m_seed; }

    // A number in [0, 1).
    double getValue(QStringView key) const;

    // One item (duplicates removed, sorted), or none for an empty list.
    std::optional<QString> pick(QStringView key, const QStringList& items) const;
    std::optional<double> pick(QStringView key, const std::vector<double>& items) const;

    // One name of a name → weight map; a name with weight 0 is never chosen
    // while any weight is positive. None for an empty map.
    std::optional<QString> weightedPick(QStringView key, const std::vector<std::pair<QString, double>>& weights) const;

    // A number in the range (min and max in either order), rounded to 4
    // decimals; with a step, one of lo, lo + step, … not above hi.
    double floatValue(QStringView key, const Range& range) const;

    // A whole number from lo to hi.
    double integer(QStringView key, const Range& range) const;

    // True with the given likelihood in percent.
    bool boolean(QStringView key, double likelihood) const;

    // A reordered copy: duplicates removed, sorted, then Fisher–Yates with
    // one generator started from the key's hash.
    QStringList shuffle(QStringView key, const QStringList& items) const;

private:
    std::uint32_t hash(QStringView key) const;

    QString m_seed;
};

// Rounds to the nearest integer with halves going up (toward +infinity).
double roundHalfUp(double value);

} // namespace kladdora::avatars
