// The calendar grid's model: geometry, shades, first scroll, the minute
// task's wake, pointer input, overlays and headers, over a real tracker and
// a real split advisor (with its engine answered by the test).
#include "Calendar/CalendarBlock.h"
#include "Calendar/CalendarGrid.h"
#include "Entries/EntryRequest.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Services/AppModel/EntryEditing.h"
#include "Services/Review/ReviewItem.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/Performance.h"
#include "support/Async.h"
#include "support/TimeEntries.h"
#include "unit/Services/SplitAdvisor/AdvisorCases.h"

#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace CalendarGridTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::CalendarGrid;
using Quorvel::SplitAdvisor;
using QuorvelKit::CalendarDrag;
using QuorvelKit::DaySegment;

namespace {

// The week of Monday 2 March 2026 to Sunday 8 March, in UTC; "now" is
// Thursday 5 March at 12:00.
std::vector<DayKey> marchWeek()
{
    // Seven days in order, so column 0 is Monday 2 March, column 3 is Thursday 5 March ("today")
    // and column 6 is Sunday 8 March. The tests below count columns on that basis.
    std::vector<DayKey> days;
    for (int d = 2; d <= 8; ++d) days.push_back(marchDay(d));
    return days;
}

// Thrown by the update seam once failSave is set. It gives the grid no usable reason to show, so
// the grid's own wording has to reach showError.
struct EmptyDescription : std::exception {
    const char* what() const noexcept override { return ""; }
};

// Wires one grid to a real tracker and split advisor, and turns the grid's outward calls into
// plain members. Tests set the inputs (now, proposals, untracked, items, failSave), redraw, and
// read what came back in edits, taken, saved, errors, reviews and covered.
class CalendarGridTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so the grid goes before the tracker
    // it points to and before the fixture that owns the advisor. Keep f and tracker above grid.
    AdvisorFixture f;
    CountingBuild build;
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    CalendarGrid grid;
    // Read through lambdas by both the tracker's clock and the grid's services, so the two agree
    // on the time. A running entry therefore ends at 12:00 in these tests.
    Instant now = march(5, 12);
    std::vector<Quorvel::EntryEditing> edits;
    std::vector<Quorvel::SplitOffer> taken;
    std::vector<QString> errors;
    // Holds each request handed to the update seam, including one whose save then fails.
    std::vector<QuorvelKit::EntryRequest> saved;
    bool failSave = false;
    int reviews = 0;
    std::vector<QuorvelKit::AgentProposal> proposals;
    std::vector<Quorvel::UntrackedBlock> untracked;
    // The spans passed in the latest call of the untracked seam, which a redraw brings about.
    // Earlier calls are overwritten.
    std::vector<QuorvelKit::DateInterval> covered;
    std::vector<Quorvel::ReviewItem> items;
    // These check the two models' signals and indexes on every change and abort the test program
    // at the first breach. They are built from the grid's models, so they must be declared after
    // the grid.
    QAbstractItemModelTester blocksTester{grid.blocks(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester headersTester{grid.headers(), QAbstractItemModelTester::FailureReportingMode::Fatal};

    // The default role is a member because the lock on past days binds members; the tests that
    // need an admin call makeTracker again.
    void SetUp() override { makeTracker(QuorvelAPI::WorkspaceRole::member); }

    // Builds a fresh tracker and advisor and connects the grid to both. A test may call it again
    // to change the role, but the new tracker has no settings or entries, so the lock must be set
    // again afterwards.
    void makeTracker(QuorvelAPI::WorkspaceRole role)
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, nullptr, nullptr,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"), role},
            utcTime());
        tracker->setClock([this] { return now; });
        // The only projects the catalog knows. A project id outside p1 to p4, such as "gone" in
        // the untracked test, has no name to show.
        tracker->catalog().setProjects({project("p1", "Billing"), project("p2", "Search"), project("p3", "Gamma"),
                                        project("p4", "Delta")});
        SplitAdvisor::Seams seams;
        // The advisor asks this seam for its parts, so a test decides the split by assigning
        // *build.answer before it sets the entries.
        seams.build = build.build();
        SplitAdvisor& advisor = f.make(std::move(seams));
        std::vector<QuorvelKit::ActivityDay> kept;
        // Gives the advisor a kept day, empty of activity, for each day of the week, so the
        // advisor has days to work from when an entry there is judged.
        for (const DayKey& d : marchWeek()) kept.push_back(emptyDay(d));
        advisor.keepDays(kept, {}, utcTime());

        CalendarGrid::Services s;
        s.advisor = f.advisor.get();
        s.now = [this] { return now; };
        s.edit = [this](Quorvel::EntryEditing e) { edits.push_back(std::move(e)); };
        s.takeSplitOffer = [this](const Quorvel::SplitOffer& o) { taken.push_back(o); };
        s.showError = [this](const QString& t) { errors.push_back(t); };
        s.reviewProposals = [this] { ++reviews; };
        // Returned by value on each request, so assigning proposals changes nothing already drawn;
        // a redraw is needed for the pieces that depend on it, and likewise for untracked and
        // items.
        s.proposals = [this] { return proposals; };
        s.untracked = [this](const std::vector<QuorvelKit::DateInterval>& spans) {
            covered = spans;
            return untracked;
        };
        s.reviewItems = [this](const std::vector<DayKey>&) { return items; };
        s.canApply = [](const Quorvel::ReviewItem&) { return true; };
        // A coroutine, so its arguments are taken by value and live in its frame. The request is
        // recorded before the failure is thrown, which means saved grows on a failed save too.
        s.update = [this](QuorvelAPI::TimeEntryResponse, QuorvelKit::EntryRequest r) -> QCoro::Task<void> {
            saved.push_back(r);
            if (failSave) throw EmptyDescription();
            co_return;
        };
        grid.setTracker(tracker.get());
        grid.setServices(std::move(s));
    }

