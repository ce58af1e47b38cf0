/*
 * Fixes the rules for when a reminder to track time may appear, when the day's review is offered,
 * and how the schedule is kept as JSON. The tables first check the time windows for one instant,
 * then the full decision, which adds a running timer, the last reminder and idle time. The rest
 * covers storage: reading a stored schedule falls back to the defaults on bad input, while the
 * plain decoder reports where and why it failed. Minutes are counted from midnight in the user's
 * zone, so 540 is 09:00 and 1020 is 17:00.
 */
#include "Time/ReminderSchedule.h"

#include "Coding/Codec.h"

#include "support/QtPrinters.h"
#include "support/RecordCases.h"
#include "support/TimeEntries.h"
#include "support/TimePrinters.h"

#include <gtest/gtest.h>

namespace QuorvelKit {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ReminderSchedule. A failed comparison then shows the schedule as its stored JSON.
void PrintTo(const ReminderSchedule& schedule, std::ostream* os) { *os << schedule.toStored().toStdString(); }

} // namespace QuorvelKit

using namespace QuorvelKit;
using namespace QuorvelTest;
using QuorvelAPI::DecodingError;
using QuorvelAPI::Instant;
using Kind = DecodingError::Kind;

namespace {

// 3 March 2025 is a Monday.
Instant monday(int h, int m, int s = 0) { return at(2025, 3, 3, h, m, s); }
Instant saturday(int h, int m) { return at(2025, 3, 8, h, m); }

// Both bounds are minutes of the day. The days travel as a set, so their order and repeats in a
// test do not matter, and the interval defaults to the same 30 minutes as the standard schedule.
ReminderSchedule schedule(std::set<int> days, qint64 from, qint64 to, qint64 everyMinutes = 30)
{
    return ReminderSchedule{std::move(days), from, to, everyMinutes};
}

// Serves as the Monday to Friday schedule in the tables and as the expected fallback in
// StoredForm. StoredForm also compares it with literal values, so a change of the defaults shows
// up there as well as in the window cases.
const ReminderSchedule standard = ReminderSchedule::defaults();

} // namespace

TEST(ReminderSchedule, ContainsAndReviewDay)
{
    const std::optional<DayKey> none;
    const std::optional<DayKey> mon = DayKey{2025, 3, 3};
    struct Case {
        const char* name;
        ReminderSchedule schedule;
        Instant date;
        bool contains;
        std::optional<DayKey> reviewDay;
    };
    // The hours are half open: minute 1019 is inside and 1020 is outside. The review window opens
    // at the end minute and lasts 120 minutes, so 18:59 (1139) still gives the day and 19:00
    // (1140) gives none. It depends on the end alone, which is why hours from 700 to 600 contain
    // nothing but still give a review at 11:00, minute 660. An end of 1440 leaves no minute of
    // that day for one. With the extreme bounds, 600 minus the end does not fit in 64 bits, so the
    // window test must avoid that overflow.
    const Case cases[] = {
        // ---- the default schedule, Monday to Friday 09:00–17:00
        {"before the hours", standard, monday(8, 59), false, none},
        {"first minute", standard, monday(9, 0), true, none},
        {"last minute, seconds ignored", standard, monday(16, 59, 59), true, none},
        {"end of the hours", standard, monday(17, 0), false, mon},
        {"end of the review window", standard, monday(18, 59, 59), false, mon},
        {"after the review window", standard, monday(19, 0), false, none},
        {"late evening", standard, monday(23, 30), false, none},
        {"Friday", standard, at(2025, 3, 7, 12, 0), true, none},
        {"Saturday", standard, saturday(12, 0), false, none},
        {"Saturday evening", standard, saturday(17, 30), false, none},
        {"Sunday", standard, at(2025, 3, 9, 10, 0), false, none},
        // ---- other schedules
        {"no days", schedule({}, 540, 1020), monday(10, 0), false, none},
        {"no days, evening", schedule({}, 540, 1020), monday(17, 30), false, none},
        {"from equals to", schedule({1}, 600, 600), monday(10, 0), false, mon},
        {"from after to", schedule({1}, 700, 600), monday(11, 0), false, mon},
        {"Sunday is 0", schedule({0}, 0, 1440), at(2025, 3, 9, 0, 0), true, none},
        {"Saturday is 6", schedule({6}, 0, 1440), saturday(23, 59), true, none},
        {"days outside the week are ignored", schedule({7, -1}, 0, 1440), monday(10, 0), false, none},
        {"reminders until midnight: no review", schedule({1}, 540, 1440), monday(23, 59), true, none},
        {"extreme bounds", schedule({1}, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()),
         monday(10, 0), false, none},
    };
    const UserTime time = userTime();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both questions are asked of each row, so a row also shows that an instant inside the
        // hours yields no review day.
        EXPECT_EQ(c.schedule.contains(c.date, time), c.contains);
        EXPECT_EQ(c.schedule.reviewDay(c.date, time), c.reviewDay);
    }

    // In the user's zone: 09:00 on Monday in Tokyo is still Sunday in Berlin.
    const UserTime tokyo = userTime("Asia/Tokyo");
    EXPECT_TRUE(standard.contains(at(2025, 3, 3, 9, 0, 0, "Asia/Tokyo"), tokyo));
    EXPECT_FALSE(standard.contains(at(2025, 3, 3, 9, 0, 0, "Asia/Tokyo"), time));
    // 17:30 in Tokyo is minute 1050, within 1020 to 1140, and the day returned is the calendar day
    // in that zone.
    EXPECT_EQ(standard.reviewDay(at(2025, 3, 3, 17, 30, 0, "Asia/Tokyo"), tokyo), mon);
}

