/*
 * Sorts time entries into days, newest first, and sums the seconds of a day. The groups are
 * reduced to days and entry ids, so a table row shows the whole order at a glance. One test also
 * changes the time zone of the process, to show that the zone of the given UserTime decides the
 * day. Totals are checked on groups built by hand, apart from the grouping.
 */
#include "Time/DayGroup.h"

#include "support/QtPrinters.h"
#include "support/TimeEntries.h"
#include "support/TimePrinters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace QuorvelKit;
using namespace QuorvelTest;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;

namespace {

// The days and entry ids of the groups, in order.
std::vector<std::pair<DayKey, QStringList>> groupShape(const std::vector<DayGroup>& groups)
{
    std::vector<std::pair<DayKey, QStringList>> result;
    for (const auto& group : groups) {
        QStringList ids;
        for (const auto& entry : group.entries) ids << entry.id;
        result.emplace_back(group.day, ids);
    }
    return result;
}

// One hour long in real seconds, which lets rows about order give just an id and a start.
TimeEntryResponse hour(const QString& id, Instant start)
{
    return timeEntry(id, start, plusSeconds(start, 3600));
}

// Sets the process zone for a scope and puts the old one back.
class ProcessZone {
public:
    explicit ProcessZone(const char* zone)
    {
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; the destructor has to repeat this after putting the
        // old value back.
        tzset();
    }
    ~ProcessZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all. The destructor then removes the variable, since an empty
    // value would not mean the same as none.
    std::optional<std::string> m_old;
};

} // namespace

TEST(DayGroup, Group)
{
    // Shared by several entries, so that the id alone decides their order.
    const Instant sameStart = at(2025, 3, 7, 9);
    struct Case {
        const char* name;
        std::vector<TimeEntryResponse> entries;
        std::vector<std::pair<DayKey, QStringList>> expected;
    };
    // Days and the entries within them both run from new to old. The day is that of the start:
    // "late" stops on 8 March but stays on the 7th, below "running", which started 15 minutes
    // after it. In the code point row the pair for U+1F600 begins with the unit D83D, so comparing
    // UTF-16 units would put it last instead of first.
    const Case cases[] = {
        {"no entries", {}, {}},
        {"newest day and entry first",
         {hour("nine", at(2025, 3, 7, 9)), hour("two", at(2025, 3, 7, 14)), hour("yesterday", at(2025, 3, 6, 8)),
          hour("eleven", at(2025, 3, 7, 11))},
         {{{2025, 3, 7}, {"two", "eleven", "nine"}}, {{2025, 3, 6}, {"yesterday"}}}},
        {"days across months and years",
         {hour("a", at(2024, 12, 31, 9)), hour("b", at(2025, 1, 1, 9)), hour("c", at(2025, 2, 1, 9)),
          hour("d", at(2024, 2, 1, 9))},
         {{{2025, 2, 1}, {"c"}}, {{2025, 1, 1}, {"b"}}, {{2024, 12, 31}, {"a"}}, {{2024, 2, 1}, {"d"}}}},
        {"equal starts: the greater id first",
         {hour("a", sameStart), hour("c", sameStart), hour("b", sameStart)},
         {{{2025, 3, 7}, {"c", "b", "a"}}}},
        // Code points, not UTF-16 units: U+1F600 (a surrogate pair) lies above U+FFFD.
        {"ids by code point",
         {hour(QString::fromUtf8("\xEF\xBF\xBD"), sameStart), hour(QString::fromUtf8("\xF0\x9F\x98\x80"), sameStart),
          hour(QString::fromUtf8("\xEE\x80\x80"), sameStart)},
         {{{2025, 3, 7},
           {QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xEF\xBF\xBD"), QString::fromUtf8("\xEE\x80\x80")}}}},
        {"a longer id after its prefix", {hour("ab", sameStart), hour("a", sameStart)}, {{{2025, 3, 7}, {"ab", "a"}}}},
        {"crossing midnight and running stay on their first day",
         {timeEntry("late", at(2025, 3, 7, 23, 30), at(2025, 3, 8, 0, 30)),
          timeEntry("running", at(2025, 3, 7, 23, 45), std::nullopt)},
         {{{2025, 3, 7}, {"running", "late"}}}},
    };
    const UserTime time = userTime();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(groupShape(DayGroup::group(c.entries, time)), c.expected);
    }
}

TEST(DayGroup, GroupsInTheUsersZoneWhateverTheProcessZone)
{
    // 23:30 in Los Angeles is the next morning in Berlin.
    const ProcessZone zone("Europe/Berlin");
    // This is 07:30 UTC on 8 March and 08:30 in Berlin, so the two zones disagree about the day.
    const auto entry = hour("e", at(2025, 3, 7, 23, 30, 0, "America/Los_Angeles"));
    const auto groups = DayGroup::group({entry}, userTime("America/Los_Angeles"));
    // An ASSERT, because the lines below index the first group.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].day, (DayKey{2025, 3, 7}));
    EXPECT_EQ(groups[0].id(), (DayKey{2025, 3, 7}));
    EXPECT_TRUE(groups[0].entries[0] == entry);
    // The same entry and process zone with another UserTime: the day moves to the 8th.
    EXPECT_EQ(DayGroup::group({entry}, userTime("Europe/Berlin"))[0].day, (DayKey{2025, 3, 8}));
}

TEST(DayGroup, TotalSeconds)
{
    const Instant now = at(2025, 3, 7, 12);
    struct Case {
        const char* name;
        std::vector<TimeEntryResponse> entries;
        double expected;
    };
    // Each entry is floored on its own: two spans of 10.6 seconds give 10 + 10 = 20, where
    // flooring the sum of 21.2 would give 21. A stop before the start adds 0 and takes nothing
    // away, so the last row is 90 + 3600 + 0 = 3690.
    const Case cases[] = {
        {"none", {}, 0},
        {"crossing midnight counts whole", {timeEntry("late", at(2025, 3, 6, 23, 30), at(2025, 3, 7, 0, 30))}, 3600},
        {"running up to now, floored", {timeEntry("r", plusSeconds(now, -90.7), std::nullopt)}, 90},
        {"stop before start", {timeEntry("back", at(2025, 3, 7, 10), at(2025, 3, 7, 9))}, 0},
        {"each span floored, then summed",
         {timeEntry("a", at(2025, 3, 7, 9), plusSeconds(at(2025, 3, 7, 9), 10.6)),
          timeEntry("b", at(2025, 3, 7, 10), plusSeconds(at(2025, 3, 7, 10), 10.6))},
         20},
        {"all kinds together",
         {timeEntry("r", plusSeconds(now, -90.7), std::nullopt), hour("h", at(2025, 3, 7, 8)),
          timeEntry("back", at(2025, 3, 7, 10), at(2025, 3, 7, 9))},
         3690},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The day of the group does not limit the sum: the entry from 6 March counts in full here.
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ((DayGroup{{2025, 3, 7}, c.entries}.totalSeconds(now)), c.expected);
    }
}