    // Sets days, sources and width first and redraws once they all agree. Leaving sources out
    // means activity is hidden, which removes both the day mode's activity column and the week
    // mode's lane reserve. With 756 points and seven days each column is (756 - 56) / 7 = 100
    // wide.
    void show(std::vector<DayKey> days, double width,
              std::optional<std::vector<QuorvelKit::AgentSource>> sources = std::nullopt)
    {
        grid.setDays(std::move(days));
        grid.setActivitySources(std::move(sources));
        grid.setWidth(width);
        grid.redraw();
    }
    // Puts the entries straight into the tracker as if the server had sent them, replacing the
    // earlier list, then redraws so that segments and block models match.
    void setEntries(std::vector<QuorvelAPI::TimeEntryResponse> entries)
    {
        probe(*tracker).setServerEntries(std::move(entries));
        grid.redraw();
    }
    // The day is exclusive: "2026-03-08" locks up to 7 March and leaves the 8th open. It is passed
    // as text, so a test can also hand over something that is no date.
    void lockBefore(std::optional<QString> day)
    {
        QuorvelAPI::WorkspaceSettingsResponse settings;
        settings.lockedBefore = std::move(day);
        probe(*tracker).setSettings(settings);
        grid.redraw();
    }
    // The point of minute m on the day at column i, `dx` into the column.
    QPointF point(int column, double minute, double dx = 10) const
    {
        // 56 is the width of the hour gutter and 0.8 the points per minute, so a full day is 1440
        // * 0.8 = 1152 high. For example minute 600 in column 3 of a 100-point week is (56 + 300 +
        // 10, 480).
        return QPointF(56 + column * grid.columnWidth() + dx, minute * 0.8);
    }
    // A press and release at one point, so the distance moved is zero and the grid must treat it
    // as a click. The first change plays the press; the end call alone would not.
    void click(QPointF p)
    {
        grid.dragChanged(p, p, grid.segments(), grid.columnWidth());
        grid.dragEnded(p, p, grid.segments(), grid.columnWidth());
    }
    // Three calls as the pointer would make them: the press, one change to the target, then the
    // release. Both points are absolute, and the movement is measured from the first one.
    void dragTo(QPointF from, QPointF to)
    {
        grid.dragChanged(from, from, grid.segments(), grid.columnWidth());
        grid.dragChanged(from, to, grid.segments(), grid.columnWidth());
        grid.dragEnded(from, to, grid.segments(), grid.columnWidth());
    }
};

// Places a block by start and end minutes alone. The entry inside keeps fixed times of 9 to 10, so
// a frame that comes out right was computed from the segment and not from the entry.
DaySegment segmentOn(DayKey day, double start, double end, qint64 lane = 0, qint64 lanes = 1)
{
    DaySegment s(entry("e" + QString::number(lane), march(5, 9), march(5, 10)), day, start, end, false, false);
    s.lane = lane;
    s.lanes = lanes;
    return s;
}

} // namespace

// ---- Geometry ----

TEST_F(CalendarGridTest, Geometry)
{
    using QuorvelKit::AgentSource;
    // Day mode with three agents: the activity column takes 152 points.
    show({marchDay(5)}, 800, std::vector{AgentSource::claude, AgentSource::codex, AgentSource::copilot});
    // The activity column is taken off the total width, which leaves 800 - 152 = 648 for the grid,
    // gutter included.
    EXPECT_EQ(grid.activityColumnWidth(), 152);
    EXPECT_EQ(grid.gridWidth(), 648);
    EXPECT_EQ(grid.laneReserve(), 0);
    EXPECT_TRUE(grid.showsActivityColumn());
    // One label more than the three agents that were passed in.
    EXPECT_EQ(grid.laneLabels().size(), 4);

    // Week mode with activity: a 9-point reserve, no column.
    show(marchWeek(), 756, std::vector{AgentSource::claude});
    EXPECT_EQ(grid.activityColumnWidth(), 0);
    EXPECT_EQ(grid.laneReserve(), 9);
    EXPECT_EQ(grid.columnWidth(), 100);
    // Hidden activity: neither.
    show(marchWeek(), 756);
    EXPECT_EQ(grid.activityColumnWidth(), 0);
    EXPECT_EQ(grid.laneReserve(), 0);

    // Two lanes in a 100-point column: 2 and 52 into the column, 46 wide.
    show({marchDay(5)}, 156);
    ASSERT_EQ(grid.columnWidth(), 100);
    // The lane pitch is 100 / 2 = 50. A block starts 2 points into its lane and is 4 narrower than
    // the pitch, so lane 0 is at 56 + 2 = 58 and lane 1 at 56 + 52 = 108, each 46 wide. Vertically
    // 540 * 0.8 = 432 and 60 * 0.8 = 48.
    EXPECT_EQ(grid.blockFrame(segmentOn(marchDay(5), 540, 600, 0, 2), 100), QRectF(58, 432, 46, 48));
    EXPECT_EQ(grid.blockFrame(segmentOn(marchDay(5), 540, 600, 1, 2), 100), QRectF(108, 432, 46, 48));
    // The smallest block is 4 by 14.
    EXPECT_EQ(grid.blockFrame(segmentOn(marchDay(5), 540, 541, 0, 40), 100).size(), QSizeF(4, 14));
    // A day not shown: the empty rectangle.
    EXPECT_EQ(grid.blockFrame(segmentOn(marchDay(6), 540, 600), 100), QRectF());
    // A start before midnight lies above the grid, without harm.
    EXPECT_EQ(grid.blockFrame(segmentOn(marchDay(5), -10, 30), 100).y(), -8);
}

