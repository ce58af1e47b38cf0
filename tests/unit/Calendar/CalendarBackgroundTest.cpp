/*
 * Pins the numbers behind the calendar's backdrop: column tints and grid lines, hatching, hour
 * labels and the marker for the current time. The expected values share one geometry: a 56-point
 * gutter, then equal columns, and 48 points to the hour, so a day is 1152 high. The last test
 * drives the clock model through its setters, with a clock it controls.
 */
#include "Calendar/CalendarBackground.h"
#include "Calendar/CalendarClock.h"
#include "Calendar/HatchedEdge.h"
#include "Calendar/Hatching.h"
#include "Kit/Ticker.h"
#include "unit/Calendar/CalendarFixtures.h"

#include <gtest/gtest.h>

namespace CalendarBackgroundTests {

using namespace CalendarTest;
using Quorvel::CalendarBackground;
namespace Clock = Quorvel::CalendarClock;

TEST(CalendarBackground, TintsAndLines)
{
    // Zero and negative shades give no tint, so only the third column is left: it starts at 56 + 2
    // * 100 = 256.
    const CalendarBackground background{{0, 0, 0.05, 0, -1, 0, 0}, 100};
    const auto tints = background.tints();
    ASSERT_EQ(tints.size(), 1u);
    EXPECT_EQ(tints[0].rect, QRectF(256, 0, 100, 1152));
    EXPECT_EQ(tints[0].opacity, 0.05);

    const auto lines = background.lines(756, 1152);
    int horizontal = 0, vertical = 0;
    for (const CalendarBackground::Line& l : lines) {
        if (l.line.dy() == 0) {
            ++horizontal;
            // Lines are 24 points apart, half an hour, so an even index is a whole hour and gets
            // the stronger opacity.
            const int i = int(l.line.y1() / 24);
            EXPECT_EQ(l.opacity, i % 2 == 0 ? 0.08 : 0.035) << i;
            EXPECT_EQ(l.line.x1(), 56);
        } else {
            ++vertical;
            EXPECT_EQ(l.opacity, 0.1);
        }
    }
    // 1152 / 24 is 48 half hours with 47 lines between them, none at the top or bottom; seven
    // columns have eight edges.
    EXPECT_EQ(horizontal, 47);
    EXPECT_EQ(vertical, 8);
    // The order counts here: horizontal lines come first, so index 46 is the last of them, at 47 *
    // 24 = 1128.
    EXPECT_EQ(lines.front().line.y1(), 24);
    EXPECT_EQ(lines[46].line.y1(), 1128);
    EXPECT_EQ(lines.back().line.x1(), 756);
    EXPECT_TRUE(background == (CalendarBackground{{0, 0, 0.05, 0, -1, 0, 0}, 100}));
    EXPECT_FALSE(background == (CalendarBackground{{0, 0, 0.05, 0, -1, 0, 0}, 101}));
}

TEST(Hatching, LinesStartOneSpacingApartFromMinusTheHeight)
{
    EXPECT_EQ(Quorvel::Hatching::lineStarts(10, 10, Quorvel::HatchedEdge::spacing), (std::vector<double>{-10, -5, 0, 5}));
    // Starts run from minus the height, -4, in steps of 6; the next would be 14, past the width of
    // 13.
    EXPECT_EQ(Quorvel::Hatching::lineStarts(13, 4, 6), (std::vector<double>{-4, 2, 8}));
    EXPECT_TRUE(Quorvel::Hatching::lineStarts(10, 10, 0).empty());
    // The rim leaves the inside empty.
    const QPainterPath rim = Quorvel::HatchedEdge::rimPath(40, 40);
    EXPECT_TRUE(rim.contains(QPointF(2, 20)));
    EXPECT_FALSE(rim.contains(QPointF(20, 20)));
}

TEST(CalendarClock, HourLabelsLeaveRoomForTheCurrentTime)
{
    const QuorvelKit::UserTime time = utc();
    const std::vector<DayKey> week{day.plusDays(-2), day.plusDays(-1), day, day.plusDays(1),
                                   day.plusDays(2), day.plusDays(3), day.plusDays(4)};
    const auto hours = [&](Instant now, const std::vector<DayKey>& days) {
        std::vector<int> result;
        for (const Clock::HourLabel& l : Clock::hourLabels(days, time, now)) result.push_back(l.hour);
        return result;
    };
    const auto has = [](const std::vector<int>& hs, int h) { return std::find(hs.begin(), hs.end(), h) != hs.end(); };

    const std::vector<int> quarterPast = hours(at(12, 15), week);
    EXPECT_FALSE(has(quarterPast, 12));
    EXPECT_TRUE(has(quarterPast, 13));
    const std::vector<int> twentyTo = hours(at(12, 40), week);
    EXPECT_TRUE(has(twentyTo, 12));
    EXPECT_FALSE(has(twentyTo, 13)); // exactly 20 minutes
    // Midnight has no label of its own, so 00:05 hides nothing and hours 1 to 23 remain.
    EXPECT_EQ(hours(at(0, 5), week).size(), 23u);
    const std::vector<DayKey> otherWeek{day.plusDays(7), day.plusDays(8)};
    EXPECT_EQ(hours(at(12, 15), otherWeek).size(), 23u);
    EXPECT_FALSE(Clock::nowMarker(otherWeek, time, at(12, 15), 100));

    const auto labels = Clock::hourLabels(week, time, at(12, 15));
    EXPECT_EQ(labels.front().text, QStringLiteral("01:00"));
    EXPECT_EQ(labels.front().y, 41);
    const QuorvelKit::UserTime twelve = utc(true);
    EXPECT_EQ(Clock::hourLabels(week, twelve, at(12, 15)).back().text,
              twelve.formatDate(at(23), QStringLiteral("h:mm a")));

    const auto marker = Clock::nowMarker(week, time, at(12, 15), 100);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->column, 2);
    // Column 2 starts at 256; the line begins 4 before it and is 4 wider than the column. 12:15 is
    // minute 735, at 735 * 0.8 = 588, from which lineY takes 4 and chipY 8.
    EXPECT_DOUBLE_EQ(marker->lineX, 252);
    EXPECT_DOUBLE_EQ(marker->lineY, 584);
    EXPECT_DOUBLE_EQ(marker->lineWidth, 104);
    EXPECT_DOUBLE_EQ(marker->chipY, 580);
    EXPECT_EQ(marker->text, QStringLiteral("12:15"));
}

// The model reads its clock at each whole minute.
TEST(CalendarClock, TheModelFollowsItsClock)
{
    Instant now = at(12, 15);
    Quorvel::CalendarClockModel model;
    model.setClock([&now] { return now; });
    model.setTime(QVariant::fromValue(utc()));
    model.setColumnWidth(100);
    model.setDays({day.description()});
    EXPECT_TRUE(model.showsMarker());
    EXPECT_EQ(model.nowText(), QStringLiteral("12:15"));
    // 23 hours less the 12:00 label, which is within 20 minutes of 12:15.
    EXPECT_EQ(model.labels().size(), 22);
    // A whole minute from the clock's 12:15:00 is 60.05 s away.
    EXPECT_EQ(model.ticker()->interval(), std::chrono::milliseconds(60'050));
}

} // namespace CalendarBackgroundTests
