/*
 * Covers the user's calendar: turning instants into days and clock times and back, counting days
 * and weeks, writing dates and reading typed ones. Most tests run tables against Berlin, whose
 * clock changes on 31 March and 27 October 2024 make days of 23 and 25 hours; Santiago and Havana
 * add changes at midnight itself. Expected instants come from at(), which reads the clock in
 * Berlin unless told otherwise, or are built in UTC where a local time would be ambiguous. The
 * parsers build on the day arithmetic, so a change to the first or second occurrence of a repeated
 * hour affects both. Extreme values must saturate, not overflow.
 */
#include "Time/UserTime.h"

#include <QDateTime>
#include <QTimeZone>

#include "support/TimeEntries.h"
#include "support/TimePrinters.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using QuorvelTest::at;

namespace {

// The defaults match the zone that at() uses, so a test can name only the setting it varies. The
// zone has to exist, as it is dereferenced after the check.
UserTime makeUserTime(const char* zone = "Europe/Berlin", qint64 weekStart = 1, bool hour12 = false,
                      Durations::Format format = Durations::Format::hms)
{
    const auto tz = UserTime::timeZoneNamed(QString::fromLatin1(zone));
    EXPECT_TRUE(tz) << zone;
    return UserTime(*tz, weekStart, hour12, format);
}

std::string dayText(const DayKey& d) { return d.description().toStdString(); }

} // namespace

TEST(UserTime, ZonesAndEquality)
{
    EXPECT_TRUE(UserTime::timeZoneNamed("Europe/Berlin"));
    EXPECT_FALSE(UserTime::timeZoneNamed("Europe/Atlantis"));
    EXPECT_FALSE(UserTime::timeZoneNamed(""));
    // ICU uses this identifier for a zone it cannot resolve. It has to count as not found, or a
    // misspelt name would quietly behave like GMT.
    EXPECT_FALSE(UserTime::timeZoneNamed("Etc/Unknown"));
    EXPECT_TRUE(UserTime::systemTimeZone());

    // The calendar takes no part: two separately made values are equal.
    EXPECT_EQ(makeUserTime(), makeUserTime());
    // The two zones share their present clock, so equality has to go by the zone's identity and
    // not by its offset.
    EXPECT_NE(makeUserTime(), makeUserTime("Europe/Paris"));
    EXPECT_NE(makeUserTime(), makeUserTime("Europe/Berlin", 0));
    EXPECT_NE(makeUserTime(), makeUserTime("Europe/Berlin", 1, true));
    EXPECT_NE(makeUserTime(), makeUserTime("Europe/Berlin", 1, false, Durations::Format::hm));
    // weekStart keeps its given value even where it means the same weekday.
    EXPECT_NE(makeUserTime("Europe/Berlin", 8), makeUserTime("Europe/Berlin", 1));
    EXPECT_EQ(makeUserTime("Europe/Berlin", 8).weekStart(), 8);
}

TEST(UserTime, CalendarFollowsTheSettings)
{
    const UserTime t = makeUserTime("America/New_York", 1);
    EXPECT_EQ(t.timeZoneIdentifier(), "America/New_York");
    // Settings count weekdays from 0 for Sunday, ICU from 1. Monday is therefore 1 here and 2 as
    // UCAL_MONDAY, and the values below show that the shift also works for -1 and 7.
    EXPECT_EQ(t.calendar().getFirstDayOfWeek(), UCAL_MONDAY);
    EXPECT_STREQ(t.calendar().getType(), "gregorian");
    EXPECT_EQ(makeUserTime("UTC", 0).calendar().getFirstDayOfWeek(), UCAL_SUNDAY);
    EXPECT_EQ(makeUserTime("UTC", 6).calendar().getFirstDayOfWeek(), UCAL_SATURDAY);
    EXPECT_EQ(makeUserTime("UTC", -1).calendar().getFirstDayOfWeek(), UCAL_SATURDAY);
    EXPECT_EQ(makeUserTime("UTC", 7).calendar().getFirstDayOfWeek(), UCAL_SUNDAY);
}