TEST(ReminderSchedule, ReminderDue)
{
    const UserTime time = userTime();
    const Instant now = monday(10, 0);
    struct Case {
        const char* name;
        Instant now;
        bool running;
        std::optional<Instant> last;
        ReminderSchedule schedule;
        double idle;
        bool expected;
    };
    // Every condition has to hold at once, so the rows change one or two at a time around Monday
    // 10:00. Without a last reminder the interval test passes. With one, the gap counts from
    // exactly the full interval: 1800 s is enough for 30 minutes but not for 45, which need 2700
    // s. Idle time must stay below 300 s. For the huge interval, int64Max minutes times 60 would
    // wrap to -60 s in 64 bits and make the reminder due, so the product may not be allowed to
    // wrap.
    const Case cases[] = {
        {"first check", now, false, std::nullopt, standard, 0, true},
        {"29:59 after the last", now, false, plusSeconds(now, -1799), standard, 0, false},
        {"30:00 after the last", now, false, plusSeconds(now, -1800), standard, 0, true},
        {"every 0 minutes", now, false, now, schedule({1}, 540, 1020, 0), 0, true},
        {"every 45 minutes", now, false, plusSeconds(now, -1800), schedule({1}, 540, 1020, 45), 0, false},
        {"idle 299 s", now, false, std::nullopt, standard, 299, true},
        {"idle 300 s", now, false, std::nullopt, standard, 300, false},
        {"idle and long since the last", now, false, plusSeconds(now, -86400), standard, 3600, false},
        {"a timer runs", now, true, std::nullopt, standard, 0, false},
        {"outside the hours", monday(8, 0), false, std::nullopt, standard, 0, false},
        {"no days", now, false, std::nullopt, schedule({}, 540, 1020), 0, false},
        {"huge interval", now, false, plusSeconds(now, -1e9), schedule({1}, 540, 1020, std::numeric_limits<qint64>::max()),
         0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reminderDue(c.now, time, c.running, c.last, c.schedule, c.idle), c.expected);
    }
}

TEST(ReminderSchedule, StoredForm)
{
    const ReminderSchedule mondayWednesday = schedule({1, 3}, 480, 960, 45);
    EXPECT_EQ(ReminderSchedule::fromStored(QByteArray(R"({"days":[3,1],"from":480,"to":960,"everyMinutes":45})")),
              mondayWednesday);
    // Days are written ascending; exactly the four keys.
    EXPECT_EQ(mondayWednesday.toStored(), R"({"days":[1,3],"everyMinutes":45,"from":480,"to":960})");
    // Reading back what was written must give an equal value, or a saved schedule would change on
    // the next start.
    EXPECT_EQ(ReminderSchedule::fromStored(mondayWednesday.toStored()), mondayWednesday);

    EXPECT_EQ(standard, schedule({1, 2, 3, 4, 5}, 540, 1020, 30));
    // One unusable field discards the whole stored value, including the fields that were fine:
    // with `everyMinutes` missing, the days 1 and 3 are dropped too and the default week is
    // returned. A single object is expected, so the same object inside an array does not count.
    const std::optional<QByteArray> unreadable[] = {
        std::nullopt,
        QByteArray(),
        QByteArray("not json"),
        QByteArray(R"({"days":[1,3],"from":480,"to":960})"),
        QByteArray(R"({"days":"1,3","from":480,"to":960,"everyMinutes":45})"),
        QByteArray(R"({"days":[1,3],"from":480,"to":960,"everyMinutes":null})"),
        QByteArray(R"([{"days":[1,3],"from":480,"to":960,"everyMinutes":45}])"),
        // Minutes outside a day, and reminders closer than a minute apart.
        QByteArray(R"({"days":[1],"from":480,"to":960,"everyMinutes":0})"),
        QByteArray(R"({"days":[1],"from":480,"to":960,"everyMinutes":-30})"),
        QByteArray(R"({"days":[1],"from":480,"to":960,"everyMinutes":1441})"),
        QByteArray(R"({"days":[1],"from":-1,"to":960,"everyMinutes":30})"),
        QByteArray(R"({"days":[1],"from":480,"to":1441,"everyMinutes":30})"),
        QByteArray(R"({"days":[1],"from":480,"to":1000000000000000,"everyMinutes":30})"),
    };
    for (const auto& json : unreadable) {
        SCOPED_TRACE(json ? json->toStdString() : "nothing stored");
        EXPECT_EQ(ReminderSchedule::fromStored(json), standard);
    }
    // The edges of the ranges read; `from` at or after `to` is kept as stored.
    EXPECT_EQ(ReminderSchedule::fromStored(QByteArray(R"({"days":[0],"from":0,"to":1440,"everyMinutes":1})")),
              schedule({0}, 0, 1440, 1));
    // With the edges 0, 1 and 1440 accepted here and -1, 0 and 1441 refused above, the ranges are
    // 0 to 1440 for both bounds and 1 to 1440 for the interval.
    EXPECT_EQ(ReminderSchedule::fromStored(QByteArray(R"({"days":[6],"from":900,"to":600,"everyMinutes":1440})")),
              schedule({6}, 900, 600, 1440));
}

