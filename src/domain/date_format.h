// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kladdora {

// Fixed German date texts, independent of the locale.

// "dd.MM.yyyy", e.g. "14.03.2025"; empty for an invalid date.
QString formatDate(const QDate& date);

// "dd.MM.yyyy, HH:mm" in local time, e.g. "14.03.2025, 08:05"; empty for an
// invalid date-time.
QString formatDateTime(const QDateTime& dateTime);

// The school year starting in `startYear`: the last two digits of both years,
// "24/25" for 2024, "09/10" for 2009, "99/00" for 2099.
QString formatSchoolYear(int startYear);

} // namespace kladdora