TEST(UserTime, DayKeyAndStartOfDay)
{
    const UserTime t = makeUserTime();
    struct Case {
        Instant instant;
        DayKey day;
    };
    // The rows sit on the edges of a day: its first instant, its last second, one millisecond
    // before the next midnight, the first instant after the spring gap and a time inside the
    // repeated autumn hour. Instant 0 is 01:00 in Berlin, so it is already 1 January 1970 there.
    const Case cases[] = {
        {at(2024, 3, 5, 0, 0), {2024, 3, 5}},
        {at(2024, 3, 5, 23, 59, 59), {2024, 3, 5}},
        {Instant::fromMillis(at(2024, 3, 6).flooredMillis() - 1), {2024, 3, 5}},
        {at(2024, 3, 31, 3, 0), {2024, 3, 31}},
        {at(2024, 10, 27, 2, 30), {2024, 10, 27}},
        {Instant::fromMillis(0), {1970, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dayText(c.day));
        EXPECT_EQ(t.dayKey(c.instant), c.day);
    }
    EXPECT_EQ(t.startOfDay({2024, 3, 5}), at(2024, 3, 5));
    EXPECT_EQ(t.startOfDay({2024, 3, 31}), at(2024, 3, 31));
    EXPECT_EQ(t.startOfDay({2024, 10, 27}), at(2024, 10, 27));
    // Out-of-range fields carry over.
    EXPECT_EQ(t.startOfDay({2024, 2, 30}), at(2024, 3, 1));
    // Month 13 of 2024 becomes January 2025. Typed dates are stricter: parseNumericDate refuses
    // such a month.
    EXPECT_EQ(t.startOfDay({2024, 13, 1}), at(2025, 1, 1));
}

TEST(UserTime, StartOfDayIsTheDaysFirstInstant)
{
    // Santiago skips 00:00–01:00 on 2024-09-08: the day starts at 01:00.
    const UserTime santiago = makeUserTime("America/Santiago");
    EXPECT_EQ(santiago.startOfDay({2024, 9, 8}), at(2024, 9, 8, 1, 0, 0, "America/Santiago"));
    // The start must map back to its own day. A start computed as the missing midnight could fall
    // on the 7th, and stepping through days would then stick or repeat one.
    EXPECT_EQ(santiago.dayKey(santiago.startOfDay({2024, 9, 8})), (DayKey{2024, 9, 8}));
    EXPECT_EQ(santiago.addingDays(1, {2024, 9, 7}), (DayKey{2024, 9, 8}));
    // The 8th has only 23 hours here, so dividing the elapsed 47 hours by 24 would give 1.
    EXPECT_EQ(santiago.daysBetween({2024, 9, 7}, {2024, 9, 9}), 2);

    // Havana repeats 00:00–01:00 on 2024-11-03: the day starts at the first
    // midnight, one hour before 01:00 standard time.
    const UserTime havana = makeUserTime("America/Havana");
    // 01:00 standard time in Havana is 06:00 UTC. It is built in UTC because the local clock
    // around it is ambiguous.
    const Instant oneStandard = Instant::fromMillis(
        QDateTime(QDate(2024, 11, 3), QTime(6, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    // Summer time is UTC-4, so the first midnight is 04:00 UTC and the repeated one 05:00. The
    // start is therefore two hours before 06:00, in microseconds.
    EXPECT_EQ(havana.startOfDay({2024, 11, 3}).micros, oneStandard.micros - 2 * 3'600'000'000LL);
    // One microsecond earlier is already the day before, which shows that no earlier instant
    // belongs to the 3rd.
    EXPECT_EQ(havana.dayKey(Instant::fromMicros(havana.startOfDay({2024, 11, 3}).micros - 1)),
              (DayKey{2024, 11, 2}));
}

TEST(UserTime, DateAtTime)
{
    const UserTime t = makeUserTime();
    EXPECT_EQ(t.dateAtTime({2024, 3, 5}, 9, 30), at(2024, 3, 5, 9, 30));
    // Hour 24 is accepted as the following midnight, which lets the end of a day be written as a
    // clock time, across a year's end too.
    EXPECT_EQ(t.dateAtTime({2024, 3, 5}, 24, 0), at(2024, 3, 6, 0, 0));
    EXPECT_EQ(t.dateAtTime({2024, 12, 31}, 24, 0), at(2025, 1, 1, 0, 0));
    EXPECT_EQ(t.dateAtTime({2024, 3, 5}, 0, 90), at(2024, 3, 5, 1, 30));
    // Across the spring change the day still has its own hours.
    EXPECT_EQ(t.dateAtTime({2024, 3, 31}, 12, 0), at(2024, 3, 31, 12, 0));
    // Adding twelve real hours to midnight would give 11:00 on this 25-hour day and 13:00 on the
    // 23-hour one, so the clock time has to be set as calendar fields.
    EXPECT_EQ(t.dateAtTime({2024, 10, 27}, 12, 0), at(2024, 10, 27, 12, 0));
    // A repeated hour means its first occurrence (summer time, UTC+2).
    EXPECT_EQ(t.dateAtTime({2024, 10, 27}, 2, 30).micros,
              Instant::fromMillis(QDateTime(QDate(2024, 10, 27), QTime(0, 30), QTimeZone::utc())
                                      .toMSecsSinceEpoch()).micros);
}

TEST(UserTime, AddingDays)
{
    const UserTime t = makeUserTime();
    struct Case {
        DayKey from;
        qint64 days;
        DayKey to;
    };
    // Steps are calendar days and not blocks of 24 hours: midnight on 27 October plus 24 hours is
    // 23:00 of the same day, yet one day on must be the 28th. A start that does not exist is
    // normalised even with a step of 0, so 31 February 2024 becomes 2 March.
    const Case cases[] = {
        {{2024, 2, 28}, 1, {2024, 2, 29}},
        {{2024, 3, 1}, -1, {2024, 2, 29}},
        {{2023, 2, 28}, 1, {2023, 3, 1}},
        {{2024, 3, 30}, 1, {2024, 3, 31}},   // spring change
        {{2024, 3, 31}, 1, {2024, 4, 1}},
        {{2024, 4, 1}, -2, {2024, 3, 30}},
        {{2024, 10, 26}, 1, {2024, 10, 27}}, // autumn change
        {{2024, 10, 27}, 1, {2024, 10, 28}},
        {{2024, 10, 28}, -2, {2024, 10, 26}},
        {{2024, 12, 31}, 1, {2025, 1, 1}},
        {{2024, 3, 5}, 0, {2024, 3, 5}},
        {{2024, 3, 5}, 365, {2025, 3, 5}},
        {{2024, 2, 31}, 0, {2024, 3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dayText(c.from) + " + " + std::to_string(c.days));
        EXPECT_EQ(t.addingDays(c.days, c.from), c.to);
    }
    // Absurd counts saturate instead of overflowing.
    EXPECT_GT(t.addingDays(std::numeric_limits<qint64>::max(), {2024, 3, 5}).year, 2024);
    // Only the direction is checked, since the exact limit is not part of the contract. A wrapped
    // sum would land on the wrong side of 2024.
    EXPECT_LT(t.addingDays(std::numeric_limits<qint64>::min(), {2024, 3, 5}).year, 2024);
}

TEST(UserTime, DaysBetween)
{
    const UserTime t = makeUserTime();
    struct Case {
        DayKey from;
        DayKey to;
        qint64 days;
    };
    // The sign follows the direction from the first day to the second. From 30 March to 1 April
    // only 47 hours pass, so truncated hours would give 1 where 2 is right; the autumn pair covers
    // 49.
    const Case cases[] = {
        {{2024, 3, 1}, {2024, 2, 28}, -2},
        {{2024, 2, 28}, {2024, 3, 1}, 2},
        {{2024, 3, 5}, {2024, 3, 5}, 0},
        {{2024, 3, 30}, {2024, 4, 1}, 2},     // over a 23-hour day
        {{2024, 10, 26}, {2024, 10, 28}, 2},  // over a 25-hour day
        {{2024, 10, 28}, {2024, 3, 30}, -212},
        {{2023, 1, 1}, {2024, 1, 1}, 365},
        {{2024, 1, 1}, {2025, 1, 1}, 366},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dayText(c.from) + " to " + dayText(c.to));
        EXPECT_EQ(t.daysBetween(c.from, c.to), c.days);
    }
}

TEST(UserTime, StartOfWeek)
{
    const Instant sunday = at(2024, 3, 10, 15, 0); // Sunday
    struct Case {
        qint64 weekStart;
        DayKey start;
    };
    // The step back is the weekday minus the week start, modulo 7. For this Sunday, weekday 0, a
    // start of 10 counts as 3 and gives 4 days back, to 6 March. Reducing before subtracting
    // matters at the 64-bit limits, where the subtraction itself could overflow.
    const Case cases[] = {
        {0, {2024, 3, 10}},
        {1, {2024, 3, 4}},
        {2, {2024, 3, 5}},
        {6, {2024, 3, 9}},
        // outside 0…6, taken modulo 7
        {7, {2024, 3, 10}},
        {8, {2024, 3, 4}},
        {-1, {2024, 3, 9}},
        {10, {2024, 3, 6}},
        {-8, {2024, 3, 9}},
        {std::numeric_limits<qint64>::min(), {2024, 3, 9}}, // -2^63 ≡ 6
        {std::numeric_limits<qint64>::max(), {2024, 3, 10}}, // 2^63 - 1 ≡ 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weekStart);
        const UserTime t = makeUserTime("Europe/Berlin", c.weekStart);
        EXPECT_EQ(t.startOfWeek(sunday), c.start);
    }

    // Whatever the week start, the result is never after the day and at most
    // six days before it.
    for (qint64 weekStart = -15; weekStart <= 15; ++weekStart) {
        // The range takes in each remainder modulo 7 from both negative and positive values, and
        // the fourteen days below are two full weeks, so each weekday meets each week start.
        const UserTime t = makeUserTime("Europe/Berlin", weekStart);
        for (int d = 1; d <= 14; ++d) {
            SCOPED_TRACE(std::to_string(weekStart) + " day " + std::to_string(d));
            const DayKey day{2024, 3, d};
            // A negative result would mean that the week starts after the day, and 7 or more that
            // a nearer start was missed.
            const qint64 back = t.daysBetween(t.startOfWeek(at(2024, 3, d, 12)), day);
            EXPECT_GE(back, 0);
            EXPECT_LE(back, 6);
        }
    }
}

TEST(UserTime, HourAndMinute)
{
    const UserTime t = makeUserTime();
    // Seconds are cut off, not rounded: 9:52:59 stays 9:52. The shown minute would otherwise run
    // ahead of the clock.
    EXPECT_EQ(t.hourAndMinute(at(2024, 3, 5, 9, 52, 59)), (HourMinute{9, 52}));
    EXPECT_EQ(t.hourAndMinute(at(2024, 3, 31, 3, 0)), (HourMinute{3, 0}));
    EXPECT_EQ(makeUserTime("UTC").hourAndMinute(at(2024, 3, 5, 9, 52)), (HourMinute{8, 52}));
}

TEST(UserTime, DayTitle)
{
    const UserTime t = makeUserTime();
    const Instant now = at(2024, 3, 5, 0, 10); // Tuesday
    struct Case {
        DayKey day;
        Instant now;
        const char* title;
    };
    // The words go by the day's distance from now, before the year is looked at, so 31 December is
    // "Yesterday" on 1 January. Other days get a date, with the year added only when it differs
    // from the year of now. The day after today has no word of its own. "Sept" is the British
    // short form, so it is four letters long where "Mar" is three.
    const Case cases[] = {
        {{2024, 3, 5}, now, "Today"},
        {{2024, 3, 4}, now, "Yesterday"},
        {{2024, 3, 3}, now, "Sun, 3 Mar"},
        {{2024, 3, 6}, now, "Wed, 6 Mar"},
        {{2024, 9, 12}, now, "Thu, 12 Sept"},
        {{2023, 3, 5}, now, "Sun, 5 Mar 2023"},
        {{2024, 1, 1}, at(2024, 1, 1, 9), "Today"},
        {{2023, 12, 31}, at(2024, 1, 1, 9), "Yesterday"},
        {{2023, 12, 30}, at(2024, 1, 1, 9), "Sat, 30 Dec 2023"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dayText(c.day));
        EXPECT_EQ(t.dayTitle(c.day, c.now), c.title);
    }
    // The day of now is the user's day, not UTC's: 00:10 in Berlin is still
    // the day before in UTC.
    EXPECT_EQ(makeUserTime("UTC").dayTitle({2024, 3, 4}, now), "Today");
}

TEST(UserTime, FormatDateUsesTheZoneAndBritishNames)
{
    // The same instant is 22:30 in UTC and 07:30 the next morning in Tokyo, so a wrong zone
    // changes the weekday as well as the hour.
    const Instant instant = at(2024, 3, 5, 23, 30);
    EXPECT_EQ(makeUserTime().formatDate(instant, "EEE, d MMM yyyy HH:mm"), "Tue, 5 Mar 2024 23:30");
    EXPECT_EQ(makeUserTime("UTC").formatDate(instant, "EEE, d MMM yyyy HH:mm"), "Tue, 5 Mar 2024 22:30");
    EXPECT_EQ(makeUserTime("Asia/Tokyo").formatDate(instant, "EEEE d MMMM"), "Wednesday 6 March");
}

TEST(UserTime, NumericDateFollowsTheLocale)
{
    const UserTime t = makeUserTime();
    struct Case {
        const char* locale;
        const char* text;
    };
    // Order, separator and leading zeros differ by locale, while the year has four digits in each
    // row.
    const Case cases[] = {
        {"en_GB", "05/03/2024"},
        {"en_US", "3/5/2024"},
        {"de_DE", "5.3.2024"},
        {"ja_JP", "2024/3/5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(t.numericDate({2024, 3, 5}, QLocale(c.locale)), c.text);
    }
    // The C locale names no country's habits, so the exact text is left open and only an empty
    // field is ruled out.
    EXPECT_FALSE(t.numericDate({2024, 3, 5}, QLocale::c()).isEmpty());
}

TEST(UserTime, DayFieldOrder)
{
    using P = UserTime::DayFieldPart;
    const UserTime t = makeUserTime();
    using Order = std::array<P, 3>;
    // This is the order in which parseNumericDate reads a typed date: "4/7" is 7 April for en_US,
    // and "7/4/25" is the same day in 2025 for en_GB.
    EXPECT_EQ(t.dayFieldOrder(QLocale("en_GB")), (Order{P::day, P::month, P::year}));
    EXPECT_EQ(t.dayFieldOrder(QLocale("de_DE")), (Order{P::day, P::month, P::year}));
    EXPECT_EQ(t.dayFieldOrder(QLocale("en_US")), (Order{P::month, P::day, P::year}));
    EXPECT_EQ(t.dayFieldOrder(QLocale("ja_JP")), (Order{P::year, P::month, P::day}));
    // Shows that the enum can be hashed and so can serve as a key in Qt's hash containers.
    EXPECT_NE(qHash(P::day), qHash(P::year));
}

TEST(UserTime, ParseClockTime)
{
    const UserTime t = makeUserTime();
    struct Case {
        QString text;
        Instant now;
        std::optional<HourMinute> time;
    };
    // A leading minus means that long before now, and a bare number after it is minutes: "- 90" at
    // 10:00 gives 8:30. The result holds no date, so "-0:20" at 00:10 is simply 23:50. Case and
    // outer spaces are ignored, but the whole text must match, which rules out "nowish". The last
    // duration is about 3.6e23 microseconds, beyond 64 bits, and has to be refused rather than
    // wrapped into a plausible time.
    const Case cases[] = {
        {"now", at(2024, 3, 5, 10, 7, 30), HourMinute{10, 7}},
        {"Now", at(2024, 3, 5, 10, 7, 30), HourMinute{10, 7}},
        {" now ", at(2024, 3, 5, 10, 7, 30), HourMinute{10, 7}},
        {"-15m", at(2024, 3, 5, 10, 7), HourMinute{9, 52}},
        {"-0:20", at(2024, 3, 5, 0, 10), HourMinute{23, 50}},
        {"- 90", at(2024, 3, 5, 10, 0), HourMinute{8, 30}},
        {"9.30", at(2024, 3, 5, 10, 7), HourMinute{9, 30}},
        {"9 PM", at(2024, 3, 5, 10, 7), HourMinute{21, 0}},
        {"-abc", at(2024, 3, 5, 10, 7), std::nullopt},
        {"-", at(2024, 3, 5, 10, 7), std::nullopt},
        {"nowish", at(2024, 3, 5, 10, 7), std::nullopt},
        {"", at(2024, 3, 5, 10, 7), std::nullopt},
        // a duration that leaves the range of instants
        {"-99999999999999h", at(2024, 3, 5, 10, 7), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(t.parseClockTime(c.text, c.now), c.time);
    }
}

TEST(UserTime, ParseStartTime)
{
    const UserTime t = makeUserTime();
    const Instant now = at(2024, 3, 5, 8, 30);
    struct Case {
        QString text;
        Instant now;
        std::optional<Instant> start;
    };
    // A clock time is tried on the day of now and moved to the day before if it would lie ahead:
    // at 8:30, "9:00" is yesterday's. Times relative to now are real subtractions with the seconds
    // cut off afterwards, so "-90" at 8:30:40 gives 7:00:00. The move goes by calendar day, as
    // from 1 March to 29 February.
    const Case cases[] = {
        {"9:00", now, at(2024, 3, 4, 9, 0)},   // after now: yesterday
        {"8:30", now, at(2024, 3, 5, 8, 30)},  // equal to now: today
        {"8:29", now, at(2024, 3, 5, 8, 29)},
        {" now ", at(2024, 3, 5, 8, 30, 40), at(2024, 3, 5, 8, 30)},
        {"-90", at(2024, 3, 5, 8, 30, 40), at(2024, 3, 5, 7, 0)},
        {"-1h", at(2024, 3, 5, 8, 30, 40), at(2024, 3, 5, 7, 30)},
        {"23:00", at(2024, 3, 1, 8, 30), at(2024, 2, 29, 23, 0)},
        // yesterday over the spring change keeps the wall clock
        {"12:00", at(2024, 4, 1, 8, 30), at(2024, 3, 31, 12, 0)},
        {"", now, std::nullopt},
        {"-", now, std::nullopt},
        {"25:00", now, std::nullopt},
        {"-99999999999999h", now, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(t.parseStartTime(c.text, c.now), c.start);
    }
    // Fractions of a second are dropped too.
    EXPECT_EQ(t.parseStartTime("-1m", Instant::fromMicros(at(2024, 3, 5, 8, 30, 40).micros + 123456)),
              at(2024, 3, 5, 8, 29));
}

// On 27 October 2024 Berlin's clocks show 02:00–02:59 twice: first in summer
// time (00:00–00:59 UTC), then in winter time (01:00–01:59 UTC). A typed
// start is the latest time the clock showed it, never one still to come.
TEST(UserTime, AStartTypedInTheRepeatedHourIsTheLatestPastOne)
{
    const UserTime t = makeUserTime();
    // Builds instants on the day of the change in UTC, because a Berlin time of 02:30 would not
    // say which of the two is meant.
    const auto utc = [](int h, int mi, int s = 0) {
        return Instant::fromMillis(QDateTime(QDate(2024, 10, 27), QTime(h, mi, s), QTimeZone::utc()).toMSecsSinceEpoch());
    };
    struct Case {
        const char* what;
        QString text;
        Instant now;
        Instant start;
    };
    // Each typed time has up to two candidates. "2:10" is 00:10 or 01:10 UTC; at 01:30 both have
    // passed and the later wins. "2:40" is 00:40 or 01:40, and at 01:30 only the first has passed.
    // At 00:30 neither has, so the start moves to the 26th. "-45" never goes through the clock:
    // 01:30 minus 45 real minutes is 00:45 UTC.
    const Case cases[] = {
        {"now, the second time the clock shows 02:30", "now", utc(1, 30, 20), utc(1, 30)},
        {"now, the first time", "now", utc(0, 30, 20), utc(0, 30)},
        {"a time passed twice", "2:10", utc(1, 30), utc(1, 10)},
        {"a time passed once of two", "2:40", utc(1, 30), utc(0, 40)},
        {"a time to come both times is yesterday's", "2:40", utc(0, 30), at(2024, 10, 26, 2, 40)},
        {"minutes back count real minutes", "-45", utc(1, 30), utc(0, 45)},
        {"after the repeated hour", "3:05", utc(2, 10), utc(2, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(t.parseStartTime(c.text, c.now), c.start);
    }
    // The day's start and its clock times otherwise stay the first occurrence.
    EXPECT_EQ(t.latestAtTime({2024, 10, 27}, 2, 30, utc(0, 45)), utc(0, 30));
    // By 01:45 UTC the second 02:30 has passed as well, so the answer moves from 00:30 to 01:30.
    // dateAtTime, which knows no now, stays with the first.
    EXPECT_EQ(t.latestAtTime({2024, 10, 27}, 2, 30, utc(1, 45)), utc(1, 30));
    // Noon occurs once that day, so the choice between occurrences must leave it alone, however
    // late now is.
    EXPECT_EQ(t.latestAtTime({2024, 10, 27}, 12, 0, utc(23, 0)), at(2024, 10, 27, 12, 0));
}

TEST(UserTime, ParseNumericDate)
{
    const UserTime t = makeUserTime();
    const DayKey reference{2024, 3, 5};
    struct Case {
        QString text;
        const char* locale;
        std::optional<DayKey> day;
    };
    // Missing parts come from the reference day: "7" takes March 2024 and "7.4" only the year,
    // which is why "29.2" is valid. The locale sets the order except when a four-digit year comes
    // first. Two-digit years fall in the 2000s, so 99 is 2099, but 125 stays the year 125. Nothing
    // carries over: 31 April is refused, not turned into 1 May. int64Max would fit in 64 bits and
    // is still refused as a year, and digits outside ASCII are not read.
    const Case cases[] = {
        {"7", "en_GB", DayKey{2024, 3, 7}},
        {"7.4", "en_GB", DayKey{2024, 4, 7}},
        {"7/4/25", "en_GB", DayKey{2025, 4, 7}},
        {"07/04/2025", "en_GB", DayKey{2025, 4, 7}},
        {"2025-4-7", "en_GB", DayKey{2025, 4, 7}},
        {"2025-4-7", "en_US", DayKey{2025, 4, 7}},
        {"7.4.125", "en_GB", DayKey{125, 4, 7}},
        {"29.2", "en_GB", DayKey{2024, 2, 29}},
        {"5.3.99", "de_DE", DayKey{2099, 3, 5}},
        {"4/7", "en_US", DayKey{2024, 4, 7}},
        {"4/7/25", "en_US", DayKey{2025, 4, 7}},
        {"7.13", "en_GB", std::nullopt},
        {"31.4", "en_GB", std::nullopt},
        {"29.2.2023", "en_GB", std::nullopt},
        {"0.4", "en_GB", std::nullopt},
        {"32", "en_GB", std::nullopt},
        {"1.2.3.4", "en_GB", std::nullopt},
        {"abc", "en_GB", std::nullopt},
        {"", "en_GB", std::nullopt},
        {"99999999999999999999", "en_GB", std::nullopt},
        {"7.4.99999999999", "en_GB", std::nullopt},
        {"7.4.9223372036854775807", "en_GB", std::nullopt},
        {QString::fromUtf8("\u0667.\u0664"), "en_GB", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + c.locale);
        EXPECT_EQ(t.parseNumericDate(c.text, reference, QLocale(c.locale)), c.day);
    }
}

TEST(UserTime, AbsurdFieldsSaturateWithoutOverflow)
{
    const UserTime t = makeUserTime();
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    const DayKey far{max, max, max};
    const DayKey early{min, min, min};
    // Results stop at the largest and smallest microsecond count. A wrapped value would swap
    // future and past and break every comparison made with it.
    EXPECT_EQ(t.startOfDay(far).micros, max);
    EXPECT_EQ(t.startOfDay(early).micros, min);
    EXPECT_EQ(t.dateAtTime({2024, 3, 5}, max, max).micros, max);
    EXPECT_EQ(t.dateAtTime({2024, 3, 5}, min, min).micros, min);
    // The distance between the extremes is checked by sign alone, as the true difference of the
    // fields is larger than 64 bits can hold.
    EXPECT_GT(t.daysBetween(early, far), 0);
    EXPECT_LT(t.daysBetween(far, early), 0);
    EXPECT_GT(t.addingDays(max, far).year, 0);
    EXPECT_LT(t.addingDays(min, early).year, 0);
    // The ends of the instants' range still have a day and a clock time.
    EXPECT_GT(t.dayKey(Instant::fromMicros(max)).year, 200000);
    // 64 bits of microseconds reach roughly 292,000 years either side of 1970, so the years here
    // are large but still real calendar results.
    EXPECT_LT(t.dayKey(Instant::fromMicros(min)).year, -200000);
    // No result is compared: the call itself has to finish at the lower limit, where rounding down
    // has no earlier instant to go to.
    t.hourAndMinute(Instant::fromMicros(min));
    EXPECT_EQ(t.startOfWeek(Instant::fromMicros(max)), t.startOfWeek(Instant::fromMicros(max)));
}
