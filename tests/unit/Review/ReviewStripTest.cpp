// The review strip's window, positions and fitted spans.
#include "Records/WorkspaceSummary.h"
#include "Review/ReviewStrip.h"
#include "Time/UserTime.h"
#include "Workspace/Tracker.h"
#include "support/AdvisorFixture.h"
#include "support/TrackerProbe.h"

#include <gtest/gtest.h>

using Quorvel::ReviewStrip::Window;
using QuorvelAPI::Instant;
using QuorvelKit::DateInterval;
using QuorvelTest::march;

namespace {

// Writes the marks as wall-clock times in the given zone, so that the expected lists can be read
// as a day and a zone with an odd offset can be checked too.
QStringList markLabels(const Window& window, const QuorvelKit::UserTime& time)
{
    QStringList found;
    for (const Instant at : Quorvel::ReviewStrip::marks(window)) found.append(time.formatDate(at, "HH:mm"));
    return found;
}

} // namespace

// The window starts on the hour at or before the first span and is at least four hours long: 11:20
// to 11:50 gives 11:00 to 15:00. Without spans it is 09:00 to 17:00, and a span from the day
// before is cut at midnight.
TEST(ReviewStrip, WindowsOfTheDay)
{
    const QuorvelKit::UserTime utc = QuorvelTest::utcTime();
    struct Case {
        const char* name;
        std::vector<DateInterval> spans;
        qint64 hours;
        // Hours between marks, which grows with the window: 1 for 4 hours, 2 for 7 and 8, 3 for
        // 13.
        qint64 step;
        // Marks run from the start in steps and include the end when a step lands on it. From
        // 06:00 in steps of 3 the last is 18:00, as 21:00 would lie beyond 19:00.
        QStringList labels;
    };
    const Case cases[] = {
        {"nothing at all", {}, 8, 2, {"09:00", "11:00", "13:00", "15:00", "17:00"}},
        {"one short entry", {{march(5, 11, 20), march(5, 11, 50)}}, 4, 1, {"11:00", "12:00", "13:00", "14:00", "15:00"}},
        {"06 to 19", {{march(5, 6), march(5, 12)}, {march(5, 15), march(5, 19)}}, 13, 3,
         {"06:00", "09:00", "12:00", "15:00", "18:00"}},
        {"08 to 15", {{march(5, 8), march(5, 15)}}, 7, 2, {"08:00", "10:00", "12:00", "14:00"}},
        {"from the evening before", {{march(4, 22), march(5, 1)}}, 4, 1, {"00:00", "01:00", "02:00", "03:00", "04:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Window window = Quorvel::ReviewStrip::window(c.spans, utc.startOfDay(QuorvelTest::marchDay(5)));
        EXPECT_EQ(window.hours, c.hours);
        EXPECT_EQ(window.step, c.step);
        EXPECT_EQ(markLabels(window, utc), c.labels);
    }
}

TEST(ReviewStrip, AnEntryFromTheEveningBeforeStartsAtTheLeftEdgeAndARunningOneReachesNow)
{
    const QuorvelKit::UserTime utc = QuorvelTest::utcTime();
    const Instant dayStart = utc.startOfDay(QuorvelTest::marchDay(5));
    const DateInterval overnight{march(4, 22), march(5, 1)};
    const DateInterval running{march(5, 9), march(5, 10, 30)}; // the span ends now
    // The overnight span pulls the start to midnight and the running one, ending 10:30, takes the
    // end to 11:00, so the window is 11 hours long.
    const Window window = Quorvel::ReviewStrip::window({overnight, running}, dayStart);
    EXPECT_EQ(window.start, dayStart);
    EXPECT_DOUBLE_EQ(Quorvel::ReviewStrip::x(Quorvel::ReviewStrip::fit(overnight, window).start, window, 600), 0);
    const DateInterval fitted = Quorvel::ReviewStrip::fit(running, window);
    // 10.5 of 11 hours on a strip 1100 wide is 1050, so the bar ends at 10:30 and not at the edge
    // of the window.
    EXPECT_DOUBLE_EQ(Quorvel::ReviewStrip::x(fitted.end, window, 1100), 1100 * 10.5 / 11);
}

TEST(ReviewStrip, LabelsStayInsideAndFittedSpansNeverRunBackwards)
{
    EXPECT_DOUBLE_EQ(Quorvel::ReviewStrip::labelX(0, 600), 0);
    EXPECT_DOUBLE_EQ(Quorvel::ReviewStrip::labelX(600, 600), 574);
    // In the middle a label begins 12 to the left of its mark. At the ends that is limited: 0
    // instead of -12, and 574 instead of 588 for a strip 600 wide.
    EXPECT_DOUBLE_EQ(Quorvel::ReviewStrip::labelX(300, 600), 288);

    const QuorvelKit::UserTime utc = QuorvelTest::utcTime();
    const Window window
        = Quorvel::ReviewStrip::window({{march(5, 10), march(5, 11)}}, utc.startOfDay(QuorvelTest::marchDay(5)));
    // The span lies wholly after the window, so both its ends are moved to the window's end. It
    // becomes empty; moving just one of them would leave an end before its start.
    const DateInterval after = Quorvel::ReviewStrip::fit({march(5, 20), march(5, 21)}, window);
    EXPECT_EQ(after.start, window.end);
    EXPECT_EQ(after.end, window.end);
}

TEST(ReviewStrip, AHalfHourZonePutsTheMarksOnTheHalfHour)
{
    const QuorvelKit::UserTime kolkata = QuorvelTest::zoneTime("Asia/Kolkata");
    const QuorvelKit::DayKey day = QuorvelTest::marchDay(5);
    // 10:10 in Kolkata (UTC+5:30) is 04:40 UTC. The window starts at the whole UTC hour, 04:00,
    // which is 09:30 local time.
    const Instant from = kolkata.dateAtTime(day, 10, 10);
    const Window window = Quorvel::ReviewStrip::window({{from, kolkata.dateAtTime(day, 10, 40)}}, kolkata.startOfDay(day));
    EXPECT_EQ(markLabels(window, kolkata), (QStringList{"09:30", "10:30", "11:30", "12:30", "13:30"}));
}

// The window is 10:00 to 14:00, 240 minutes on a width of 480, so one minute is 2 wide. The
// entry's bar keeps that width, while the item's mark is raised from 2 to 4.
TEST(ReviewStrip, AOneMinuteBarIsTwoWideAndAnItemMarkAtLeastFour)
{
    // The three leading pointers are null; the entry is put in through the probe instead.
    QuorvelKit::Tracker tracker(nullptr, nullptr, nullptr,
                                QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"),
                                                             QStringLiteral("Work"), QuorvelAPI::WorkspaceRole::member},
                                QuorvelTest::utcTime());
    QuorvelAPI::TimeEntryResponse e;
    e.id = QStringLiteral("e1");
    e.workspaceId = QStringLiteral("w1");
    e.start = march(5, 10);
    e.stop = march(5, 10, 1);
    QuorvelTest::probe(tracker).setServerEntries({e});
    Quorvel::UntrackedBlock block;
    block.day = QuorvelTest::marchDay(5);
    block.stretch.range = {march(5, 12), march(5, 12, 1)};
    // Noon in minutes, 12 × 60, matching the start of the range above.
    block.minute = 720;

    Quorvel::ReviewStripModel strip;
    strip.setTracker(&tracker);
    // Has to name the day the entry and the block lie on, since the bars and marks are those of
    // this day.
    strip.setDay(QStringLiteral("2026-03-05"));
    strip.setItems({QVariant::fromValue(Quorvel::ReviewItem::untracked(block))});
    strip.setWidth(480);
    ASSERT_EQ(strip.bars().size(), 1);
    ASSERT_EQ(strip.itemMarks().size(), 1);
    EXPECT_DOUBLE_EQ(strip.bars()[0].toMap().value("width").toDouble(), 2);
    EXPECT_DOUBLE_EQ(strip.bars()[0].toMap().value("x").toDouble(), 0);
    EXPECT_DOUBLE_EQ(strip.itemMarks()[0].toMap().value("width").toDouble(), 4);
    EXPECT_TRUE(strip.itemMarks()[0].toMap().value("dashed").toBool());
    // One mark an hour from 10:00 to 14:00, both ends included.
    EXPECT_EQ(strip.hourMarks().size(), 5);
}
