/*
 * Turns time entries into calendar blocks and checks the result: entries are cut at midnight into
 * one segment per requested day, overlapping segments are spread over lanes, and minutes of a day
 * are converted to instants and back. The helpers reduce a segment to a plain ExpectedSegment, so
 * that the tables can state results as values, and the loops put the row's name into a trace that
 * appears with a failure. The other tests cover snapping, weeks and the title of a range of days.
 * The expected minutes rest on the default zone of at() and userTime(), which has to be the same
 * for both.
 */
#include "Time/CalendarLayout.h"

#include "support/QtPrinters.h"
#include "support/TimeEntries.h"
#include "support/TimePrinters.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace QuorvelKit;
using namespace QuorvelTest;
using QuorvelAPI::TimeEntryResponse;

namespace {

// What a test checks of a segment besides its entry.
struct ExpectedSegment {
    QString entryId;
    DayKey day;
    // Minutes since the midnight that starts the day, with seconds as a fraction: 10:00:30 is
    // 600.5. A segment that runs to the end of its day has 1440 as its end, not 0 of the next day.
    double startMinute;
    double endMinute;
    // Set when the entry has time on the other side of the cut. An entry that stops exactly at
    // midnight is not continued, although its segment also ends at 1440.
    bool continuesBefore;
    bool continuesAfter;
    // The defaults describe a segment that overlaps nothing, so rows about cutting can leave out
    // both lane fields.
    qint64 lane = 0;
    qint64 lanes = 1;

    // Compares the doubles exactly. This works because the expected minutes are whole numbers or
    // fractions such as .5 and .25, which binary floating point holds without rounding.
    friend bool operator==(const ExpectedSegment&, const ExpectedSegment&) = default;
    // GoogleTest finds this through argument-dependent lookup and uses it for failure messages;
    // without it the struct would be shown as raw bytes.
    friend void PrintTo(const ExpectedSegment& e, std::ostream* os)
    {
        *os << e.entryId.toStdString() << " " << e.day.description().toStdString() << " " << e.startMinute << "…"
            << e.endMinute << (e.continuesBefore ? " before" : "") << (e.continuesAfter ? " after" : "") << " lane "
            << e.lane << "/" << e.lanes;
    }
};

// Keeps what the tables compare. The values are matched to the fields by position, so their order
// here must follow the struct; two swapped flags or minutes would still compile.
ExpectedSegment seen(const DaySegment& s)
{
    return {s.entry().id, s.day(), s.startMinute, s.endMinute, s.continuesBefore(), s.continuesAfter(), s.lane, s.lanes};
}

// None of these days has a clock change in Berlin, so each is 1440 minutes long and minutes can be
// worked out by hand.
constexpr DayKey march7{2025, 3, 7};
constexpr DayKey march8{2025, 3, 8};
constexpr DayKey march9{2025, 3, 9};
constexpr DayKey march6{2025, 3, 6};

// Start and stop both lie on 7 March 2025, so the expected minutes are simply h * 60 + m: 9:30
// becomes 570.
TimeEntryResponse on7(const char* id, int h1, int m1, int h2, int m2)
{
    return timeEntry(id, QuorvelTest::at(2025, 3, 7, h1, m1), QuorvelTest::at(2025, 3, 7, h2, m2));
}

} // namespace

