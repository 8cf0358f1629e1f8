// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/date_format.h"

namespace kladdora {

namespace {

// Formats dates with fixed patterns and school years as two padded digit pairs.
QString twoDigitYear(long long year)
{
    // The remainder of a negative year is negative; adding 100 first turns -1 into 99.
    const long long lastTwo = ((year % 100) + 100) % 100;
    return QStringLiteral("%1").arg(lastTwo, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatDate(const QDate& date)
{
    return date.toString(u"dd.MM.yyyy");
}

QString formatDateTime(const QDateTime& dateTime)
{
    return dateTime.toLocalTime().toString(u"dd.MM.yyyy, HH:mm");
}

QString formatSchoolYear(int startYear)
{
    // Widened before adding, so the largest int does not overflow.
    return twoDigitYear(startYear) + QLatin1Char('/') + twoDigitYear(static_cast<long long>(startYear) + 1);
}

} // namespace kladdora