TEST(ReminderSchedule, EqualityAndHashing)
{
    EXPECT_EQ(schedule({3, 1}, 480, 960), schedule({1, 3}, 480, 960));
    // Equal schedules must hash equally for use as keys in a hash container, whatever order the
    // days were given in.
    EXPECT_EQ(qHash(schedule({3, 1}, 480, 960)), qHash(schedule({1, 3}, 480, 960)));
    EXPECT_NE(schedule({1, 3}, 480, 960), schedule({1, 2}, 480, 960));
    EXPECT_NE(schedule({1}, 480, 960), schedule({1, 3}, 480, 960));
    // Different values may share a hash in general, so this pair only shows that the days take
    // part in it.
    EXPECT_NE(qHash(schedule({1}, 480, 960)), qHash(schedule({1, 3}, 480, 960)));
    EXPECT_NE(schedule({1}, 480, 960, 30), schedule({1}, 480, 960, 45));
}

// These rows go through the plain decoder, which checks shape and number types but not the ranges
// that fromStored enforces: an `everyMinutes` of 0 decodes here and is refused there. A failure
// names the path, with list positions counted from 0, and the kind: a null day is a missing value,
// a text is the wrong type, and 1.5 or 2147483648 is a number that does not fit a 32-bit day.
// Unknown keys are ignored on reading and not written back.
INSTANTIATE_TEST_SUITE_P(
    ReminderScheduleJson, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        decodesTo<ReminderSchedule>("AnyDayOrder", R"({"days": [3, 1], "from": 480, "to": 960, "everyMinutes": 45})",
                                    ReminderSchedule{{1, 3}, 480, 960, 45}),
        decodesTo<ReminderSchedule>("RepeatedDays", R"({"days": [1, 1, 3], "from": 480, "to": 960, "everyMinutes": 45})",
                                    ReminderSchedule{{1, 3}, 480, 960, 45}),
        decodesTo<ReminderSchedule>("NoDays", R"({"days": [], "from": 0, "to": 0, "everyMinutes": 0})",
                                    ReminderSchedule{{}, 0, 0, 0}),
        writesKeys<ReminderSchedule>("FourKeys", R"({"days": [1], "from": 1, "to": 2, "everyMinutes": 3, "other": 4})",
                                     {"days", "everyMinutes", "from", "to"}),
        failsAt<ReminderSchedule>("WithoutEveryMinutes", R"({"days": [1, 3], "from": 480, "to": 960})", "everyMinutes",
                                  Kind::keyNotFound),
        failsAt<ReminderSchedule>("WithoutDays", R"({"from": 480, "to": 960, "everyMinutes": 45})", "days",
                                  Kind::keyNotFound),
        failsAt<ReminderSchedule>("DaysAsText", R"({"days": "1,3", "from": 480, "to": 960, "everyMinutes": 45})", "days",
                                  Kind::typeMismatch),
        failsAt<ReminderSchedule>("DayAsText", R"({"days": [1, "3"], "from": 480, "to": 960, "everyMinutes": 45})",
                                  "days[1]", Kind::typeMismatch),
        failsAt<ReminderSchedule>("DayNull", R"({"days": [1, null], "from": 480, "to": 960, "everyMinutes": 45})",
                                  "days[1]", Kind::valueNotFound),
        failsAt<ReminderSchedule>("DayFraction", R"({"days": [1.5], "from": 480, "to": 960, "everyMinutes": 45})",
                                  "days[0]", Kind::dataCorrupted),
        failsAt<ReminderSchedule>("DayBeyondInt32", R"({"days": [2147483648], "from": 480, "to": 960, "everyMinutes": 45})",
                                  "days[0]", Kind::dataCorrupted),
        failsAt<ReminderSchedule>("FromAsText", R"({"days": [1], "from": "08:00", "to": 960, "everyMinutes": 45})",
                                  "from", Kind::typeMismatch),
    }),
    RecordCaseTest::caseName);