// The returned order is part of what is checked: first the days as they were asked for, then by
// start within a day, then the longer segment, then the order of the input.
TEST(CalendarLayout, Segments)
{
    const UserTime time = userTime();
    // Matters just for entries without a stop. Several rows have entries that start at 22:00,
    // after this moment, and they are still cut in full because their stop is known.
    const QuorvelAPI::Instant noon = at(2025, 3, 7, 12);
    struct Case {
        const char* name;
        std::vector<TimeEntryResponse> entries;
        // Segments are made for these days alone: the "whole day" entry touches three days but
        // gives one segment, since one day is asked for.
        std::vector<DayKey> days;
        QuorvelAPI::Instant now;
        // Lanes in the "overlap group" row: a (540 to 600) takes lane 0, b (570 to 660) overlaps
        // it and takes lane 1, and c starts at 600, just as a ends, so it gets lane 0 again.
        // Because b overlaps both, the three form one group and each reports 2 lanes.
        std::vector<ExpectedSegment> expected;
    };
    // The first row in numbers: 22:00 is minute 22 * 60 = 1320, so 7 March gets 1320 to 1440,
    // marked as going on after; 02:00 is minute 120, so 8 March gets 0 to 120, marked as coming
    // from before. In the row of the running entry the stop is taken from now, 11:30 or minute
    // 690, which leaves nothing for the two later days.
    const Case cases[] = {
        // ---- cutting into days
        {"crosses midnight",
         {timeEntry("e1", at(2025, 3, 7, 22), at(2025, 3, 8, 2))},
         {march7, march8},
         noon,
         {{"e1", march7, 1320, 1440, false, true}, {"e1", march8, 0, 120, true, false}}},
        {"days in the order given",
         {timeEntry("e1", at(2025, 3, 7, 22), at(2025, 3, 8, 2))},
         {march8, march7},
         noon,
         {{"e1", march8, 0, 120, true, false}, {"e1", march7, 1320, 1440, false, true}}},
        {"ends exactly at midnight, starts exactly at midnight",
         {timeEntry("e1", at(2025, 3, 7, 22), at(2025, 3, 8)), timeEntry("e2", at(2025, 3, 8), at(2025, 3, 8, 1))},
         {march7, march8},
         noon,
         {{"e1", march7, 1320, 1440, false, false}, {"e2", march8, 0, 60, false, false}}},
        {"running entry ends at now",
         {timeEntry("e1", at(2025, 3, 7, 9), std::nullopt)},
         {march7, march8, march9},
         at(2025, 3, 7, 11, 30),
         {{"e1", march7, 540, 690, false, false}}},
        {"whole day",
         {timeEntry("e1", at(2025, 3, 6, 20), at(2025, 3, 8, 3))},
         {march7},
         noon,
         {{"e1", march7, 0, 1440, true, true}}},
        {"seconds count, parts of a second do not",
         {timeEntry("e1", plusSeconds(at(2025, 3, 7, 10, 0, 30), 0.9), at(2025, 3, 7, 10, 45, 15))},
         {march7},
         noon,
         {{"e1", march7, 600.5, 645.25, false, false}}},
        // 31 March 2024 has 23 hours in Berlin: the day ends at the real midnight.
        {"short day",
         {timeEntry("e1", at(2024, 3, 31, 22), at(2024, 4, 1, 1)), timeEntry("e2", at(2024, 4, 1, 0, 30), at(2024, 4, 1, 1, 30)),
          timeEntry("e3", at(2024, 3, 31, 3), at(2024, 3, 31, 4))},
         {{2024, 3, 31}},
         noon,
         {{"e3", {2024, 3, 31}, 180, 240, false, false}, {"e1", {2024, 3, 31}, 1320, 1440, false, true}}},
        {"no entries", {}, {march7, march8}, noon, {}},
        {"no days", {on7("e1", 9, 0, 10, 0)}, {}, noon, {}},

        // ---- lanes
        {"overlap group",
         {on7("a", 9, 0, 10, 0), on7("b", 9, 30, 11, 0), on7("c", 10, 0, 10, 30)},
         {march7},
         noon,
         {{"a", march7, 540, 600, false, false, 0, 2},
          {"b", march7, 570, 660, false, false, 1, 2},
          {"c", march7, 600, 630, false, false, 0, 2}}},
        {"touching entries form two groups",
         {on7("a", 10, 0, 11, 0), on7("b", 9, 0, 10, 0)},
         {march7},
         noon,
         {{"b", march7, 540, 600, false, false, 0, 1}, {"a", march7, 600, 660, false, false, 0, 1}}},
        {"equal starts: the longer first",
         {on7("short", 9, 0, 9, 30), on7("long", 9, 0, 11, 0)},
         {march7},
         noon,
         {{"long", march7, 540, 660, false, false, 0, 2}, {"short", march7, 540, 570, false, false, 1, 2}}},
        {"equal spans keep their order",
         {on7("x", 9, 0, 10, 0), on7("y", 9, 0, 10, 0)},
         {march7},
         noon,
         {{"x", march7, 540, 600, false, false, 0, 2}, {"y", march7, 540, 600, false, false, 1, 2}}},
        {"zero length blocks a lane for a minute",
         {on7("z", 10, 0, 10, 0), timeEntry("x", at(2025, 3, 7, 10, 0, 30), at(2025, 3, 7, 10, 20))},
         {march7},
         noon,
         {{"z", march7, 600, 600, false, false, 0, 2}, {"x", march7, 600.5, 620, false, false, 1, 2}}},
        {"zero length, then a minute later",
         {on7("z", 10, 0, 10, 0), on7("w", 10, 1, 10, 20)},
         {march7},
         noon,
         {{"z", march7, 600, 600, false, false, 0, 1}, {"w", march7, 601, 620, false, false, 0, 1}}},
        // A lane freed inside a group is reused, and the group's lane count
        // is its widest moment.
        {"lane reuse inside a group",
         {on7("a", 9, 0, 12, 0), on7("b", 9, 0, 9, 30), on7("c", 9, 30, 10, 0), on7("d", 9, 45, 10, 30)},
         {march7},
         noon,
         {{"a", march7, 540, 720, false, false, 0, 3},
          {"b", march7, 540, 570, false, false, 1, 3},
          {"c", march7, 570, 600, false, false, 1, 3},
          {"d", march7, 585, 630, false, false, 2, 3}}},
        {"lanes are per day",
         {timeEntry("n", at(2025, 3, 7, 23), at(2025, 3, 8, 1)), timeEntry("m", at(2025, 3, 8, 0, 30), at(2025, 3, 8, 2))},
         {march7, march8},
         noon,
         {{"n", march7, 1380, 1440, false, true, 0, 1},
          {"n", march8, 0, 60, true, false, 0, 2},
          {"m", march8, 30, 120, false, false, 1, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the "lane reuse" row b frees lane 1 at 570 and c takes it at once. At 585 a and c are
        // both still running, so d needs lane 2, and the whole group, b included, reports 3 lanes.
        const auto segments = CalendarLayout::segments(c.entries, c.days, time, c.now);
        std::vector<ExpectedSegment> got;
        // Converted first, because a DaySegment also compares its entire entry; that part is
        // checked on its own below.
        for (const auto& s : segments) got.push_back(seen(s));
        EXPECT_EQ(got, c.expected);
        // Each segment carries its whole entry.
        for (const auto& s : segments) {
            // The lookup goes by id, so the ids within one row must be unique for it to find the
            // entry that the segment was cut from.
            const auto whole = std::find_if(c.entries.begin(), c.entries.end(),
                                            [&](const TimeEntryResponse& e) { return e.id == s.entry().id; });
            // An ASSERT, since the next line dereferences the iterator. A failure here ends the
            // test, and the rows after it are not run.
            ASSERT_NE(whole, c.entries.end());
            // A segment cut at midnight must still hold the original start and stop of its entry;
            // the cut shows in startMinute and endMinute instead.
            EXPECT_TRUE(s.entry() == *whole);
        }
    }
}

// A view whose blocks are at least 17.5 minutes tall lays out short
// entries by what they cover on screen: one after another they stand side
// by side until one starts past the reach of the others.
TEST(CalendarLayout, TheShortestReachOfAView)
{
    const UserTime time = userTime();
    // a, b and c follow each other without a gap, and d starts 26 minutes after c stops. By their
    // real times no two overlap.
    const std::vector<TimeEntryResponse> entries{on7("a", 10, 0, 10, 1), on7("b", 10, 1, 10, 3), on7("c", 10, 3, 10, 4),
                                                 on7("d", 10, 30, 10, 31)};
    std::vector<ExpectedSegment> byMinute;
    // Without the last argument a segment reaches to its real end here, so each entry forms its
    // own group with one lane.
    for (const auto& s : CalendarLayout::segments(entries, {march7}, time, at(2025, 3, 7, 12))) byMinute.push_back(seen(s));
    EXPECT_EQ(byMinute, (std::vector<ExpectedSegment>{{"a", march7, 600, 601, false, false, 0, 1},
                                                      {"b", march7, 601, 603, false, false, 0, 1},
                                                      {"c", march7, 603, 604, false, false, 0, 1},
                                                      {"d", march7, 630, 631, false, false, 0, 1}}));
    std::vector<ExpectedSegment> onScreen;
    // With a reach of 17.5 minutes a extends to 617.5, b to 618.5 and c to 620.5. Thus b at 601
    // and c at 603 each find the earlier lanes taken, while d at 630 lies past the three and
    // starts a new group.
    for (const auto& s : CalendarLayout::segments(entries, {march7}, time, at(2025, 3, 7, 12), 17.5))
        onScreen.push_back(seen(s));
    // The reach affects lanes and lane counts alone. The start and end minutes stay the real ones,
    // so a is still 600 to 601.
    EXPECT_EQ(onScreen, (std::vector<ExpectedSegment>{{"a", march7, 600, 601, false, false, 0, 3},
                                                      {"b", march7, 601, 603, false, false, 1, 3},
                                                      {"c", march7, 603, 604, false, false, 2, 3},
                                                      {"d", march7, 630, 631, false, false, 0, 1}}));
    // Below one minute the one minute holds.
    std::vector<ExpectedSegment> tiny;
    for (const auto& s : CalendarLayout::segments(entries, {march7}, time, at(2025, 3, 7, 12), 0)) tiny.push_back(seen(s));
    EXPECT_EQ(tiny, byMinute);
}

TEST(CalendarLayout, SegmentIdentityAndEquality)
{
    const TimeEntryResponse entry = on7("e7", 9, 0, 10, 0);
    const DaySegment segment(entry, march7, 540, 600, false, false);
    // The id joins entry id and day, which keeps the pieces of an entry that crosses midnight
    // apart. The next line shows that the year is padded to four digits.
    EXPECT_EQ(segment.id(), "e7|2025-03-07");
    EXPECT_EQ(DaySegment(entry, {987, 1, 2}, 0, 1, false, false).id(), "e7|0987-01-02");

    EXPECT_EQ(segment, DaySegment(entry, march7, 540, 600, false, false));
    // The whole entry takes part, not only its id and times.
    TimeEntryResponse renamed = entry;
    renamed.description = "Other";
    EXPECT_NE(segment, DaySegment(renamed, march7, 540, 600, false, false));
    DaySegment laned = segment;
    // The lane is not passed to the constructor but set afterwards, so a copy is changed here to
    // show that it takes part in equality.
    laned.lane = 1;
    EXPECT_NE(segment, laned);
    EXPECT_NE(segment, DaySegment(entry, march7, 540, 600, true, false));
}

TEST(CalendarLayout, MinuteOfDayAndDateAtMinute)
{
    const UserTime time = userTime();
    // 10 hours, 7 minutes and 30 seconds are 600 + 7 + 0.5 minutes.
    EXPECT_EQ(CalendarLayout::minuteOfDay(at(2025, 3, 7, 10, 7, 30), time), 607.5);
    EXPECT_EQ(CalendarLayout::minuteOfDay(at(2025, 3, 7), time), 0);
    // Parts of a second are dropped, so the last moment of the day gives 1439 and 59/60 and stays
    // below 1440.
    EXPECT_EQ(CalendarLayout::minuteOfDay(plusSeconds(at(2025, 3, 7, 23, 59, 59), 0.999), time), 1439 + 59.0 / 60);
    // In the user's zone, not UTC.
    EXPECT_EQ(CalendarLayout::minuteOfDay(at(2025, 3, 7, 10, 0, 0, "Asia/Tokyo"), userTime("Asia/Tokyo")), 600);

    struct Case {
        const char* name;
        DayKey day;
        double minute;
        QuorvelAPI::Instant expected;
    };
    // Minutes are floored, not cut towards zero: 90.9 gives 01:30, and -0.5 becomes -1, which is
    // 23:59 of the day before. The two ends differ: from 1440 on the result is held at the next
    // midnight, so 2000 does not give 09:20, while negative minutes carry back as far as they say.
    const Case cases[] = {
        {"start of day", march7, 0, at(2025, 3, 7)},
        {"fraction dropped", march7, 90.9, at(2025, 3, 7, 1, 30)},
        {"last minute", march7, 1439.99, at(2025, 3, 7, 23, 59)},
        {"1440 is the next day", march7, 1440, at(2025, 3, 8)},
        {"beyond 1440 is the next day", march7, 2000, at(2025, 3, 8)},
        {"end of month", {2025, 2, 28}, 1440, at(2025, 3, 1)},
        {"end of a 23-hour day", {2024, 3, 31}, 1440, at(2024, 4, 1)},
        {"negative carries back", march7, -5, at(2025, 3, 6, 23, 55)},
        {"negative fraction floors", march7, -0.5, at(2025, 3, 6, 23, 59)},
        {"negative across a month", {2025, 3, 1}, -60, at(2025, 2, 28, 23)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalendarLayout::dateAtMinute(c.day, c.minute, time), c.expected);
    }
    // Outside the domain, but defined.
    CalendarLayout::dateAtMinute(march7, std::numeric_limits<double>::quiet_NaN(), time);
    // For NaN and minus infinity no result is promised; the calls just have to return. Casting
    // such a double straight to an integer would be undefined behaviour in C++.
    CalendarLayout::dateAtMinute(march7, -std::numeric_limits<double>::infinity(), time);
    // Plus infinity does have a fixed result, as it falls under the same limit as 1440 and above.
    EXPECT_EQ(CalendarLayout::dateAtMinute(march7, std::numeric_limits<double>::infinity(), time), at(2025, 3, 8));
}

TEST(CalendarLayout, Snap)
{
    // Halves round up, then the result is held within 0 to 1440. 22.5 / 15 is 1.5, which becomes 2
    // and so 30; 1450 would round to 1455 and is held at 1440.
    const std::pair<double, double> cases[] = {
        {0, 0}, {7.4, 0}, {7.5, 15}, {22.5, 30}, {-20, 0}, {-7.5, 0}, {1432.4, 1425}, {1432.5, 1440}, {1450, 1440},
    };
    for (const auto& [minute, expected] : cases) {
        SCOPED_TRACE(minute);
        EXPECT_EQ(CalendarLayout::snap(minute, 15), expected);
    }
    // Another step than 15: 44 / 30 is about 1.47, which rounds to 1 and gives 30.
    EXPECT_EQ(CalendarLayout::snap(44, 30), 30);
}

TEST(CalendarLayout, WeekDays)
{
    struct Case {
        const char* name;
        // The weekday a week starts on, counted from Sunday as 0, so Monday is 1 and Saturday 6.
        qint64 weekStart;
        DayKey first;
        const char* zone = "Europe/Berlin";
    };
    // The two clock-change rows hold 31 March and 27 October 2024, days of 23 and 25 hours, where
    // stepping by 24 hours would drift. The Pacific zones lie 14 hours ahead of and 11 hours
    // behind UTC, so taking the day in UTC would show up as a shifted week.
    const Case cases[] = {
        {"Monday weeks", 1, {2025, 3, 3}},
        {"Sunday weeks", 0, {2025, 3, 2}},
        {"Saturday weeks", 6, {2025, 3, 1}},
        {"across a year", 1, {2025, 12, 29}},
        {"across the change to summer time", 1, {2024, 3, 25}},
        {"across the change to winter time", 1, {2024, 10, 21}},
        {"far from UTC", 1, {2025, 3, 3}, "Pacific/Kiritimati"},
        {"far behind UTC", 0, {2025, 3, 2}, "Pacific/Pago_Pago"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UserTime time = userTime(c.zone, c.weekStart);
        std::vector<DayKey> week;
        // Only the first day is written out in the table; the other six come from day steps of the
        // same UserTime.
        for (qint64 i = 0; i < 7; ++i) week.push_back(time.addingDays(i, c.first));
        for (const DayKey& day : week) {
            SCOPED_TRACE(day.description().toStdString());
            // Asked from any of its seven days, the week must come out the same, including from
            // its first and last day, where an error by one would show.
            EXPECT_EQ(CalendarLayout::weekDays(day, time), week);
        }
    }
    // With Monday weeks a Sunday belongs to the Monday six days before.
    EXPECT_EQ(CalendarLayout::weekDays(march9, userTime()).front(), (DayKey{2025, 3, 3}));
}

TEST(CalendarLayout, Title)
{
    struct Case {
        const char* name;
        std::vector<DayKey> days;
        QString expected;
    };
    // The first and last day decide the text, and the days between are ignored. The month is
    // written once if both ends share month and year. The year comes from the last day alone, so a
    // range from December 2025 to January 2026 shows just 2026.
    const Case cases[] = {
        {"no days", {}, ""},
        {"one day", {march7}, "Friday 7 March 2025"},
        {"one day twice", {march7, march7}, "Friday 7 March 2025"},
        {"same month", {{2025, 3, 3}, {2025, 3, 9}}, QString::fromUtf8("3 \u2013 9 Mar 2025")},
        {"two months", {{2025, 4, 28}, {2025, 5, 4}}, QString::fromUtf8("28 Apr \u2013 4 May 2025")},
        {"two years", {{2025, 12, 29}, {2026, 1, 4}}, QString::fromUtf8("29 Dec \u2013 4 Jan 2026")},
        {"same month of another year", {{2024, 3, 3}, {2025, 3, 9}}, QString::fromUtf8("3 Mar \u2013 9 Mar 2025")},
        {"only the ends count", {{2025, 3, 3}, {2025, 6, 1}, march6, {2025, 3, 9}},
         QString::fromUtf8("3 \u2013 9 Mar 2025")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalendarLayout::title(c.days, userTime()), c.expected);
        // Each day is written at its noon in the user's zone.
        EXPECT_EQ(CalendarLayout::title(c.days, userTime("Pacific/Kiritimati")), c.expected);
        // Together with Kiritimati this covers both ends of the offset range: a day formatted at
        // another hour or in another zone could slip to its neighbour.
        EXPECT_EQ(CalendarLayout::title(c.days, userTime("Pacific/Pago_Pago")), c.expected);
    }
    // Checks the expected literal itself: the character after "3" and the space must be an en
    // dash. If the compiler encoded the literals differently, the rows above would compare against
    // wrong text.
    EXPECT_EQ(QString::fromUtf8("3 \u2013 9 Mar 2025").at(2), QChar(0x2013));
}