// The inset keeps the ✦ out of the last 16 points at the grid's right side. It equals 16 less the
// gap between the block's right edge and that side, and is zero once the gap is 16 or more.
TEST_F(CalendarGridTest, SparkInset)
{
    using QuorvelKit::AgentSource;
    show(marchWeek(), 756);
    // The right side of the seventh column, 756. A block in the last lane ends 2 short of it,
    // giving 16 - 2 = 14; with the 9-point reserve the gap is 11, giving 5.
    const double right = 56 + 7 * 100;
    const struct {
        const char* name;
        bool activity;
        double blockRight;
        double inset;
    } cases[] = {
        {"last lane of the last column", false, right - 2, 14},
        {"with the lane reserve", true, right - 9 - 2, 5},
        {"16 points inside", false, right - 16, 0},
        {"far inside", false, right - 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(marchWeek(), 756, c.activity ? std::optional(std::vector{AgentSource::claude}) : std::nullopt);
        EXPECT_EQ(grid.sparkInset(QRectF(c.blockRight - 50, 0, 50, 20), grid.columnWidth()), c.inset);
    }
    // Day mode with activity: none.
    show({marchDay(5)}, 800, std::vector{AgentSource::claude});
    // The block again ends 2 points short of the grid, yet needs no inset, because the activity
    // column lies to the right of it.
    EXPECT_EQ(grid.sparkInset(QRectF(grid.gridWidth() - 52, 0, 50, 20), grid.columnWidth()), 0);
}

TEST_F(CalendarGridTest, Shades)
{
    show(marchWeek(), 756);
    // Saturday and Sunday, 7 and 8 March.
    EXPECT_EQ(grid.shades(), (std::vector<double>{0, 0, 0, 0, 0, 0.025, 0.025}));
    lockBefore(QStringLiteral("2026-03-08"));
    // A locked day takes 0.05 in place of the weekend's 0.025, not the sum: Saturday the 7th is
    // locked and shows 0.05. Sunday the 8th is the first open day and keeps its weekend shade.
    EXPECT_EQ(grid.shades(), (std::vector<double>{0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.025}));
    // Text that is not a date of the expected form locks nothing, so only the weekend shades
    // remain.
    lockBefore(QStringLiteral("8 March"));
    EXPECT_EQ(grid.shades(), (std::vector<double>{0, 0, 0, 0, 0, 0.025, 0.025}));
    // The same setting as above, now for an admin, who is not bound by the lock. The new tracker
    // starts without settings, hence the second lockBefore.
    makeTracker(QuorvelAPI::WorkspaceRole::admin);
    show(marchWeek(), 756);
    lockBefore(QStringLiteral("2026-03-08"));
    EXPECT_EQ(grid.shades(), (std::vector<double>{0, 0, 0, 0, 0, 0.025, 0.025}));
}

// ---- First scroll and the minute task ----

TEST(CalendarGridScroll, FirstAnchor)
{
    // Makes a half-hour segment at a given minute of the day. With continues set, it stands for
    // the later part of an entry begun the day before.
    const auto at = [](double start, bool continues = false) {
        return DaySegment(entry("e", march(5, 1), march(5, 2)), marchDay(5), start, start + 30, continues, false);
    };
    // The results follow twice the start's hour less one, held between 0 and 13. So 03:40 gives 2
    // * 3 - 1 = 5 and 05:10 gives 9, while 08:05 would give 15 and stops at 13, and 00:20 would
    // give -1 and stops at 0. No segments at all gives 13.
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({}), 13);
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({at(220)}), 5);       // 03:40
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({at(485)}), 13);      // 08:05
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({at(20)}), 0);        // 00:20
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({at(310), at(600)}), 9); // 05:10
    // A part continuing from the day before is passed over; counted, its start at minute 0 would
    // give 0. The entry at 10:00 decides, and its 19 is held at 13.
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({at(0, true), at(600)}), 13);
}

// Guards that a scroll is asked for once per change of days, so that later redraws or showing the
// grid again do not pull the view away from where the user left it.
TEST_F(CalendarGridTest, ScrollsOncePerNewListOfDays)
{
    QSignalSpy scrolls(&grid, &CalendarGrid::scrollRequested);
    show(marchWeek(), 756);
    setEntries({entry("early", march(4, 3, 40), march(4, 5))});
    grid.scrollToFirst();
    // The request arrives from the event loop, not inside the call: wait() only notices a signal
    // emitted while it is waiting.
    ASSERT_TRUE(scrolls.wait(1000));
    EXPECT_EQ(scrolls.takeFirst().at(0).toInt(), 5);
    // None of the next three calls may scroll, since the days have already had theirs. Events are
    // processed before the count is read, because a wrong request would also arrive late.
    grid.scrollToFirst();
    grid.setShown(true);
    grid.setDays(marchWeek()); // the same days: no scroll
    QCoreApplication::processEvents();
    EXPECT_EQ(scrolls.count(), 0);
    grid.setDays({marchDay(9)});
    ASSERT_TRUE(scrolls.wait(1000));
    // The 9th has no entries, so the default anchor is used; back in the week, the entry at 03:40
    // gives 5 again.
    EXPECT_EQ(scrolls.takeFirst().at(0).toInt(), 13);
    grid.setDays(marchWeek()); // back to the earlier days: scrolls again
    ASSERT_TRUE(scrolls.wait(1000));
    EXPECT_EQ(scrolls.takeFirst().at(0).toInt(), 5);
    // Ends the minute task that setShown(true) started.
    grid.setShown(false);
}

TEST(CalendarGridWake, NextWake)
{
    const auto berlin = zoneTime("Europe/Berlin");
    const auto utc = utcTime();
    // Whole minutes come from the shared helper; the seconds are added apart so that fractions
    // such as 31.4 can be given.
    const auto instant = [](const char* zone, int mo, int d, int h, int mi, double s) {
        return *QuorvelTest::at(2024, mo, d, h, mi, 0, zone).addingSeconds(s);
    };
    // Running: the next whole minute plus 0.05 s.
    EXPECT_EQ(CalendarGrid::nextWake(instant("UTC", 3, 5, 14, 7, 31.4), true, utc),
              instant("UTC", 3, 5, 14, 8, 0.05));
    // Exactly on a minute, the wake is for the following one. Returning the current minute would
    // wake the task again at once.
    EXPECT_EQ(CalendarGrid::nextWake(instant("UTC", 3, 5, 14, 8, 0), true, utc), instant("UTC", 3, 5, 14, 9, 0.05));
    // Otherwise the next local midnight, across the switch to summer time.
    EXPECT_EQ(CalendarGrid::nextWake(instant("Europe/Berlin", 3, 30, 12, 0, 0), false, berlin),
              instant("Europe/Berlin", 3, 31, 0, 0, 0.05));
    EXPECT_EQ(CalendarGrid::nextWake(instant("Europe/Berlin", 3, 31, 12, 0, 0), false, berlin),
              instant("Europe/Berlin", 4, 1, 0, 0, 0.05));
    // Checks the example itself: 31 March 2024 has 23 hours in Berlin. A wake reckoned as midnight
    // plus 24 hours would therefore come at 01:00 on 1 April, an hour late.
    EXPECT_EQ(instant("Europe/Berlin", 4, 1, 0, 0, 0).secondsSince(instant("Europe/Berlin", 3, 31, 0, 0, 0)),
              23 * 3600);
}

