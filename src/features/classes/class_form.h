// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>

namespace kladdora {

// What the class dialog answers when the user confirms it.
struct ClassFormResult {
    QString name; // trimmed, never empty
    std::int64_t startYear = 0; // the calendar year in which the school year begins
    QDate secondHalfStart; // the first day of the second half-year

    bool operator==(const ClassFormResult&) const = default;
};

// The school year that is running (or about to begin) on `today`: from
// August on the current calendar year, before that the previous one.
int defaultStartYear(const QDate& today);

// The start years the class dialog offers: one year before the default to
// two years after it, plus `extraYear` (the edited class's own year, or the
// year selected when the dialog opens), ascending, without repeats.
QList<int> startYearOptions(int defaultYear, int extraYear);

} // namespace kladdora
