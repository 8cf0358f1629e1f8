// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/date_format.h"
#include "printers.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

TEST(FormatDate, TwoDigitDayAndMonthFourDigitYear)
{
    EXPECT_EQ(formatDate(QDate(2025, 1, 5)), QStringLiteral("05.01.2025"));
    EXPECT_EQ(formatDate(QDate(2025, 3, 14)), QStringLiteral("14.03.2025"));
    EXPECT_EQ(formatDate(QDate(1999, 12, 31)), QStringLiteral("31.12.1999"));
    // An invalid date gives empty text, not a placeholder.
    EXPECT_EQ(formatDate(QDate()), QString());
}

TEST(FormatDateTime, LocalTimeWithComma)
{
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2025, 1, 5), QTime(7, 3))), QStringLiteral("05.01.2025, 07:03"));
    // Seconds are cut off, not rounded: 08:05:59 stays 08:05.
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2025, 3, 14), QTime(8, 5, 59))), QStringLiteral("14.03.2025, 08:05"));
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2025, 3, 14), QTime(23, 59))), QStringLiteral("14.03.2025, 23:59"));
}

TEST(FormatDateTime, ShowsOtherZonesInLocalTime)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(1736060580, QTimeZone::utc());
    const QDateTime local = utc.toLocalTime();
    // The expected text is derived through toLocalTime, so the test holds in whatever time zone
    // the machine uses. A fixed text would fail in others.
    EXPECT_EQ(formatDateTime(utc), formatDateTime(local));
    EXPECT_EQ(formatDateTime(local), formatDate(local.date()) + QStringLiteral(", ") + local.time().toString(u"HH:mm"));
}

struct SchoolYearCase {
    int startYear;
    const char* text;
};

class FormatSchoolYearTest : public testing::TestWithParam<SchoolYearCase> { };

TEST_P(FormatSchoolYearTest, LastTwoDigitsOfBothYears)
{
    EXPECT_EQ(formatSchoolYear(GetParam().startYear), QString::fromLatin1(GetParam().text)) << GetParam().startYear;
}

// Both halves are taken modulo 100 and padded to two digits: 2099 gives 99/00 and 5 gives 05/06.
// For -1 the plain C++ remainder would be -1, but 99 is wanted. With the largest int, adding 1
// before taking the remainder would overflow; the answer is still 47/48.
INSTANTIATE_TEST_SUITE_P(Cases, FormatSchoolYearTest,
    testing::Values(SchoolYearCase {2024, "24/25"}, SchoolYearCase {2009, "09/10"}, SchoolYearCase {2099, "99/00"},
        SchoolYearCase {2000, "00/01"}, SchoolYearCase {1999, "99/00"}, SchoolYearCase {5, "05/06"},
        SchoolYearCase {-1, "99/00"}, SchoolYearCase {2147483647, "47/48"}));

} // namespace
} // namespace kladdora