TEST_F(CalendarGridTest, TheMinuteTaskFollowsTheRunningEntry)
{
    show(marchWeek(), 756);
    grid.setShown(true);
    ASSERT_TRUE(grid.armedWake());
    // With nothing running, the display changes only with the date, so the wake is the midnight
    // that begins Friday the 6th.
    EXPECT_EQ(*grid.armedWake(), *march(6, 0).addingSeconds(0.05));
    // An entry without a stop is running. Setting it must bring the armed wake forward from
    // midnight to 12:01, without the grid being hidden and shown.
    setEntries({entry("run", march(5, 11), std::nullopt)});
    EXPECT_TRUE(grid.running());
    EXPECT_EQ(*grid.armedWake(), *march(5, 12, 1).addingSeconds(0.05));
    // Hiding the grid disarms the wake, so no timer runs for a view nobody sees.
    grid.setShown(false);
    EXPECT_FALSE(grid.armedWake());
}

// ---- Input ----

TEST_F(CalendarGridTest, SlotsAreSafeForEveryWidthAndPoint)
{
    // In the table, y = 80 is minute 80 / 0.8 = 100. A finite x beyond the columns is held at the
    // first or last day, while an x or width that gives no usable column falls back to the first
    // day. Minutes are held between 0 and 1440.
    show(marchWeek(), 756);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        QPointF p;
        double w;
        DayKey day;
        double minute;
    } cases[] = {
        {"gutter", {20, 80}, 100, marchDay(2), 100},
        {"left of the grid", {-500, 80}, 100, marchDay(2), 100},
        {"third column", {56 + 250, 80}, 100, marchDay(4), 100},
        {"right of the last", {5000, 80}, 100, marchDay(8), 100},
        {"zero width", {300, 80}, 0, marchDay(2), 100},
        {"negative width", {300, 80}, -20, marchDay(2), 100},
        {"no-number x", {nan, 80}, 100, marchDay(2), 100},
        {"infinite x", {inf, 80}, 100, marchDay(2), 100},
        {"above midnight", {60, -40}, 100, marchDay(2), 0},
        {"below the day", {60, 5000}, 100, marchDay(2), 1440},
        {"no-number y", {60, nan}, 100, marchDay(2), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto slot = grid.slot(c.p, c.w);
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->day, c.day);
        EXPECT_EQ(slot->minute, c.minute);
    }
    // With no days there is nothing to fall back to, so the result is empty, also when the width
    // is zero.
    grid.setDays({});
    EXPECT_FALSE(grid.slot({100, 100}, 100));
    EXPECT_FALSE(grid.slot({100, 100}, 0));
}

TEST_F(CalendarGridTest, EdgesOfASmallBlockAndContinuingBlocks)
{
    show(marchWeek(), 756);
    // A one-minute entry at 10:00 on Thursday: a block 14 high from y = 480.
    setEntries({entry("short", march(5, 10), march(5, 10, 1)), entry("night", march(4, 22), march(5, 2))});
    const double top = 480;
    // Returns the edge found dy points below the block's top, at 20 points into Thursday's column.
    // The outer expectation makes sure that "no edge" means the block's body and not a miss.
    const auto edgeAt = [&](double dy) {
        const auto target = grid.dragTarget(grid.segments(), point(3, 0, 20) + QPointF(0, top + dy), 100);
        EXPECT_TRUE(target);
        return target ? target->edge : std::nullopt;
    };
    // The block runs from 0 to 14 here. Each edge takes less than 6 points, the start up to 5.9
    // and the end from just past 14 - 6 = 8, so the stretch from 6 to 8 stays free for moving even
    // the smallest block.
    EXPECT_EQ(edgeAt(0), CalendarDrag::Edge::start);
    EXPECT_EQ(edgeAt(5.9), CalendarDrag::Edge::start);
    EXPECT_EQ(edgeAt(6), std::nullopt);
    EXPECT_EQ(edgeAt(8), std::nullopt);
    EXPECT_EQ(edgeAt(8.1), CalendarDrag::Edge::end);
    EXPECT_EQ(edgeAt(14), CalendarDrag::Edge::end);

    // The night entry's Thursday part continues from Wednesday: no start
    // edge, and it shows the pointing hand.
    const QPointF continuing = point(3, 1);
    const auto target = grid.dragTarget(grid.segments(), continuing, 100);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->segment.continuesBefore());
    EXPECT_EQ(target->edge, std::nullopt);
    grid.hover(continuing, grid.segments(), 100);
    EXPECT_EQ(grid.cursorShape(), int(Qt::PointingHandCursor));
    // Minute 700 is 11:40, where Thursday has no entry: the cross shows that a drag would create
    // one.
    grid.hover(point(3, 700), grid.segments(), 100);
    EXPECT_EQ(grid.cursorShape(), int(Qt::CrossCursor));
    grid.hover(point(3, 0, 20) + QPointF(0, top + 2), grid.segments(), 100);
    EXPECT_EQ(grid.cursorShape(), int(Qt::SizeVerCursor));
    // 7 points down lies between the two edge zones, so the hand for moving appears and not the
    // resize arrow.
    grid.hover(point(3, 0, 20) + QPointF(0, top + 7), grid.segments(), 100);
    EXPECT_EQ(grid.cursorShape(), int(Qt::OpenHandCursor));
}

