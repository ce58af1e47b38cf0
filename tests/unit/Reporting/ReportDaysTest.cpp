// Report periods, day ranges, their shifting and their labels.
#include "Reporting/DayRange.h"
#include "Reporting/ReportPeriod.h"
#include "Reporting/ReportSettings.h"

#include "support/ReportPrinters.h"
#include "support/TimePrinters.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

using namespace QuorvelKit;

namespace {

// Gives table rows a typed DayRange, which also fits the std::optional<DayRange> column further
// down. The helper does not check the order of the days: the "reversed" row relies on it passing
// 20 December before 14 December as written.
DayRange dayRange(DayKey from, DayKey to) { return DayRange{from, to}; }

// Stands in for today, so no expectation depends on the clock. Expected dates in several tests are
// worked out from it, and moving it means working them out again.
const DayKey oneWednesday{2026, 12, 16};

} // namespace

// Week starts count from Sunday as 0. The expected week begins on the latest such weekday that is
// not after today: with 4, Thursday, 16 December goes back (3 - 4) modulo 7 = 6 days to the 10th,
// which makes today the last day of its week.
TEST(ReportPeriods, EveryPeriodOnOneWednesday)
{
    using P = ReportPeriod;
    const struct {
        P period;
        // Signed on purpose: -6 and 8 must both act as 1. In C++ -6 % 7 is -6, so a plain
        // remainder would not give Monday.
        qint64 weekStart;
        DayRange range;
    } cases[] = {
        {P::today, 1, dayRange({2026, 12, 16}, {2026, 12, 16})},
        {P::yesterday, 1, dayRange({2026, 12, 15}, {2026, 12, 15})},
        {P::thisWeek, 1, dayRange({2026, 12, 14}, {2026, 12, 20})},
        {P::thisWeek, 0, dayRange({2026, 12, 13}, {2026, 12, 19})},
        {P::thisWeek, 4, dayRange({2026, 12, 10}, {2026, 12, 16})},
        {P::lastWeek, 1, dayRange({2026, 12, 7}, {2026, 12, 13})},
        {P::lastWeek, 0, dayRange({2026, 12, 6}, {2026, 12, 12})},
        {P::lastWeek, 4, dayRange({2026, 12, 3}, {2026, 12, 9})},
        {P::thisMonth, 1, dayRange({2026, 12, 1}, {2026, 12, 31})},
        {P::lastMonth, 1, dayRange({2026, 11, 1}, {2026, 11, 30})},
        {P::thisYear, 1, dayRange({2026, 1, 1}, {2026, 12, 31})},
        {P::lastYear, 1, dayRange({2025, 1, 1}, {2025, 12, 31})},
        // Week starts outside 0 … 6 count modulo 7.
        {P::thisWeek, 8, dayRange({2026, 12, 14}, {2026, 12, 20})},
        {P::thisWeek, -6, dayRange({2026, 12, 14}, {2026, 12, 20})},
    };
    for (const auto& c : cases) {
        // Several rows share a period, so the trace needs the week start as well to tell them
        // apart.
        SCOPED_TRACE(ReportPeriods::name(c.period).toStdString() + " weekStart " + std::to_string(c.weekStart));
        EXPECT_EQ(ReportPeriods::range(c.period, std::nullopt, oneWednesday, c.weekStart), c.range);
    }
}

