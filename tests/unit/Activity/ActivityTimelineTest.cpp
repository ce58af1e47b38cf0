/*
 * Runs ActivityTimeline::day on small hand-made sessions and checks the attention segments,
 * blocks, agent runs, totals and parallel time it derives. Each test builds sessions from touch
 * and work events and passes them to buildTimeline, which supplies the repository and ignore
 * callbacks and counts their calls. Instants are offsets from one UTC midnight, except in the
 * daylight saving test, which brings its own zone and day.
 */
#include "Activity/ActivityTimeline.h"

#include <gtest/gtest.h>

#include <QHash>

namespace ActivityTimelineTests {

using QuorvelAPI::Instant;
using namespace QuorvelKit;

namespace {

// The zone lookup is dereferenced unchecked, so the name must be one that timeZoneNamed finds.
UserTime zone(const char* name) { return UserTime(*UserTime::timeZoneNamed(QString::fromLatin1(name)), 1, false, Durations::Format::hms); }

const UserTime utcZone = zone("UTC");
const DayKey day0{2025, 3, 10};
// Depends on the two constants above, which are initialised first because they stand earlier in
// the same file.
const Instant midnight = utcZone.startOfDay(day0);

// Hours outside the day are allowed: clockAt(-1, 50) is -3600 + 3000 = -600 s, or 23:50 the
// evening before, and clockAt(24) is the next midnight.
Instant clockAt(double hour, double minute = 0, double second = 0)
{
    return *midnight.addingSeconds(hour * 3600 + minute * 60 + second);
}

// Giving a parent makes the session a sub-agent, whose touches open no attention.
AgentSession timelineSession(QString id, QString cwd, std::vector<AgentEvent> events, std::optional<QString> parent = {},
                     TextSet branches = {})
{
    AgentSession s;
    s.id = std::move(id);
    s.cwd = std::move(cwd);
    s.parentID = std::move(parent);
    s.branches = std::move(branches);
    s.events = std::move(events);
    return s;
}

// A touch counts for attention and for runs; a work event counts for runs only.
AgentEvent touch(Instant t) { return {t, true}; }
AgentEvent workEvent(Instant t) { return {t, false}; }

// The working directory itself serves as the key, and the name is the same text without its
// leading slash.
ActivityRepository repoFor(const QString& cwd) { return ActivityRepository(cwd, cwd.mid(1), std::nullopt, true); }

// Holds the computed day together with the callback counts, so tests can also check how often each
// callback was asked.
struct Built {
    ActivityDay day;
    QHash<QString, int> lookups;
    int ignoreCalls = 0;
};

Built buildTimeline(const std::vector<AgentSession>& sessions, QSet<QString> ignoredKeys = {}, const UserTime& time = utcZone,
            DayKey key = day0)
{
    Built b;
    b.day = ActivityTimeline::day(
        sessions, key, time,
        [&](const QString& cwd) {
            ++b.lookups[cwd];
            return repoFor(cwd);
        },
        [&](const ActivityRepository& r) {
            ++b.ignoreCalls;
            return ignoredKeys.contains(r.key);
        });
    return b;
}

DateInterval timelineSpan(Instant a, Instant b) { return {a, b}; }

} // namespace

TEST(ActivityTimeline, AttentionSegmentsAndBlocks)
{
    struct Case {
        const char* name;
        std::vector<AgentSession> sessions;
        // Only prompts inside the day are counted, so a segment carried over from the evening
        // before has 0.
        std::vector<std::pair<DateInterval, qsizetype>> segments; // range, prompt count
        std::vector<DateInterval> blocks;
    };
    // A touch holds attention for 900 s, cut short by a touch in another repository or branch set
    // or by the day's bounds. The touch at 23:50 would last until 00:05, so only 00:00 to 00:05
    // remains; the one at 23:55 stops at 24:00. Segments that meet without a gap share a block, as
    // 10:00 to 10:02 and 10:02 to 10:17 do, while a gap of one second starts a new one.
    const std::vector<Case> cases{
        {"one touch", {timelineSession("a", "/r", {touch(clockAt(10))})}, {{timelineSpan(clockAt(10), clockAt(10, 15)), 1}}, {timelineSpan(clockAt(10), clockAt(10, 15))}},
        {"900 s apart join",
         {timelineSession("a", "/r", {touch(clockAt(10)), touch(clockAt(10, 15))})},
         {{timelineSpan(clockAt(10), clockAt(10, 30)), 2}},
         {timelineSpan(clockAt(10), clockAt(10, 30))}},
        {"901 s apart split",
         {timelineSession("a", "/r", {touch(clockAt(10)), touch(clockAt(10, 15, 1))})},
         {{timelineSpan(clockAt(10), clockAt(10, 15)), 1}, {timelineSpan(clockAt(10, 15, 1), clockAt(10, 30, 1)), 1}},
         {timelineSpan(clockAt(10), clockAt(10, 15)), timelineSpan(clockAt(10, 15, 1), clockAt(10, 30, 1))}},
        {"two repositories",
         {timelineSession("a", "/A", {touch(clockAt(10))}), timelineSession("b", "/B", {touch(clockAt(10, 2))})},
         {{timelineSpan(clockAt(10), clockAt(10, 2)), 1}, {timelineSpan(clockAt(10, 2), clockAt(10, 17)), 1}},
         {timelineSpan(clockAt(10), clockAt(10, 17))}},
        {"other branches",
         {timelineSession("a", "/r", {touch(clockAt(10))}, {}, {"main"}), timelineSession("b", "/r", {touch(clockAt(10, 2))}, {}, {"dev"})},
         {{timelineSpan(clockAt(10), clockAt(10, 2)), 1}, {timelineSpan(clockAt(10, 2), clockAt(10, 17)), 1}},
         {timelineSpan(clockAt(10), clockAt(10, 17))}},
        {"touch the evening before",
         {timelineSession("a", "/r", {touch(clockAt(-1, 50))})},
         {{timelineSpan(clockAt(0), clockAt(0, 5)), 0}},
         {timelineSpan(clockAt(0), clockAt(0, 5))}},
        {"touch late in the day",
         {timelineSession("a", "/r", {touch(clockAt(23, 55))})},
         {{timelineSpan(clockAt(23, 55), clockAt(24)), 1}},
         {timelineSpan(clockAt(23, 55), clockAt(24))}},
        {"equal instants: the smaller id yields nothing",
         {timelineSession("b", "/B", {touch(clockAt(10))}), timelineSession("a", "/A", {touch(clockAt(10))})},
         {{timelineSpan(clockAt(10), clockAt(10, 15)), 1}},
         {timelineSpan(clockAt(10), clockAt(10, 15))}},
        {"sub-agent touches open nothing", {timelineSession("s", "/r", {touch(clockAt(10))}, QString("p"))}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built b = buildTimeline(c.sessions);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // count.
        ASSERT_EQ(b.day.attention.size(), c.segments.size());
        for (size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_EQ(b.day.attention[i].range, c.segments[i].first);
            EXPECT_EQ(qsizetype(b.day.attention[i].prompts.size()), c.segments[i].second);
        }
        EXPECT_EQ(b.day.blocks, c.blocks);
        EXPECT_TRUE(b.day.ignored.empty());
    }
    // The table compares ranges and prompt counts only, so this checks who wins a tie: session b,
    // although it is listed first here.
    const Built same = buildTimeline({timelineSession("b", "/B", {touch(clockAt(10))}), timelineSession("a", "/A", {touch(clockAt(10))})});
    EXPECT_EQ(same.day.attention[0].sessionIDs, TextSet{"b"});
}

TEST(ActivityTimeline, IgnoredRepositoryLeavesAHole)
{
    // The touch in /X ends the first /R segment at 10:05, and the next /R touch ends the ignored
    // stretch at 10:10. Session r2 has only work at 11:00, so it adds a run but no attention.
    const Built b = buildTimeline({timelineSession("r", "/R", {touch(clockAt(10)), touch(clockAt(10, 10))}),
                           timelineSession("x", "/X", {touch(clockAt(10, 5))}), timelineSession("r2", "/R", {workEvent(clockAt(11))})},
                          {"/X"});
    ASSERT_EQ(b.day.attention.size(), 2u);
    EXPECT_EQ(b.day.attention[0].range, timelineSpan(clockAt(10), clockAt(10, 5)));
    EXPECT_EQ(b.day.attention[1].range, timelineSpan(clockAt(10, 10), clockAt(10, 25)));
    EXPECT_EQ(b.day.ignored, std::vector<DateInterval>{timelineSpan(clockAt(10, 5), clockAt(10, 10))});
    // The ignored five minutes are not bridged, so the /R segments on either side fall into
    // separate blocks.
    EXPECT_EQ(b.day.blocks.size(), 2u);
    EXPECT_FALSE(b.day.totals.contains(repoFor("/X")));
    // 300 s before the hole plus 900 s after the last touch.
    EXPECT_DOUBLE_EQ(b.day.totals.value(repoFor("/R")).attention, 1200);
    for (const AgentRun& run : b.day.runs) EXPECT_NE(run.sessionID, "x");
    ASSERT_EQ(b.day.sessions.size(), 2u);
    EXPECT_EQ(b.day.sessions[1].id, "r2");
    EXPECT_EQ(b.ignoreCalls, 2); // once per distinct repository
    // The directory lookup is asked for both /R sessions, unlike the ignore callback, which is
    // asked once for their shared repository.
    EXPECT_EQ(b.lookups.value("/R"), 2);
}

TEST(ActivityTimeline, Runs)
{
    struct Case {
        const char* name;
        std::vector<Instant> events;
        std::vector<DateInterval> runs;
    };
    // The first case lists its events out of order: sorted, 10:00 and 10:03 are 180 s apart and
    // join, while 10:06:01 comes 181 s later and forms a run of zero length. The day's start
    // belongs to the day and its end does not, and a run begun before midnight keeps only the part
    // from 00:00 on.
    const std::vector<Case> cases{
        {"180 s joins, 181 s splits",
         {clockAt(10, 6, 1), clockAt(10), clockAt(10, 3)},
         {timelineSpan(clockAt(10), clockAt(10, 3)), timelineSpan(clockAt(10, 6, 1), clockAt(10, 6, 1))}},
        {"at the day's start", {clockAt(0)}, {timelineSpan(clockAt(0), clockAt(0))}},
        {"at the day's end", {clockAt(24)}, {}},
        {"across midnight", {clockAt(-1, 58), clockAt(0, 0), clockAt(0, 2)}, {timelineSpan(clockAt(0), clockAt(0, 2))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AgentEvent> events;
        for (Instant t : c.events) events.push_back(workEvent(t));
        const Built b = buildTimeline({timelineSession("a", "/r", events)});
        std::vector<DateInterval> ranges;
        for (const AgentRun& r : b.day.runs) ranges.push_back(r.range);
        EXPECT_EQ(ranges, c.runs);
        // Runs of a single session never count as parallel to each other.
        EXPECT_EQ(b.day.parallel, 0);
    }
}

TEST(ActivityTimeline, ParallelTimeCountsOverlapOnce)
{
    // Events 60 s apart stay well under the 180 s limit, so each call yields one unbroken run. The
    // bounds must be whole minutes apart for the last event to land on `to`.
    const auto busy = [](QString id, Instant from, Instant to) {
        std::vector<AgentEvent> events;
        for (Instant t = from; t <= to; t = *t.addingSeconds(60)) events.push_back(workEvent(t));
        return timelineSession(std::move(id), "/r", events);
    };
    const Built b = buildTimeline({busy("A", clockAt(10), clockAt(10, 30)), busy("B", clockAt(10, 10), clockAt(10, 20)),
                           busy("C", clockAt(10, 15), clockAt(10, 40)), timelineSession("Z", "/r", {workEvent(clockAt(10, 12))})});
    // At least two runs are active from 10:10 to 10:30, which is 1200 s. The stretch from 10:15 to
    // 10:20, when A, B and C all run, is not counted twice.
    EXPECT_DOUBLE_EQ(b.day.parallel, 1200);
    ASSERT_EQ(b.day.runs.size(), 4u);
    EXPECT_EQ(b.day.runs[0].sessionID, "A");
    // Runs are ordered by start across sessions: A at 10:00, B at 10:10, Z at 10:12, C at 10:15.
    EXPECT_EQ(b.day.runs[2].sessionID, "Z");
    // Agent time, unlike parallel time, adds up each run in full; Z's single event adds 0.
    EXPECT_DOUBLE_EQ(b.day.totals.value(repoFor("/r")).agent, 1800 + 600 + 1500);
}

TEST(ActivityTimeline, SubAgentsTakeTheirAncestorsRepository)
{
    // Sessions m1 and m2 name each other as parent, so the walk up to the ancestor must stop once
    // it would return to its starting session. Each therefore ends at the other's repository.
    const Built b = buildTimeline({timelineSession("p", "/P", {workEvent(clockAt(9))}), timelineSession("s", "/S", {touch(clockAt(10))}, QString("p")),
                           timelineSession("m1", "/M1", {workEvent(clockAt(11))}, QString("m2")),
                           timelineSession("m2", "/M2", {workEvent(clockAt(12))}, QString("m1"))});
    // Keeps one repository per session, which is enough because each session here has a single
    // event and so a single run.
    QHash<QString, QString> keyOf;
    for (const AgentRun& r : b.day.runs) keyOf[r.sessionID] = r.repository.key;
    EXPECT_EQ(keyOf.value("s"), "/P");
    EXPECT_EQ(keyOf.value("m1"), "/M2");
    EXPECT_EQ(keyOf.value("m2"), "/M1");
    // The only touch belongs to sub-agent s, and taking over its parent's repository does not make
    // it count as attention.
    EXPECT_TRUE(b.day.attention.empty());
}

TEST(ActivityTimeline, DaylightSavingDayLasts23Hours)
{
    // Berlin clocks skip an hour on this date. The touch comes 300 s before the end of the 23-hour
    // day, so its 900 s are cut to 300; with a fixed 24-hour day they would run on in full.
    const UserTime berlin = zone("Europe/Berlin");
    const DayKey key{2025, 3, 30};
    const Instant start = berlin.startOfDay(key);
    const Built b = buildTimeline({timelineSession("a", "/r", {touch(*start.addingSeconds(23 * 3600 - 300))})}, {}, berlin, key);
    ASSERT_EQ(b.day.attention.size(), 1u);
    EXPECT_EQ(b.day.attention[0].range.end, *start.addingSeconds(23 * 3600));
    EXPECT_DOUBLE_EQ(b.day.attention[0].range.duration(), 300);
}

TEST(ActivityTimeline, EmptyInputGivesAnEmptyDay)
{
    const Built b = buildTimeline({});
    // The requested day is filled in even when there are no sessions.
    EXPECT_EQ(b.day.day, day0);
    EXPECT_TRUE(b.day.attention.empty() && b.day.runs.empty() && b.day.totals.isEmpty());
    EXPECT_EQ(b.day.parallel, 0);
}

} // namespace ActivityTimelineTests