TEST_F(CalendarGridTest, ClicksOnFreeTime)
{
    show(marchWeek(), 756);
    click(point(3, 15 * 60 + 52));
    ASSERT_EQ(edits.size(), 1u);
    // 15:52 becomes the quarter at 15:45, and a click without a drag proposes one hour. The edit
    // carries no entry, which marks it as a new one.
    EXPECT_EQ(edits[0].newRange, (QuorvelKit::DateInterval{march(5, 15, 45), march(5, 16, 45)}));
    EXPECT_FALSE(edits[0].entry);

    // A locked day: nothing, and the arrow.
    lockBefore(QStringLiteral("2026-03-05"));
    // Column 1 is Tuesday the 3rd, before the lock date. The press must not leave an interaction
    // behind either, or the next drag would continue it.
    click(point(1, 600));
    EXPECT_EQ(edits.size(), 1u);
    EXPECT_FALSE(grid.interaction());
    grid.hover(point(1, 600), grid.segments(), 100);
    EXPECT_EQ(grid.cursorShape(), int(Qt::ArrowCursor));
    // The gutter maps to the first day, which is locked too.
    grid.hover(QPointF(20, 600 * 0.8), grid.segments(), 100);
    EXPECT_EQ(grid.cursorShape(), int(Qt::ArrowCursor));
}

TEST_F(CalendarGridTest, CreatingOutlinesAtLeastAQuarter)
{
    show(marchWeek(), 756);
    const QPointF from = point(3, 600);
    grid.dragChanged(from, from, grid.segments(), 100);
    grid.dragChanged(from, point(3, 605), grid.segments(), 100);
    ASSERT_TRUE(grid.showsOutline());
    // Five minutes are widened to a quarter: 15 * 0.8 = 12 high. The outline sits 4 points inside
    // the column on both sides, so it is 100 - 8 = 92 wide.
    EXPECT_EQ(grid.outline(), QRectF(56 + 300 + 4, 480, 92, 12));
    // Dragging upwards past the press turns the range round: 9:00 becomes the start and the press
    // at 10:00 the end, so y is 432 and the height 48.
    grid.dragChanged(from, point(3, 540), grid.segments(), 100);
    EXPECT_EQ(grid.outline(), QRectF(56 + 300 + 4, 432, 92, 48));
    grid.dragEnded(from, point(3, 540), grid.segments(), 100);
    EXPECT_FALSE(grid.showsOutline());
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].newRange, (QuorvelKit::DateInterval{march(5, 9), march(5, 10)}));
}

// Each block's content is built once when it appears, and during a drag only
// the dragged block is built again, once for a step that moves it and never
// for one that leaves it where it was.
TEST_F(CalendarGridTest, BlocksAreBuiltOncePerChange)
{
    // Turns on the debug output of the performance category for the marks counted below; the rules
    // are cleared again at the end of the test.
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorvelhq.performance.debug=true"));
    int drawn = 0;
    // The recorder is global and holds a reference to the local count, so it must be removed
    // before the test returns.
    QuorvelKit::Performance::setRecorder([&drawn](const QuorvelKit::Performance::Mark& mark) {
        if (QByteArray(mark.name) == QuorvelKit::PerformanceNames::calendarBlockDrawn) ++drawn;
    });
    show(marchWeek(), 756);
    drawn = 0;
    setEntries({entry("a", march(5, 9), march(5, 10)), entry("b", march(3, 9), march(3, 10))});
    EXPECT_EQ(drawn, 2);

    // Minute 570 is the middle of the 9 to 10 block, 24 points from either edge, so the press
    // moves the block and does not resize it.
    const QPointF from = point(3, 570);
    grid.dragChanged(from, from, grid.segments(), 100);
    // 48 points are 60 minutes, well past the distance of a click, so the drag block appears here.
    // The steps below start from this position.
    grid.dragChanged(from, from + QPointF(0, 48), grid.segments(), 100);
    ASSERT_TRUE(grid.showsDragBlock());
    struct Step {
        const char* name;
        double dy;
        int built;
    };
    // dy is measured from the press, not from the step before. 60 points are 75 minutes, a quarter
    // beyond the 60 already reached. 61 points are 76.25 minutes and snap to the same 75, so
    // nothing is built. 48 goes back to 60 minutes.
    for (const Step& step : std::vector<Step>{{"a quarter later", 60, 1},
                                               {"the same point", 60, 0},
                                               {"within the same quarter", 61, 0},
                                               {"a quarter earlier", 48, 1}}) {
        SCOPED_TRACE(step.name);
        drawn = 0;
        grid.dragChanged(from, from + QPointF(0, step.dy), grid.segments(), 100);
        EXPECT_EQ(drawn, step.built);
    }
    grid.dragEnded(from, from + QPointF(0, 48), grid.segments(), 100);
    // Saving runs as a task, so the request is waited for; this also lets the drag finish before
    // the recorder is taken away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == 1; }));
    QuorvelKit::Performance::setRecorder({});
    QLoggingCategory::setFilterRules(QString());
}

