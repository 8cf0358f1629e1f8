// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/prng.h"

#include "avatars/text_forms.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace kladdora::avatars {

namespace {

// Turns a seed and a key into repeatable random choices. Single draws go through hash() into a
// fresh Mulberry32, whose first number is then scaled to an index, a range or a percentage.
// shuffle() instead keeps one generator and takes a number from it per swap. Lists are first
// reduced and sorted by text, so the order in which a caller supplies items doesn't change the
// outcome.
constexpr std::uint32_t kFnvOffset = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

// Takes the running hash, so texts can be chained: feeding "a", ":" and "b" in turn gives the same
// hash as "a:b". The multiplication wraps modulo 2^32, as unsigned arithmetic does.
std::uint32_t fnvUpdate(std::uint32_t hash, QStringView text)
{
    for (QChar unit : text) {
        hash ^= unit.unicode();
        hash *= kFnvPrime;
    }
    return hash;
}

// Candidates with their text forms: duplicates (by text form) removed,
// first occurrence kept, then sorted by code units.
template <typename T>
std::vector<std::pair<QString, T>> uniqueSorted(const std::vector<std::pair<QString, T>>& candidates)
{
    std::vector<std::pair<QString, T>> unique;
    QSet<QString> seen;
    for (const auto& candidate : candidates) {
        if (!seen.contains(candidate.first)) {
            seen.insert(candidate.first);
            unique.push_back(candidate);
        }
    }
    // Sorting after the removal makes "b, a, b" and "a, b" the same list, so both lead to the same
    // pick.
    std::stable_sort(
        unique.begin(), unique.end(), [](const auto& a, const auto& b) { return lessByCodeUnits(a.first, b.first); });
    return unique;
}

template <typename T>
std::optional<T> pickFrom(const Prng& prng, QStringView key, const std::vector<std::pair<QString, T>>& candidates)
{
    if (candidates.empty())
        return std::nullopt;
    // A single candidate needs no draw. Other keys are unaffected, since no generator state is
    // shared.
    if (candidates.size() == 1)
        return candidates.front().second;
    const auto unique = uniqueSorted(candidates);
    if (unique.size() == 1)
        return unique.front().second;
    // Scales [0, 1) to an index: 0.5 with three candidates gives floor(1.5) = 1. The min below
    // keeps the index inside the list.
    const auto index = static_cast<std::size_t>(std::floor(prng.getValue(key) * static_cast<double>(unique.size())));
    return unique[std::min(index, unique.size() - 1)].second;
}

} // namespace

std::uint32_t fnv1a(QStringView text)
{
    return fnvUpdate(kFnvOffset, text);
}

std::uint32_t fnv1a(std::initializer_list<QStringView> parts)
{
    std::uint32_t hash = kFnvOffset;
    for (QStringView part : parts)
        hash = fnvUpdate(hash, part);
    return hash;
}

std::uint32_t Mulberry32::nextUint32()
{
    // The state advances only by this constant. The mixing below works on a copy, so it never
    // feeds back into the next step.
    m_state += 0x6D2B79F5u;
    std::uint32_t t = m_state;
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    return t ^ (t >> 14);
}

double roundHalfUp(double value)
{
    // Comparing the fraction gives -2.5 → -2, where std::round gives -3. It also avoids adding 0.5
    // first, which can round a value just under one half up to 1.
    const double floor = std::floor(value);
    return value - floor >= 0.5 ? floor + 1 : floor;
}

std::uint32_t Prng::hash(QStringView key) const
{
    return fnv1a({QStringView(m_seed), u":", key});
}

double Prng::getValue(QStringView key) const
{
    return Mulberry32(hash(key)).next();
}

std::optional<QString> Prng::pick(QStringView key, const QStringList& items) const
{
    std::vector<std::pair<QString, QString>> candidates;
    candidates.reserve(static_cast<std::size_t>(items.size()));
    for (const QString& item : items)
        candidates.emplace_back(item, item);
    return pickFrom(*this, key, candidates);
}

std::optional<double> Prng::pick(QStringView key, const std::vector<double>& items) const
{
    // Numbers sort by their text, not their size: with the texts "10" and "9", 10 comes first.
    std::vector<std::pair<QString, double>> candidates;
    candidates.reserve(items.size());
    for (double item : items)
        candidates.emplace_back(ecmaNumberText(item), item);
    return pickFrom(*this, key, candidates);
}

std::optional<QString> Prng::weightedPick(QStringView key, const std::vector<std::pair<QString, double>>& weights) const
{
    if (weights.empty())
        return std::nullopt;
    if (weights.size() == 1)
        return weights.front().first;
    auto sorted = weights;
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return lessByCodeUnits(a.first, b.first); });
    double sum = 0;
    for (const auto& entry : sorted)
        sum += entry.second;
    // With no weight to share out, the names are picked from evenly under the same key.
    if (sum == 0) {
        QStringList names;
        for (const auto& entry : sorted)
            names << entry.first;
        return pick(key, names);
    }
    const double r = getValue(key) * sum;
    double running = 0;
    for (const auto& entry : sorted) {
        running += entry.second;
        // The strict comparison passes over zero weights. With a=1, b=0, c=3 and a draw of 0.25, r
        // is 1; the totals 1 and 1 don't exceed it, 4 does, so c is chosen.
        if (running > r)
            return entry.first;
    }
    return sorted.back().first;
}

double Prng::floatValue(QStringView key, const Range& range) const
{
    const double lo = std::min(range.min, range.max);
    const double hi = std::max(range.min, range.max);
    double value;
    if (range.step && *range.step > 0) {
        // n whole steps fit, giving n + 1 values. From 0 to 10 by 3, n is 3 and the values are 0,
        // 3, 6 and 9; a draw of 0.5 gives 6. A step of zero or less counts as none.
        const double n = std::floor((hi - lo) / *range.step);
        value = lo + std::floor(getValue(key) * (n + 1)) * *range.step;
    } else {
        value = lo + getValue(key) * (hi - lo);
    }
    return roundHalfUp(value * 10000) / 10000;
}

double Prng::integer(QStringView key, const Range& range) const
{
    const double lo = std::min(range.min, range.max);
    const double hi = std::max(range.min, range.max);
    // The + 1 makes hi reachable: from 2 to 5, a draw of 0.99 gives floor(3.96) + 2 = 5.
    return std::floor(getValue(key) * (hi - lo + 1)) + lo;
}

bool Prng::boolean(QStringView key, double likelihood) const
{
    // The draw stays below 1, so 100 is always true and 0 always false.
    return getValue(key) * 100 < likelihood;
}

QStringList Prng::shuffle(QStringView key, const QStringList& items) const
{
    if (items.size() < 2)
        return items;
    std::vector<std::pair<QString, QString>> candidates;
    for (const QString& item : items)
        candidates.emplace_back(item, item);
    QStringList list;
    for (auto& entry : uniqueSorted(candidates))
        list << entry.second;
    Mulberry32 generator(hash(key));
    for (qsizetype i = list.size() - 1; i > 0; --i) {
        // j runs from 0 to i inclusive, so an item may stay in place. The range shrinks with i,
        // leaving placed items alone.
        const auto j = static_cast<qsizetype>(std::floor(generator.next() * static_cast<double>(i + 1)));
        list.swapItemsAt(i, j);
    }
    return list;
}

} // namespace kladdora::avatars
