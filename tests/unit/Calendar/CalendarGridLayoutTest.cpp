// The calendar grid's geometry and layout over a tracker handed in, with no
// app model or desktop controller: the columns, lanes and block frames, the
// spark's inset, the shades of weekends and locked days, the first scroll,
// the minute task's wake, where a point lands, the edges and cursors over
// blocks and the block slots kept for the next week. What the grid reaches
// of the app (the editor, saves, split suggestions, proposals, untracked
// work, review counts) is tested over the app's composition in
// tests/integration/Calendar/CalendarGridTest.cpp.
#include "Calendar/CalendarGrid.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "support/TimeEntries.h"
#include "unit/Services/SplitAdvisor/AdvisorCases.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace CalendarGridLayoutTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::CalendarGrid;
using QuorvelKit::CalendarDrag;
using QuorvelKit::DaySegment;

namespace {

// The week of Monday 2 March 2026 to Sunday 8 March, in UTC; "now" is
// Thursday 5 March at 12:00.
std::vector<DayKey> marchWeek()
{
    std::vector<DayKey> days;
    for (int d = 2; d <= 8; ++d) days.push_back(marchDay(d));
    return days;
}

class CalendarGridTest : public ::testing::Test {
protected:
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    CalendarGrid grid;
    Instant now = march(5, 12);
    QAbstractItemModelTester blocksTester{grid.blocks(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester headersTester{grid.headers(), QAbstractItemModelTester::FailureReportingMode::Fatal};

    void SetUp() override { makeTracker(QuorvelAPI::WorkspaceRole::member); }

    void makeTracker(QuorvelAPI::WorkspaceRole role)
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, nullptr, nullptr,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"), role},
            utcTime());
        tracker->setClock([this] { return now; });
        tracker->catalog().setProjects({project("p1", "Billing"), project("p2", "Search")});
        grid.setTracker(tracker.get());
    }

    void show(std::vector<DayKey> days, double width,
              std::optional<std::vector<QuorvelKit::AgentSource>> sources = std::nullopt)
    {
        grid.setDays(std::move(days));
        grid.setActivitySources(std::move(sources));
        grid.setWidth(width);
        grid.redraw();
    }
    void setEntries(std::vector<QuorvelAPI::TimeEntryResponse> entries)
    {
        probe(*tracker).setServerEntries(std::move(entries));
        grid.redraw();
    }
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
        return QPointF(56 + column * grid.columnWidth() + dx, minute * 0.8);
    }
};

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
    EXPECT_EQ(grid.activityColumnWidth(), 152);
    EXPECT_EQ(grid.gridWidth(), 648);
    EXPECT_EQ(grid.laneReserve(), 0);
    EXPECT_TRUE(grid.showsActivityColumn());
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
    EXPECT_EQ(grid.blockFrame(segmentOn(marchDay(5), 540, 600, 0, 2), 100), QRectF(58, 432, 46, 48));
    EXPECT_EQ(grid.blockFrame(segmentOn(marchDay(5), 540, 600, 1, 2), 100), QRectF(108, 432, 46, 48));
    // The smallest block is 4 by 14.
    EXPECT_EQ(grid.blockFrame(segmentOn(marchDay(5), 540, 541, 0, 40), 100).size(), QSizeF(4, 14));
    // A day not shown: the empty rectangle.
    EXPECT_EQ(grid.blockFrame(segmentOn(marchDay(6), 540, 600), 100), QRectF());
    // A start before midnight lies above the grid, without harm.
    EXPECT_EQ(grid.blockFrame(segmentOn(marchDay(5), -10, 30), 100).y(), -8);
}

TEST_F(CalendarGridTest, SparkInset)
{
    using QuorvelKit::AgentSource;
    show(marchWeek(), 756);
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
    EXPECT_EQ(grid.sparkInset(QRectF(grid.gridWidth() - 52, 0, 50, 20), grid.columnWidth()), 0);
}