// Dates where stepping back changes the month's length or the year. From 31 March, keeping the day
// number while going back one month would land on 31 February and spill into March; the expected
// range is the whole of February, 28 days in 2026 and 29 in 2024.
TEST(ReportPeriods, EdgesOfMonthsAndYears)
{
    using P = ReportPeriod;
    const struct {
        const char* name;
        P period;
        // Set per row, unlike in the previous test, because the edge lies in today's date and not
        // in the period.
        DayKey today;
        DayRange range;
    } cases[] = {
        {"yesterday on New Year's Day", P::yesterday, {2026, 1, 1}, dayRange({2025, 12, 31}, {2025, 12, 31})},
        {"last month at the end of March", P::lastMonth, {2026, 3, 31}, dayRange({2026, 2, 1}, {2026, 2, 28})},
        {"last month in a leap year", P::lastMonth, {2024, 3, 15}, dayRange({2024, 2, 1}, {2024, 2, 29})},
        {"last month in January", P::lastMonth, {2026, 1, 10}, dayRange({2025, 12, 1}, {2025, 12, 31})},
        {"a week across New Year", P::thisWeek, {2026, 12, 31}, dayRange({2026, 12, 28}, {2027, 1, 3})},
        {"last week across New Year", P::lastWeek, {2027, 1, 5}, dayRange({2026, 12, 28}, {2027, 1, 3})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The week start is fixed at Monday: 5 January 2027 is a Tuesday, its week starts on the
        // 4th, and last week therefore runs from 28 December to 3 January.
        EXPECT_EQ(ReportPeriods::range(c.period, std::nullopt, c.today, 1), c.range);
    }
}

TEST(ReportPeriods, CustomRangeOrTheWeekOfToday)
{
    // Monday to Sunday around oneWednesday, the fallback for a custom range that is absent or
    // reversed. A reversed range is not put in order by swapping its ends. Here the swap would
    // give this same week, so the row cannot tell the two apart.
    const DayRange week = dayRange({2026, 12, 14}, {2026, 12, 20});
    const struct {
        const char* name;
        std::optional<DayRange> custom;
        DayRange range;
    } cases[] = {
        {"given", dayRange({2026, 12, 1}, {2026, 12, 31}), dayRange({2026, 12, 1}, {2026, 12, 31})},
        {"one day", dayRange({2026, 12, 16}, {2026, 12, 16}), dayRange({2026, 12, 16}, {2026, 12, 16})},
        {"reversed", dayRange({2026, 12, 20}, {2026, 12, 14}), week},
        {"none", std::nullopt, week},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportPeriods::range(ReportPeriod::custom, c.custom, oneWednesday, 1), c.range);
    }
    // A custom range counts only for the custom period.
    EXPECT_EQ(ReportPeriods::range(ReportPeriod::today, dayRange({2026, 1, 1}, {2026, 1, 2}), oneWednesday, 1),
              dayRange(oneWednesday, oneWednesday));
}

// A range made of whole calendar months moves by that number of months, other ranges move by their
// count of days. So 1 to 28 February becomes the 31 days of March, while 2 to 28 February, 27
// days, becomes 1 to 27 March.
TEST(DayRange, CountsAndShifts)
{
    // Both ends belong to the range, so a range from a day to itself counts one day and not zero.
    EXPECT_EQ(dayRange(oneWednesday, oneWednesday).dayCount(), 1);
    EXPECT_EQ(dayRange({2026, 2, 1}, {2026, 2, 28}).dayCount(), 28);
    EXPECT_EQ(dayRange({2024, 2, 1}, {2024, 2, 29}).dayCount(), 29);
    EXPECT_EQ(DayRange::month(2024, 2), dayRange({2024, 2, 1}, {2024, 2, 29}));
    // Months past December carry into the next year: month 13 of 2026 is January 2027.
    EXPECT_EQ(DayRange::month(2026, 13), dayRange({2027, 1, 1}, {2027, 1, 31}));

    const struct {
        const char* name;
        DayRange range;
        // Counts steps of the range's own length, not days: 1 moves 15 January to 14 February, 31
        // days, on to 15 February to 17 March, and -1 moves a quarter back three months.
        qint64 by;
        DayRange shifted;
    } cases[] = {
        {"February to March", dayRange({2026, 2, 1}, {2026, 2, 28}), 1, dayRange({2026, 3, 1}, {2026, 3, 31})},
        {"March back to February", dayRange({2026, 3, 1}, {2026, 3, 31}), -1, dayRange({2026, 2, 1}, {2026, 2, 28})},
        {"a quarter on", dayRange({2026, 1, 1}, {2026, 3, 31}), 1, dayRange({2026, 4, 1}, {2026, 6, 30})},
        {"a quarter back", dayRange({2026, 1, 1}, {2026, 3, 31}), -1, dayRange({2025, 10, 1}, {2025, 12, 31})},
        {"a year back", dayRange({2026, 1, 1}, {2026, 12, 31}), -1, dayRange({2025, 1, 1}, {2025, 12, 31})},
        {"a leap year on", dayRange({2023, 1, 1}, {2023, 12, 31}), 1, dayRange({2024, 1, 1}, {2024, 12, 31})},
        {"31 days", dayRange({2026, 1, 15}, {2026, 2, 14}), 1, dayRange({2026, 2, 15}, {2026, 3, 17})},
        {"a week back", dayRange({2026, 12, 14}, {2026, 12, 20}), -1, dayRange({2026, 12, 7}, {2026, 12, 13})},
        {"a week over New Year", dayRange({2026, 12, 28}, {2027, 1, 3}), 1, dayRange({2027, 1, 4}, {2027, 1, 10})},
        {"one day", dayRange(oneWednesday, oneWednesday), 1, dayRange({2026, 12, 17}, {2026, 12, 17})},
        {"the last day of a month", dayRange({2026, 1, 31}, {2026, 1, 31}), 1, dayRange({2026, 2, 1}, {2026, 2, 1})},
        {"not from the first", dayRange({2026, 2, 2}, {2026, 2, 28}), 1, dayRange({2026, 3, 1}, {2026, 3, 27})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.range.shifted(c.by), c.shifted);
    }
}

