/*
 * Converts between dates and day counts by starting the year on 1 March, which puts the leap day
 * last, and by working in 400-year eras of 146097 days. For valid dates the two conversions undo
 * each other.
 */
#pragma once

#include <QtGlobal>

namespace QuorvelAPI::CivilDate {

// Proleptic Gregorian dates as counts of days since 1970-01-01
// (H. Hinnant's algorithms). Any year an int64 count of days holds.

constexpr bool isLeapYear(qint64 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` 1…12.
constexpr int daysInMonth(qint64 year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a valid date.
constexpr qint64 daysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2;
    // Rounds down for negative years, where "/" alone would round towards zero: year -1 gives era
    // -1 and yoe 399, so yoe stays within 0…399.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yoe = year - era * 400;
    // March counts as month 0: 1 April gives (153 + 2) / 5 = 31.
    const qint64 doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Date {
    qint64 year;
    int month;
    int day;

    friend constexpr bool operator==(const Date&, const Date&) = default;
};

// The date `days` after 1970-01-01.
constexpr Date civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 doe = days - era * 146097;
    // Takes the leap days out before dividing: for days = -1, doe is 135079 and (135079 - 92 + 3)
    // / 365 = 369, which in era 4 is 1969.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2), month, day};
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2000, 3, 1) == 11017);
static_assert(civilFromDays(-1) == Date{1969, 12, 31});
static_assert(civilFromDays(daysFromCivil(-400, 2, 29)) == Date{-400, 2, 29});

} // namespace QuorvelAPI::CivilDate