// Slots made for a week come with half as many again as spares: the next,
// somewhat busier week takes spares rather than making block items then.
TEST_F(CalendarGridTest, NewSlotsComeWithSpares)
{
    // Spreads count one-hour entries over the week, one per day from 8:00, then a second round at
    // 9:00. No two overlap and none crosses midnight, so each gives exactly one segment. The
    // prefix makes the ids new for each week.
    const auto entries = [](const QString& prefix, int count) {
        std::vector<QuorvelAPI::TimeEntryResponse> list;
        for (int i = 0; i < count; ++i)
            list.push_back(entry(prefix + QString::number(i), march(2 + i % 7, 8 + i / 7), march(2 + i % 7, 9 + i / 7)));
        return list;
    };
    // A spare is a row whose id, under Qt::UserRole, is empty; the row stays in the model for a
    // later segment to take.
    const auto spares = [this] {
        int count = 0;
        for (int row = 0; row < grid.blocks()->rowCount(); ++row)
            if (grid.blocks()->data(grid.blocks()->index(row), Qt::UserRole).toString().isEmpty()) ++count;
        return count;
    };
    show(marchWeek(), 756);
    QSignalSpy inserted(grid.blocks(), &QAbstractItemModel::rowsInserted);

    setEntries(entries(QStringLiteral("a"), 8));
    EXPECT_EQ(grid.segments().size(), 8u);
    // 8 segments and half as many spares: 8 + 4 = 12 rows.
    EXPECT_EQ(grid.blocks()->rowCount(), 12);
    EXPECT_EQ(spares(), 4);
    const qsizetype insertions = inserted.size();

    setEntries(entries(QStringLiteral("b"), 12));
    EXPECT_EQ(grid.segments().size(), 12u);
    EXPECT_EQ(grid.blocks()->rowCount(), 12);
    EXPECT_EQ(spares(), 0);
    // The busier week fits the 12 rows exactly, so no row may be inserted. The loop after this
    // confirms that the reused rows really answer to the new ids.
    EXPECT_EQ(inserted.size(), insertions);
    for (const DaySegment& s : grid.segments()) EXPECT_TRUE(grid.blockModel(s.id())) << qPrintable(s.id());

    setEntries(entries(QStringLiteral("c"), 14));
    // 14 segments no longer fit in 12 rows, so the model grows, again with half as many spares: 14
    // + 7 = 21.
    EXPECT_EQ(grid.blocks()->rowCount(), 21);
    EXPECT_EQ(spares(), 7);
}

// Runs through how a press on a block ends: a click opens it, a move or a resize saves it, and a
// running block opens in either case. The update seam only records, so entry "a" is back at 9 to
// 10 before each step.
TEST_F(CalendarGridTest, ClicksOpenDragsSave)
{
    show(marchWeek(), 756);
    setEntries({entry("a", march(5, 9), march(5, 10)), entry("run", march(5, 11), std::nullopt),
                entry("b", march(3, 9), march(3, 10))});
    // A click under 4 points opens the block.
    click(point(3, 570) + QPointF(1, 0));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].entry->id, QStringLiteral("a"));
    EXPECT_TRUE(saved.empty());

    // A move an hour later: during it the other block of the entry is hidden.
    const QPointF from = point(3, 570);
    grid.dragChanged(from, from, grid.segments(), 100);
    grid.dragChanged(from, from + QPointF(0, 48), grid.segments(), 100);
    EXPECT_TRUE(grid.showsDragBlock());
    // Block ids are the entry's id and the day. The dragged entry's own block is withdrawn while
    // the drag block stands in for it, and other entries keep theirs.
    EXPECT_EQ(grid.blockModel(QStringLiteral("a|2026-03-05")), nullptr);
    EXPECT_NE(grid.blockModel(QStringLiteral("b|2026-03-03")), nullptr);
    grid.dragEnded(from, from + QPointF(0, 48), grid.segments(), 100);
    EXPECT_FALSE(grid.showsDragBlock());
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == 1; }));
    // 48 points are 60 minutes, so 9 to 10 becomes 10 to 11 with the length kept.
    EXPECT_EQ(saved[0].start, march(5, 10));
    EXPECT_EQ(saved[0].stop, march(5, 11));
    // A move changes the times alone, so the request carries no parts for the description.
    EXPECT_EQ(saved[0].describeParts, std::nullopt);

    // A drag back to the same times still saves.
    dragTo(point(3, 570), point(3, 570) + QPointF(30, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == 2; }));
    EXPECT_EQ(saved[1].start, march(5, 9));

    // A running block opens instead.
    dragTo(point(3, 700), point(3, 760));
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[1].entry->id, QStringLiteral("run"));
    EXPECT_EQ(saved.size(), 2u);

    // A press on the end edge with one change saves the snapped edge.
    const QPointF edge = point(3, 600) - QPointF(0, 2);
    grid.dragChanged(edge, edge, grid.segments(), 100);
    grid.dragChanged(edge, edge + QPointF(0, 1), grid.segments(), 100);
    grid.dragEnded(edge, edge + QPointF(0, 1), grid.segments(), 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == 3; }));
    EXPECT_EQ(saved[2].start, march(5, 9));
    EXPECT_EQ(saved[2].stop, march(5, 10));

    // A failed save whose error says nothing.
    failSave = true;
    dragTo(point(3, 570), point(3, 570) + QPointF(0, 24));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }));
    // With no text from the error to pass on, the grid falls back to its own sentence, so the user
    // does not get a blank message.
    EXPECT_EQ(errors.front(), QStringLiteral("Couldn't change the time entry."));
}

TEST_F(CalendarGridTest, TheSparkTakesTheSplitAndHidesThePreview)
{
    *build.answer = twoParts(march(5, 9), march(5, 9, 40), march(5, 11));
    show(marchWeek(), 756);
    setEntries({entry("a", march(5, 9), march(5, 11), QStringLiteral("p1"))});
    const QRectF r = grid.blockFrame(grid.segments().front(), 100);
    // The ✦ sits at the block's top right, 9 points in and 8 down. Thursday is far from the grid's
    // right side, so no inset has to be added.
    const QPointF spark(r.right() - 9, r.top() + 8);

    grid.hover(spark, grid.segments(), 100);
    EXPECT_EQ(grid.previewing(), QStringLiteral("a"));
    EXPECT_EQ(grid.cursorShape(), int(Qt::PointingHandCursor));
    ASSERT_TRUE(grid.showsHint());
    EXPECT_TRUE(grid.hintText().endsWith(QStringLiteral(" \u00B7 Click \u2726 to Apply"))) << grid.hintText().toStdString();
    EXPECT_TRUE(grid.blockModel(QStringLiteral("a|2026-03-05"))->previewing());

    // The press falls on both the ✦ and the block. The ✦ must win: the offer is taken and no edit
    // opens.
    click(spark);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].entry.id, QStringLiteral("a"));
    EXPECT_EQ(grid.previewing(), std::nullopt);
    EXPECT_TRUE(edits.empty());
    // No preview until the pointer leaves the ✦.
    grid.hover(spark + QPointF(1, 1), grid.segments(), 100);
    EXPECT_EQ(grid.previewing(), std::nullopt);
    // This point is still on the block but away from the ✦, which is enough to allow the preview
    // again.
    grid.hover(point(3, 600), grid.segments(), 100);
    grid.hover(spark, grid.segments(), 100);
    EXPECT_EQ(grid.previewing(), QStringLiteral("a"));

    // A block no wider than 40 + inset has no ✦: three lanes.
    std::vector<QuorvelAPI::TimeEntryResponse> many;
    // Three entries at the same time share the column: the pitch is 33.3, so a block is about 29
    // wide, too narrow for the ✦.
    for (int i = 0; i < 3; ++i) many.push_back(entry("n" + QString::number(i), march(5, 9), march(5, 11), "p1"));
    setEntries(many);
    const QRectF narrow = grid.blockFrame(grid.segments().front(), 100);
    ASSERT_LE(narrow.width(), 40);
    EXPECT_FALSE(grid.sparkOffer(grid.segments(), QPointF(narrow.right() - 5, narrow.top() + 5), 100));
}

