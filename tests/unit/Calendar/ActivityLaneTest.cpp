#include "Calendar/ActivityLane/ActivityBars.h"
#include "Calendar/ActivityLane/ActivityLane.h"
#include "unit/Calendar/CalendarFixtures.h"

#include <gtest/gtest.h>

namespace ActivityLaneTests {

using namespace CalendarTest;
namespace Lane = Quorvel::ActivityLane;

namespace {

struct ExpectedPlace {
    QString session;
    int lane;
    int lanes;
};

void expectPlaced(const std::vector<Lane::Placed>& placed, const std::vector<ExpectedPlace>& expected)
{
    ASSERT_EQ(placed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placed[i].run.sessionID, expected[i].session);
        EXPECT_EQ(placed[i].lane, expected[i].lane);
        EXPECT_EQ(placed[i].lanes, expected[i].lanes);
    }
}

} // namespace

TEST(ActivityLanePlace, PlacesRunsInSubLanesOfTheirOverlapGroup)
{
    // A 10-s run holds its sub-lane a minute, so a run 30 s after it opens a second.
    expectPlaced(Lane::place({run("a", at(9), at(9, 0, 10)), run("b", at(9, 0, 40), at(9, 0, 50))}),
                 {{"a", 0, 2}, {"b", 1, 2}});
    // Four runs that all overlap: the fourth shares the third sub-lane.
    expectPlaced(Lane::place({run("a", at(9), at(10)), run("b", at(9, 5), at(10)), run("c", at(9, 10), at(10)),
                              run("d", at(9, 15), at(10))}),
                 {{"a", 0, 3}, {"b", 1, 3}, {"c", 2, 3}, {"d", 2, 3}});
    // A run that starts exactly at the group's end opens a new group.
    expectPlaced(Lane::place({run("a", at(9), at(10)), run("b", at(9, 30), at(10, 0)), run("c", at(10), at(10, 30))}),
                 {{"a", 0, 2}, {"b", 1, 2}, {"c", 0, 1}});
    // A run that starts exactly when sub-lane 0 ends, while sub-lane 1 is busy, takes sub-lane 0.
    expectPlaced(Lane::place({run("a", at(9), at(9, 30)), run("b", at(9, 10), at(10)), run("c", at(9, 30), at(9, 45))}),
                 {{"a", 0, 2}, {"b", 1, 2}, {"c", 0, 2}});
    // Equal starts keep their order; runs come out sorted by start.
    expectPlaced(Lane::place({run("late", at(11), at(11, 30)), run("x", at(9), at(9, 30)), run("y", at(9), at(9, 20))}),
                 {{"x", 0, 2}, {"y", 1, 2}, {"late", 0, 1}});
    EXPECT_TRUE(Lane::place({}).empty());
}

TEST(ActivityLaneBarFrame, PlacesBarsByMinuteAndSubLane)
{
    const QuorvelKit::UserTime time = utc();
    const Lane::Lane focus{day, std::nullopt, time, 48, true};
    const Lane::Lane agent{day, AgentSource::codex, time, 48, true};
    const Lane::Lane strip{day, std::nullopt, time, 48, false};
    const Lane::Lane none{std::nullopt, std::nullopt, time, 48, true};

    EXPECT_EQ(Lane::barFrame(focus, span(at(14), at(14, 30)), 0, 1), QRectF(5, 672, 34, 24));
    EXPECT_EQ(Lane::barFrame(agent, span(at(9, 30), at(10)), 0, 1), QRectF(5, 456, 26, 24));
    for (int lane = 0; lane < 3; ++lane) {
        SCOPED_TRACE(lane);
        const QRectF frame = Lane::barFrame(agent, span(at(9), at(10)), lane, 3);
        EXPECT_DOUBLE_EQ(frame.x(), 5 + lane * 26.0 / 3);
        EXPECT_DOUBLE_EQ(frame.width(), 26.0 / 3 - 1);
    }
    // Two sub-lanes: 12 wide at x = 5 and x = 18.
    EXPECT_EQ(Lane::barFrame(agent, span(at(9), at(10)), 1, 2), QRectF(18, 432, 12, 48));
    // A few seconds are still 3 high; a sub-lane under a point is 1 wide.
    EXPECT_DOUBLE_EQ(Lane::barFrame(agent, span(at(9), at(9, 0, 5)), 0, 1).height(), 3);
    EXPECT_DOUBLE_EQ(Lane::barFrame(strip, span(at(9), at(10)), 0, 3).width(), 1);
    EXPECT_DOUBLE_EQ(Lane::barFrame(strip, span(at(9), at(10)), 0, 1).x(), 0);
    // An end past the next midnight reaches minute 1440.
    const QRectF late = Lane::barFrame(focus, span(at(23), *at(23).addingSeconds(7200)), 0, 1);
    EXPECT_DOUBLE_EQ(late.y() + late.height(), 1152);
    EXPECT_EQ(Lane::barFrame(none, span(at(9), at(10)), 0, 1), QRectF(0, 0, 0, 0));
}