TEST_F(CalendarGridTest, Shades)
{
    show(marchWeek(), 756);
    // Saturday and Sunday, 7 and 8 March.
    EXPECT_EQ(grid.shades(), (std::vector<double>{0, 0, 0, 0, 0, 0.025, 0.025}));
    lockBefore(QStringLiteral("2026-03-08"));
    EXPECT_EQ(grid.shades(), (std::vector<double>{0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.025}));
    lockBefore(QStringLiteral("8 March"));
    EXPECT_EQ(grid.shades(), (std::vector<double>{0, 0, 0, 0, 0, 0.025, 0.025}));
    makeTracker(QuorvelAPI::WorkspaceRole::admin);
    show(marchWeek(), 756);
    lockBefore(QStringLiteral("2026-03-08"));
    EXPECT_EQ(grid.shades(), (std::vector<double>{0, 0, 0, 0, 0, 0.025, 0.025}));
}

// ---- First scroll and the minute task ----

TEST(CalendarGridScroll, FirstAnchor)
{
    const auto at = [](double start, bool continues = false) {
        return DaySegment(entry("e", march(5, 1), march(5, 2)), marchDay(5), start, start + 30, continues, false);
    };
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({}), 13);
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({at(220)}), 5);       // 03:40
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({at(485)}), 13);      // 08:05
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({at(20)}), 0);        // 00:20
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({at(310), at(600)}), 9); // 05:10
    EXPECT_EQ(CalendarGrid::firstScrollAnchor({at(0, true), at(600)}), 13);
}

TEST_F(CalendarGridTest, ScrollsOncePerNewListOfDays)
{
    QSignalSpy scrolls(&grid, &CalendarGrid::scrollRequested);
    show(marchWeek(), 756);
    setEntries({entry("early", march(4, 3, 40), march(4, 5))});
    grid.scrollToFirst();
    ASSERT_TRUE(scrolls.wait(1000));
    EXPECT_EQ(scrolls.takeFirst().at(0).toInt(), 5);
    grid.scrollToFirst();
    grid.setShown(true);
    grid.setDays(marchWeek()); // the same days: no scroll
    QCoreApplication::processEvents();
    EXPECT_EQ(scrolls.count(), 0);
    grid.setDays({marchDay(9)});
    ASSERT_TRUE(scrolls.wait(1000));
    EXPECT_EQ(scrolls.takeFirst().at(0).toInt(), 13);
    grid.setDays(marchWeek()); // back to the earlier days: scrolls again
    ASSERT_TRUE(scrolls.wait(1000));
    EXPECT_EQ(scrolls.takeFirst().at(0).toInt(), 5);
    grid.setShown(false);
}

TEST(CalendarGridWake, NextWake)
{
    const auto berlin = zoneTime("Europe/Berlin");
    const auto utc = utcTime();
    const auto instant = [](const char* zone, int mo, int d, int h, int mi, double s) {
        return *QuorvelTest::at(2024, mo, d, h, mi, 0, zone).addingSeconds(s);
    };
    // Running: the next whole minute plus 0.05 s.
    EXPECT_EQ(CalendarGrid::nextWake(instant("UTC", 3, 5, 14, 7, 31.4), true, utc),
              instant("UTC", 3, 5, 14, 8, 0.05));
    EXPECT_EQ(CalendarGrid::nextWake(instant("UTC", 3, 5, 14, 8, 0), true, utc), instant("UTC", 3, 5, 14, 9, 0.05));
    // Otherwise the next local midnight, across the switch to summer time.
    EXPECT_EQ(CalendarGrid::nextWake(instant("Europe/Berlin", 3, 30, 12, 0, 0), false, berlin),
              instant("Europe/Berlin", 3, 31, 0, 0, 0.05));
    EXPECT_EQ(CalendarGrid::nextWake(instant("Europe/Berlin", 3, 31, 12, 0, 0), false, berlin),
              instant("Europe/Berlin", 4, 1, 0, 0, 0.05));
    EXPECT_EQ(instant("Europe/Berlin", 4, 1, 0, 0, 0).secondsSince(instant("Europe/Berlin", 3, 31, 0, 0, 0)),
              23 * 3600);
}