TEST_F(CalendarGridTest, TheHintIsPlacedBesideTheBlock)
{
    *build.answer = twoParts(march(2, 22), march(2, 23), march(2, 23, 50));
    show(marchWeek(), 756);
    // One block in the first column ending near midnight, one in the last column in the morning:
    // together they cover both sides and both vertical placements of the hint.
    setEntries({entry("late", march(2, 22), march(2, 23, 50)), entry("right", march(8, 9), march(8, 10))});
    const QRectF late = grid.blockFrame(grid.segments().front(), 100);
    grid.hover(QPointF(late.right() - 9, late.top() + 8), grid.segments(), 100);
    ASSERT_TRUE(grid.showsHint());
    // Ending at 23:50, the hint goes above; in the left half it grows rightwards.
    EXPECT_EQ(grid.hintFrame().y(), late.top() - 21);
    EXPECT_EQ(grid.hintFrame().x(), late.left());
    EXPECT_FALSE(grid.hintTrailing());
    EXPECT_TRUE(grid.hintText().startsWith(QStringLiteral("Split ")) ||
                grid.hintText().contains(QStringLiteral(": ")));

    QRectF right;
    // Found by its id, so the test does not depend on the order of the segments.
    for (const auto& s : grid.segments())
        if (s.entry().id == QStringLiteral("right")) right = grid.blockFrame(s, 100);
    // The last column's block keeps its ✦ clear of the overlay scroller.
    const double inset = grid.sparkInset(right, 100);
    EXPECT_EQ(inset, 14);
    // The ✦ is shifted left by the inset, so the pointer must be 14 + 9 points in from the block's
    // right edge to meet it.
    grid.hover(QPointF(right.right() - inset - 9, right.top() + 8), grid.segments(), 100);
    ASSERT_TRUE(grid.showsHint());
    EXPECT_TRUE(grid.hintTrailing());
    // In the right half the hint ends at the block's right edge and may extend back as far as the
    // gutter, so long text does not run off the grid. There is room beneath, so it sits 3 points
    // below the block.
    EXPECT_EQ(grid.hintFrame().x(), 56);
    EXPECT_EQ(grid.hintFrame().right(), right.right());
    EXPECT_EQ(grid.hintFrame().y(), right.bottom() + 3);
}

// ---- Overlays ----

namespace {

// Makes a proposal in the tracker's own workspace, "w1". The entry and both times may be left out,
// which gives the time-less and open-ended cases that must draw nothing.
QuorvelKit::AgentProposal overlayProposal(const QString& id, std::optional<QString> entryId, std::optional<Instant> start,
                                   std::optional<Instant> stop, std::optional<QString> client = std::nullopt)
{
    QuorvelKit::AgentProposal p;
    p.id = id;
    p.workspaceId = QStringLiteral("w1");
    p.entryId = std::move(entryId);
    p.fields.start = start;
    p.fields.stop = stop;
    p.fields.description = QStringLiteral("Proposed work");
    p.client = std::move(client);
    return p;
}

} // namespace

TEST_F(CalendarGridTest, ProposalPieces)
{
    show(marchWeek(), 756);
    setEntries({entry("a", march(3, 9), march(3, 10)), entry("run", march(5, 11), std::nullopt)});
    proposals = {
        overlayProposal("p", std::nullopt, march(2, 22, 30), march(3, 0, 30), QStringLiteral("Claude")),
        overlayProposal("over", std::nullopt, march(3, 9, 30), march(3, 9, 40)),
        overlayProposal("running", std::nullopt, march(5, 11, 30), march(5, 11, 50)),
        overlayProposal("timeless", QStringLiteral("a"), std::nullopt, std::nullopt),
        overlayProposal("open", std::nullopt, march(4, 9), std::nullopt),
        overlayProposal("free", std::nullopt, march(6, 9), march(6, 10)),
    };
    // Pieces keep the order of the proposals, and one across midnight becomes a piece per day,
    // with the day in its id. "timeless" has no times and "open" no stop, so neither yields a
    // piece.
    const auto pieces = grid.proposalPieces(100);
    std::vector<QString> ids;
    for (const auto& p : pieces) ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<QString>{"p|2026-03-02", "p|2026-03-03", "over|2026-03-03",
                                         "running|2026-03-05", "free|2026-03-06"}));
    // Clipped at midnight on both days.
    EXPECT_EQ(pieces[0].y, (22 * 60 + 30) * 0.8);
    EXPECT_EQ(pieces[0].y + pieces[0].height, 1152);
    EXPECT_EQ(pieces[1].y, 0);
    EXPECT_EQ(pieces[1].height, 24);
    // The client's name is used when the proposal has one, and "an agent" when it has none.
    EXPECT_EQ(pieces[0].help, QStringLiteral("Proposed by Claude. Click to review."));
    EXPECT_EQ(pieces[2].help, QStringLiteral("Proposed by an agent. Click to review."));
    // Over tracked time (the running entry up to now too): the right half.
    EXPECT_EQ(pieces[2].x, 56 + 100 + 50);
    EXPECT_EQ(pieces[2].width, 46);
    EXPECT_EQ(pieces[3].x, 56 + 300 + 50);
    // In free time: the column with 4 points either side.
    EXPECT_EQ(pieces[4].x, 56 + 400 + 4);
    EXPECT_EQ(pieces[4].width, 92);
    EXPECT_EQ(pieces[4].detail, QStringLiteral("Proposed \u00B7 not saved"));
    // Ten minutes: 14 high, no inset, no second line.
    EXPECT_EQ(pieces[2].height, 14);
    EXPECT_EQ(pieces[2].topInset, 0);
    EXPECT_EQ(pieces[2].detail, QString());

    // A click on a proposal over a block opens the review; a longer drag
    // from the same point moves the block.
    const QPointF over(pieces[2].x + 10, pieces[2].y + 5);
    click(over);
    EXPECT_EQ(reviews, 1);
    EXPECT_TRUE(edits.empty());
    dragTo(over, over + QPointF(0, 48));
    EXPECT_EQ(reviews, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == 1; }));
}