TEST(ActivityLaneSizes, ColumnAndLaneWidths)
{
    EXPECT_EQ(Lane::columnWidth(0), 44);
    EXPECT_EQ(Lane::columnWidth(3), 152);
    EXPECT_EQ(Lane::laneWidth(true, true), 44);
    EXPECT_EQ(Lane::laneWidth(false, true), 36);
    EXPECT_EQ(Lane::laneWidth(true, false), 5);
}

TEST(FocusBar, SharesTheHeightBetweenSegments)
{
    const auto block = [](int n, double seconds, double share) {
        QuorvelKit::FocusBlock b;
        b.range = span(at(9), *at(9).addingSeconds(seconds));
        for (int i = 0; i < n; ++i) b.shares.push_back(QuorvelKit::FocusShare{repo(QString::number(i)), share, {}});
        return b;
    };
    // 20 points, 5 shares: no gaps (5 × 4 is not below 20); 4 shares: 1-point gaps and 17 to share.
    const auto five = Quorvel::FocusBar::segments(block(5, 500, 100), 20);
    EXPECT_EQ(five.gap, 0);
    EXPECT_DOUBLE_EQ(five.heights[0], 4);
    const auto four = Quorvel::FocusBar::segments(block(4, 400, 100), 20);
    EXPECT_EQ(four.gap, 1);
    EXPECT_DOUBLE_EQ(four.heights[0], 17.0 / 4);
    // A short share is 1 point; shares short of the block leave the bottom empty.
    QuorvelKit::FocusBlock mixed = block(1, 3600, 3);
    mixed.shares.push_back(QuorvelKit::FocusShare{repo(QStringLiteral("b")), 1800, {}});
    const auto heights = Quorvel::FocusBar::segments(mixed, 100).heights;
    EXPECT_DOUBLE_EQ(heights[0], 1);
    EXPECT_DOUBLE_EQ(heights[1], 99.0 / 2);
    // A block under a second skips the division.
    EXPECT_DOUBLE_EQ(Quorvel::FocusBar::segments(block(1, 0.5, 0.5), 10).heights[0], 5);
}

TEST(ActivityBars, OpacitiesAndCorners)
{
    EXPECT_EQ(Quorvel::FocusBar::segmentOpacity(false), 0.8);
    EXPECT_EQ(Quorvel::FocusBar::segmentOpacity(true), 0.95);
    EXPECT_EQ(Quorvel::RunBar::opacity(false), 0.5);
    EXPECT_EQ(Quorvel::RunBar::opacity(true), 0.65);
    EXPECT_EQ(Quorvel::FocusBar::radius(true), 4);
    EXPECT_EQ(Quorvel::FocusBar::radius(false), 2.5);
    EXPECT_EQ(Quorvel::RunBar::radius, 4);
}

TEST(ActivityBars, SpokenLabels)
{
    QuorvelKit::FocusBlock block;
    block.range = span(at(13), at(14, 15));
    block.shares = {QuorvelKit::FocusShare{repo(QStringLiteral("web")), 3600, {}},
                    QuorvelKit::FocusShare{repo(QStringLiteral("api")), 900, {}}};
    EXPECT_EQ(Quorvel::FocusBar::accessibilityLabel(block, utc()),
              QStringLiteral("Focus, 13:00 to 14:15, web 1h 00m, api 15m"));
    const AgentRun r = run(QStringLiteral("claude:1"), at(8, 10), at(8, 55));
    EXPECT_EQ(Quorvel::RunBar::accessibilityLabel(r, utc()), QStringLiteral("Claude Code, web, 08:10 to 08:55, 45m"));
    // The 12-hour clock writes the formatter's "h:mm a".
    const QuorvelKit::UserTime twelve = utc(true);
    EXPECT_EQ(Quorvel::RunBar::accessibilityLabel(r, twelve),
              QStringLiteral("Claude Code, web, ") + twelve.formatDate(at(8, 10), QStringLiteral("h:mm a"))
                  + QStringLiteral(" to ") + twelve.formatDate(at(8, 55), QStringLiteral("h:mm a"))
                  + QStringLiteral(", 45m"));
    EXPECT_TRUE(Quorvel::RunBar::accessibilityLabel(r, twelve).contains(QStringLiteral("am")));
}

} // namespace ActivityLaneTests