namespace {

// The labels and a few ranges, as every machine must write them.
void expectLabelsAndRanges()
{
    // The first day leaves out what it shares with the last: the year when both lie in one year,
    // and the month too when that is the same. A single day is written once, with its weekday.
    const struct {
        DayRange range;
        const char* label;
    } cases[] = {
        {dayRange({2026, 12, 16}, {2026, 12, 16}), "Wed, 16 Dec 2026"},
        {dayRange({2026, 12, 28}, {2027, 1, 3}), "28 Dec 2026 \u2013 3 Jan 2027"},
        {dayRange({2026, 11, 30}, {2026, 12, 6}), "30 Nov \u2013 6 Dec 2026"},
        {dayRange({2026, 12, 14}, {2026, 12, 20}), "14 \u2013 20 Dec 2026"},
        {dayRange({2026, 11, 30}, {2026, 12, 1}), "30 Nov \u2013 1 Dec 2026"},
        {dayRange({2026, 1, 1}, {2026, 12, 31}), "1 Jan \u2013 31 Dec 2026"},
        {dayRange({2026, 12, 31}, {2027, 1, 1}), "31 Dec 2026 \u2013 1 Jan 2027"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.range.label(), QString::fromUtf8(c.label));
    }
    // Day arithmetic is repeated here, beside the labels, so that it also runs under the far-off
    // zone, where a detour through local time could move a day.
    EXPECT_EQ(ReportPeriods::range(ReportPeriod::thisWeek, std::nullopt, oneWednesday, 1),
              dayRange({2026, 12, 14}, {2026, 12, 20}));
    EXPECT_EQ(dayRange({2026, 3, 1}, {2026, 3, 31}).shifted(-1), dayRange({2026, 2, 1}, {2026, 2, 28}));
    EXPECT_EQ(oneWednesday.weekdayIndex(), 3);
}

// The process's zone and languages set far from UTC and English, until the
// end of the scope.
class FarAwayMachine {
public:
    // The initialisers read the old settings before the body replaces them. The C library, ICU and
    // Qt hold their defaults separately, so each is saved and set on its own.
    FarAwayMachine()
        : m_zone(icu::TimeZone::createDefault())
        , m_icuLocale(icu::Locale::getDefault())
        , m_tz(qgetenv("TZ"))
        , m_hadTz(qEnvironmentVariableIsSet("TZ"))
        , m_qtLocale(QLocale())
    {
        qputenv("TZ", "Pacific/Kiritimati");
        // The C library takes up a changed TZ for local time here; setting the variable alone need
        // not reach it.
        tzset();
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(u"Pacific/Kiritimati"));
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("de_DE"), status);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~FarAwayMachine()
    {
        // An unset TZ and an empty one read alike through qgetenv, so the separate flag decides
        // between writing the old value back and removing the variable.
        if (m_hadTz) qputenv("TZ", m_tz);
        else qunsetenv("TZ");
        tzset();
        // adoptDefault takes ownership, hence release(): with get() the zone would be deleted
        // twice.
        icu::TimeZone::adoptDefault(m_zone.release());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_icuLocale, status);
        QLocale::setDefault(m_qtLocale);
    }
    // A second object holding the same saved state would put it back at a moment of its own.
    FarAwayMachine(const FarAwayMachine&) = delete;
    FarAwayMachine& operator=(const FarAwayMachine&) = delete;

private:
    std::unique_ptr<icu::TimeZone> m_zone;
    icu::Locale m_icuLocale;
    QByteArray m_tz;
    bool m_hadTz;
    QLocale m_qtLocale;
};

} // namespace

TEST(DayRange, LabelsReadTheSameOnEveryMachine)
{
    {
        // The block ends this trace before the far-off run starts, so failures there do not carry
        // both names.
        SCOPED_TRACE("here");
        expectLabelsAndRanges();
    }
    // Must be a named object: a temporary would restore the settings at the end of this statement,
    // before the second run.
    const FarAwayMachine far;
    SCOPED_TRACE("Pacific/Kiritimati, German");
    expectLabelsAndRanges();
    // Formatters made in the far-off settings write the same.
    EXPECT_EQ((DayKey{2026, 3, 1}).formatted(QStringLiteral("EEEE d MMMM")), QStringLiteral("Sunday 1 March"));
}
