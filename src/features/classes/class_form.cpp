// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/classes/class_form.h"

#include <algorithm>

namespace kladdora {

int defaultStartYear(const QDate& today)
{
    return today.month() < 8 ? today.year() - 1 : today.year();
}

QList<int> startYearOptions(int defaultYear, int extraYear)
{
    QList<int> years;
    for (int year = defaultYear - 1; year <= defaultYear + 2; ++year)
        years.append(year);
    // Default 2024 with extra 2019 gives 2019, 2023, 2024, 2025, 2026; the sort moves the appended
    // year into place.
    if (!years.contains(extraYear))
        years.append(extraYear);
    std::sort(years.begin(), years.end());
    return years;
}

} // namespace kladdora