TEST_F(CalendarGridTest, TheMinuteTaskFollowsTheRunningEntry)
{
    show(marchWeek(), 756);
    grid.setShown(true);
    ASSERT_TRUE(grid.armedWake());
    EXPECT_EQ(*grid.armedWake(), *march(6, 0).addingSeconds(0.05));
    setEntries({entry("run", march(5, 11), std::nullopt)});
    EXPECT_TRUE(grid.running());
    EXPECT_EQ(*grid.armedWake(), *march(5, 12, 1).addingSeconds(0.05));
    grid.setShown(false);
    EXPECT_FALSE(grid.armedWake());
}

// ---- Input ----

TEST_F(CalendarGridTest, SlotsAreSafeForEveryWidthAndPoint)
{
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
    const auto edgeAt = [&](double dy) {
        const auto target = grid.dragTarget(grid.segments(), point(3, 0, 20) + QPointF(0, top + dy), 100);
        EXPECT_TRUE(target);
        return target ? target->edge : std::nullopt;
    };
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
    grid.hover(point(3, 700), grid.segments(), 100);
    EXPECT_EQ(grid.cursorShape(), int(Qt::CrossCursor));
    grid.hover(point(3, 0, 20) + QPointF(0, top + 2), grid.segments(), 100);
    EXPECT_EQ(grid.cursorShape(), int(Qt::SizeVerCursor));
    grid.hover(point(3, 0, 20) + QPointF(0, top + 7), grid.segments(), 100);
    EXPECT_EQ(grid.cursorShape(), int(Qt::OpenHandCursor));
}

// ---- Block slots ----

// Slots made for a week come with an eighth as many again as spares: the
// next, somewhat busier week takes spares rather than making block items
// then, and a much busier one makes what it needs and spares again.
TEST_F(CalendarGridTest, NewSlotsComeWithSpares)
{
    const auto entries = [](const QString& prefix, int count) {
        std::vector<QuorvelAPI::TimeEntryResponse> list;
        for (int i = 0; i < count; ++i)
            list.push_back(entry(prefix + QString::number(i), march(2 + i % 7, 8 + i / 7), march(2 + i % 7, 9 + i / 7)));
        return list;
    };
    const auto spares = [this] {
        int count = 0;
        for (int row = 0; row < grid.blocks()->rowCount(); ++row)
            if (grid.blocks()->data(grid.blocks()->index(row), Qt::UserRole).toString().isEmpty()) ++count;
        return count;
    };
    show(marchWeek(), 756);
    QSignalSpy inserted(grid.blocks(), &QAbstractItemModel::rowsInserted);

    setEntries(entries(QStringLiteral("a"), 16));
    EXPECT_EQ(grid.segments().size(), 16u);
    EXPECT_EQ(grid.blocks()->rowCount(), 18);
    EXPECT_EQ(spares(), 2);
    const qsizetype insertions = inserted.size();

    setEntries(entries(QStringLiteral("b"), 18));
    EXPECT_EQ(grid.segments().size(), 18u);
    EXPECT_EQ(grid.blocks()->rowCount(), 18);
    EXPECT_EQ(spares(), 0);
    EXPECT_EQ(inserted.size(), insertions);
    for (const DaySegment& s : grid.segments()) EXPECT_TRUE(grid.blockModel(s.id())) << qPrintable(s.id());

    setEntries(entries(QStringLiteral("c"), 24));
    EXPECT_EQ(grid.blocks()->rowCount(), 27);
    EXPECT_EQ(spares(), 3);
}

} // namespace CalendarGridLayoutTests
