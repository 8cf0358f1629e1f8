// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>

namespace kladdora {

// The order of a German class list, the one order in which every list and
// report of the program shows names: German collation, ignoring case. An
// umlaut sorts as its base letter ("ä" after "a" and before "b") and "ß" as
// "ss"; only where nothing else differs does "Müller" follow "Muller" and
// "Strauß" follow "Strauss". Texts are compared as written: "van der Berg"
// sorts under "v".
//
// Each returns a negative number, zero or a positive number as `a` sorts
// before, together with or after `b`. Safe on any thread; each thread builds
// its collator once.
int compareNameText(QStringView a, QStringView b);

// Persons by last name, then first name, then id: two students never compare
// equal, so an order of them is the same whatever order they came in.
int comparePersons(
    QStringView lastA, QStringView firstA, std::int64_t idA, QStringView lastB, QStringView firstB, std::int64_t idB);

// Orders rows that carry `lastName`, `firstName` and `id` (students) in the
// order above.
template <typename Row> void sortByName(QList<Row>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return comparePersons(a.lastName, a.firstName, a.id, b.lastName, b.firstName, b.id) < 0;
    });
}

} // namespace kladdora
