// The time line of one review day: its window, marks and blocks.
#include "AgentProposals/DayStripLayout.h"

#include "support/TimeEntries.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Quorvel::DayStripLayout;
using QuorvelAPI::Instant;
using QuorvelTest::at;

namespace {

// Midnight opening the reviewed day. The half-hour zone test builds its own, since midnight in
// Kolkata is a different instant.
const Instant dayStart = at(2030, 1, 7);

DayStripLayout::ProposalSpan proposalSpan(Instant start, Instant end) { return {start, end, QString()}; }
DayStripLayout::EntrySpan entrySpan(Instant start, Instant end) { return {start, end, QString(), QStringLiteral("x")}; }

QStringList stripLabels(const DayStripLayout::Layout& layout)
{
    QStringList list;
    for (const auto& m : layout.marks) list.append(m.label);
    return list;
}

TEST(DayStripLayout, OneShortProposal)
{
    const auto layout = DayStripLayout::layout(dayStart, {}, {proposalSpan(at(2030, 1, 7, 13, 20), at(2030, 1, 7, 13, 50))},
                                               QuorvelTest::userTime());
    // The start drops to the full hour, 13:20 to 13:00. Rounding the end up would give 14:00, a
    // single hour, so the window is widened on the right to four.
    EXPECT_EQ(layout.start, at(2030, 1, 7, 13));
    EXPECT_EQ(layout.end, at(2030, 1, 7, 17));
    EXPECT_EQ(layout.step, 1);
    EXPECT_EQ(stripLabels(layout), (QStringList{"13:00", "14:00", "15:00", "16:00", "17:00"}));
    ASSERT_EQ(layout.proposals.size(), 1u);
    // Positions are fractions of the window, not of the day: 13:20 is 20 of 240 minutes, so 1/12,
    // and 13:50 is 50 of 240, so 5/24.
    EXPECT_DOUBLE_EQ(layout.proposals[0].start, 1.0 / 12);
    EXPECT_DOUBLE_EQ(layout.proposals[0].end, 5.0 / 24);
}

TEST(DayStripLayout, NothingShowsNineToFive)
{
    const auto layout = DayStripLayout::layout(dayStart, {}, {}, QuorvelTest::userTime());
    EXPECT_EQ(stripLabels(layout), (QStringList{"09:00", "11:00", "13:00", "15:00", "17:00"}));
}

TEST(DayStripLayout, StepsByLength)
{
    struct Case {
        int hours;
        qint64 step;
        QStringList labels;
    };
    // The rows sit on both sides of each switch: six hours step by one, seven and twelve by two,
    // thirteen by three. Marks count from the window's start, so a three-hour step reads 08:00,
    // 11:00, 14:00. A mark past the end is left out: seven hours end at 15:00, so 14:00 is last.
    const Case cases[] = {
        {6, 1, {"08:00", "09:00", "10:00", "11:00", "12:00", "13:00", "14:00"}},
        {7, 2, {"08:00", "10:00", "12:00", "14:00"}},
        {12, 2, {"08:00", "10:00", "12:00", "14:00", "16:00", "18:00", "20:00"}},
        {13, 3, {"08:00", "11:00", "14:00", "17:00", "20:00"}},
        {14, 3, {"08:00", "11:00", "14:00", "17:00", "20:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        const auto layout = DayStripLayout::layout(
            dayStart, {entrySpan(at(2030, 1, 7, 8), *at(2030, 1, 7, 8).addingSeconds(c.hours * 3600.0))}, {},
            QuorvelTest::userTime());
        EXPECT_EQ(layout.step, c.step);
        EXPECT_EQ(stripLabels(layout), c.labels);
    }
}

TEST(DayStripLayout, TheDayStartAndTheNextDaysEarlyHours)
{
    // An entry from the evening before: the strip starts at 00:00.
    const auto early = DayStripLayout::layout(dayStart, {entrySpan(at(2030, 1, 6, 22), at(2030, 1, 7, 1))}, {},
                                              QuorvelTest::userTime());
    // 22:00 lies before the day, so the block is cut at midnight and starts at 0, not at a
    // negative fraction.
    EXPECT_EQ(early.start, dayStart);
    EXPECT_DOUBLE_EQ(early.entries.at(0).start, 0);

    // Past midnight: the labels read the next day's early hours.
    const auto late = DayStripLayout::layout(dayStart, {}, {proposalSpan(at(2030, 1, 7, 22), at(2030, 1, 8, 1, 30))},
                                             QuorvelTest::userTime());
    // 01:30 rounds up to 02:00, and 22:00 to 02:00 is already four hours, so no widening is
    // needed.
    EXPECT_EQ(late.end, at(2030, 1, 8, 2));
    EXPECT_EQ(stripLabels(late).last(), QStringLiteral("02:00"));
    EXPECT_TRUE(stripLabels(late).contains(QStringLiteral("01:00")));
}

TEST(DayStripLayout, AProposalSpanningYearsEndsTwoDaysOn)
{
    const auto layout = DayStripLayout::layout(dayStart, {}, {proposalSpan(at(2030, 1, 7, 9), at(2036, 1, 1, 9))},
                                               QuorvelTest::userTime());
    EXPECT_EQ(layout.start, at(2030, 1, 7, 9));
    // The window stops 48 hours after the day's start, not after the proposal's, which leaves 39
    // hours here.
    EXPECT_EQ(layout.end, at(2030, 1, 9, 0));
    // A full 48 hours at a three-hour step takes 17 marks, both ends counted.
    EXPECT_LE(layout.marks.size(), 17u);
    EXPECT_DOUBLE_EQ(layout.proposals.at(0).end, 1.0);
}

TEST(DayStripLayout, HalfHourZonesMarkLocalHalfHours)
{
    const auto time = QuorvelTest::userTime("Asia/Kolkata");
    const auto layout = DayStripLayout::layout(at(2030, 1, 7, 0, 0, 0, "Asia/Kolkata"), {},
                                               {proposalSpan(at(2030, 1, 7, 10, 15, 0, "Asia/Kolkata"),
                                                             at(2030, 1, 7, 11, 0, 0, "Asia/Kolkata"))},
                                               time);
    // Kolkata is 5:30 ahead of UTC, so 10:15 there is 04:45 UTC. The full hour before it, 04:00
    // UTC, reads 09:30 locally.
    EXPECT_EQ(stripLabels(layout).first(), QStringLiteral("09:30"));
}

TEST(DayStripLayout, FramesForAWidth)
{
    DayStripLayout frames;
    frames.setWidth(240);
    // The window 13:00 to 17:00 over a width of 240 gives one unit to the minute, so 13:20 sits at
    // 20. Both spans have no length, which brings out the smallest block widths.
    frames.setLayoutValue(QVariant::fromValue(DayStripLayout::layout(
        dayStart, {entrySpan(at(2030, 1, 7, 13, 0), at(2030, 1, 7, 13, 0))},
        {proposalSpan(at(2030, 1, 7, 13, 20), at(2030, 1, 7, 13, 20))}, QuorvelTest::userTime())));
    const QVariantList marks = frames.marks();
    ASSERT_EQ(marks.size(), 5);
    EXPECT_DOUBLE_EQ(marks.first().toMap().value("labelX").toDouble(), 0);    // clamped at the left
    EXPECT_DOUBLE_EQ(marks.last().toMap().value("labelX").toDouble(), 240 - 26); // at most 26 before the right
    EXPECT_DOUBLE_EQ(marks.at(1).toMap().value("labelX").toDouble(), 60 - 12);
    EXPECT_DOUBLE_EQ(frames.entryBlocks().at(0).toMap().value("width").toDouble(), 2);
    EXPECT_DOUBLE_EQ(frames.proposalBlocks().at(0).toMap().value("width").toDouble(), 4);
    EXPECT_DOUBLE_EQ(frames.proposalBlocks().at(0).toMap().value("x").toDouble(), 20);
}

} // namespace