TEST_F(CalendarGridTest, UntrackedPieces)
{
    show(marchWeek(), 756);
    setEntries({entry("x", march(4, 11), march(4, 12))});
    // The first proposal has no times of its own and refers to entry "x", so its span has to come
    // from that entry, 11:00 to 12:00.
    proposals = {overlayProposal("timeless", QStringLiteral("x"), std::nullopt, std::nullopt),
                 overlayProposal("span", std::nullopt, march(4, 9), march(4, 10))};
    Quorvel::UntrackedBlock block;
    block.day = marchDay(4);
    block.stretch.range = {march(4, 13), march(4, 14, 30)};
    // One unknown project and four known ones: the title leaves out "gone" and stops after three
    // names, so "Delta" does not appear.
    block.stretch.projects = {"p1", "gone", "p2", "p3", "p4"};
    block.minute = 780;
    Quorvel::UntrackedBlock none = block;
    none.day = marchDay(6);
    none.stretch.range = {march(6, 13), march(6, 13, 10)};
    // With no known project left, the title falls back to "Not tracked" and the piece has no
    // project colour.
    none.stretch.projects = {"gone"};
    untracked = {block, none};
    // The redraw asks the untracked seam again, which fills covered with the spans of the
    // proposals set above.
    grid.redraw();
    // Every waiting proposal with a stop covers its span, time-less changes
    // included (laid over their entry's times).
    ASSERT_EQ(covered.size(), 2u);
    EXPECT_EQ(covered[0], (QuorvelKit::DateInterval{march(4, 11), march(4, 12)}));
    EXPECT_EQ(covered[1], (QuorvelKit::DateInterval{march(4, 9), march(4, 10)}));
    EXPECT_TRUE(grid.proposalPieces(100).size() == 1) << "the time-less change draws nothing";

    const auto pieces = grid.untrackedPieces(100);
    ASSERT_EQ(pieces.size(), 2u);
    // The id joins the day and the block's minute, 13 * 60 = 780.
    EXPECT_EQ(pieces[0].id, QStringLiteral("2026-03-04|780"));
    EXPECT_EQ(pieces[0].title, QStringLiteral("Billing, Search, Gamma \u00B7 13:00\u201314:30"));
    EXPECT_EQ(pieces[0].detail, QStringLiteral("Agents at work \u00B7 not tracked"));
    EXPECT_EQ(pieces[0].x, 56 + 200 + 4);
    EXPECT_EQ(pieces[1].title, QStringLiteral("Not tracked \u00B7 13:00\u201313:10"));
    EXPECT_EQ(pieces[1].color, QString());
    EXPECT_EQ(pieces[1].height, 14);

    // A click on untracked time opens an edit without an entry, that is, a new one.
    click(QPointF(pieces[0].x + 5, pieces[0].y + 5));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_FALSE(edits[0].entry);
}

TEST_F(CalendarGridTest, DayHeaders)
{
    show(marchWeek(), 756);
    // Locks Monday alone, since the date itself stays open; Tuesday's header checks that boundary.
    lockBefore(QStringLiteral("2026-03-03"));
    setEntries({entry("a", march(3, 9), march(3, 10, 30))});
    Quorvel::UntrackedBlock block;
    block.day = marchDay(4);
    block.stretch.range = {march(4, 13), march(4, 14)};
    // Two items on the same day, so the header must count them and not merely note that there are
    // some.
    items = {Quorvel::ReviewItem::untracked(block), Quorvel::ReviewItem::untracked(block)};
    // Friday has 45 minutes of activity and Thursday a day with none: the focus figure must appear
    // for the first and stay hidden for the second, though both days were supplied.
    grid.setActivity({activity(marchDay(6), {segment(repo("web"), march(6, 9), march(6, 9, 45))}),
                      emptyDay(marchDay(5))});
    grid.redraw();
    const auto headers = grid.dayHeaders();
    ASSERT_EQ(headers.size(), 7u);
    EXPECT_EQ(headers[0].weekday, QStringLiteral("MON"));
    EXPECT_TRUE(headers[0].locked);
    EXPECT_FALSE(headers[1].locked);
    EXPECT_EQ(headers[0].total, QStringLiteral("\u2013"));
    EXPECT_EQ(headers[1].total, QStringLiteral("1h 30m"));
    EXPECT_EQ(headers[2].reviewCount, 2);
    EXPECT_EQ(headers[1].reviewCount, 0);
    EXPECT_TRUE(headers[3].today);
    EXPECT_FALSE(headers[2].today);
    EXPECT_FALSE(headers[3].showsFocus);
    EXPECT_TRUE(headers[4].showsFocus);
    EXPECT_EQ(headers[4].focus, QStringLiteral("45m"));
    EXPECT_EQ(grid.headers()->count(), 7);

    // For an admin the same lock date shows no locked header. The days and the setting are given
    // again because the tracker is new.
    makeTracker(QuorvelAPI::WorkspaceRole::admin);
    show(marchWeek(), 756);
    lockBefore(QStringLiteral("2026-03-03"));
    EXPECT_FALSE(grid.dayHeaders()[0].locked);
}

} // namespace CalendarGridTests
