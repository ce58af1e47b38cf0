/*
 * Drives calendar drags as plain state changes, with no widgets. A gesture starts with begin,
 * which picks a create, move, resize or open-only state from what was pressed, or gives none on an
 * empty slot of a locked day. Each pointer change passes the state through update, which returns
 * the next one, and end turns the last state into an outcome: create, save or open. Preview reads
 * a state at any point for the block to draw. Times within a day are minutes from midnight, up to
 * 1440, and snap to quarters.
 */
#include "Time/CalendarDrag.h"

#include "Time/CalendarLayout.h"

#include "support/QtPrinters.h"
#include "support/TimeEntries.h"
#include "support/TimePrinters.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using namespace QuorvelTest;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using Drag = CalendarDrag;

namespace QuorvelKit {

// GoogleTest finds PrintTo through the namespace of the printed type, so these overloads must stay
// in QuorvelKit; elsewhere a failure would print raw bytes.
void PrintTo(const CalendarDrag::OpenOutcome& o, std::ostream* os) { *os << "open " << o.entryId.toStdString(); }

void PrintTo(const CalendarDrag::CreateOutcome& o, std::ostream* os)
{
    *os << "create ";
    PrintTo(o.start, os);
    *os << " to ";
    PrintTo(o.end, os);
}

void PrintTo(const CalendarDrag::SaveOutcome& o, std::ostream* os)
{
    *os << "save " << o.entryId.toStdString() << " ";
    PrintTo(o.start, os);
    *os << " to ";
    PrintTo(o.stop, os);
}

} // namespace QuorvelKit

namespace {

constexpr DayKey fri{2025, 3, 7};
constexpr DayKey sat{2025, 3, 8};
constexpr DayKey sun{2025, 3, 9}; // locked
constexpr DayKey feb28{2025, 2, 28}; // in the locked period

// Minutes of a clock time.
constexpr double hm(int h, int m) { return h * 60.0 + m; }

// Entries that start before March are locked, and so are Sundays and the days before March.
Drag makeDrag()
{
    // The first test takes an entry's start and the second a calendar day. Both compare with a
    // strict "before", so 1 March itself is open.
    return Drag(userTime(), [](Instant date) { return date < QuorvelTest::at(2025, 3, 1); },
                [](DayKey day) { return day == sun || day < DayKey{2025, 3, 1}; });
}

// The entry must reach into the given day, since front() needs a segment to return. The current
// time is fixed at noon on 7 March.
DaySegment segmentOf(const TimeEntryResponse& entry, DayKey day)
{
    const auto segments = CalendarLayout::segments({entry}, {day}, userTime(), QuorvelTest::at(2025, 3, 7, 12));
    EXPECT_EQ(segments.size(), 1u);
    return segments.front();
}

// Without an edge the press is on the body of the block, which means a move if the entry can be
// edited.
Drag::Target on(const TimeEntryResponse& entry, DayKey day, std::optional<Drag::Edge> edge = std::nullopt)
{
    return Drag::EntryTarget{segmentOf(entry, day), edge};
}

const Drag::Target empty = Drag::EmptyTarget{};

// One pointer change: day, minute and distance in points from the start.
struct PointerStep {
    DayKey day;
    double minute;
    // Only a move looks at this: it has to exceed 4 points before the gesture counts as more than
    // a click.
    double distance;
};

} // namespace

// Each row drives one gesture: begin, then every step through update, then end.
TEST(CalendarDrag, Gestures)
{
    const Drag drag = makeDrag();
    const TimeEntryResponse a = timeEntry("a", at(2025, 3, 7, 10), at(2025, 3, 7, 11, 30));
    const TimeEntryResponse b = timeEntry("b", at(2025, 3, 7, 10), at(2025, 3, 7, 10, 40));
    // Ends ten minutes after midnight, less than the 15 minute minimum length, so resizing its top
    // edge has to reach into the day before.
    const TimeEntryResponse early = timeEntry("early", at(2025, 3, 7), at(2025, 3, 7, 0, 10));
    const TimeEntryResponse running = timeEntry("running", at(2025, 3, 7, 9), std::nullopt);
    const TimeEntryResponse locked = timeEntry("locked", at(2025, 2, 28, 10), at(2025, 2, 28, 11));
    // Crosses midnight, so its Friday segment covers only 00:00 to 02:00 of a four hour entry.
    const TimeEntryResponse night = timeEntry("night", at(2025, 3, 6, 22), at(2025, 3, 7, 2));

    // The helpers return the Outcome variant rather than the single alternatives, so a row can
    // hold any of them and compare directly with what end returns.
    auto create = [](Instant start, Instant end) -> Drag::Outcome { return Drag::CreateOutcome{start, end}; };
    auto open = [](const TimeEntryResponse& e) -> Drag::Outcome { return Drag::OpenOutcome{e.id}; };
    auto save = [](const TimeEntryResponse& e, Instant start, Instant stop) -> Drag::Outcome {
        return Drag::SaveOutcome{e.id, start, stop};
    };

    // In a create, the anchor is rounded down and the current minute to the nearest quarter. A
    // click at 10:07 gives 10:00 for both, and an empty span becomes an hour. At 10:14 the current
    // minute is 10:15, so the result is that one quarter. At 23:20 both are 23:15, and the hour is
    // cut at midnight.
    struct Row {
        const char* name;
        Drag::Target target;
        // The day under the pointer at the press. Steps carry their own day, which a move follows
        // unless that day is locked, and which creates and resizes ignore.
        DayKey day;
        double minute;
        // May be empty, which stands for a press with no pointer change after it; on an edge that
        // opens the entry instead of saving it.
        std::vector<PointerStep> steps;
        std::optional<Drag::Outcome> outcome; // none: begin gives no drag
    };
    // A move keeps the grip: pressed at 10:20 on a block from 10:00, the offset is 20 minutes, so
    // a pointer at 14:05 means 13:45. At 23:59 it means 23:39, which snaps to 23:45, and the end
    // runs past midnight. A resize keeps at least 15 minutes: the top edge of 10:00 to 10:40 stops
    // at 10:25, off the quarter grid. Resizes have no distance threshold, so a press at 10:38 with
    // one update at the same point saves 10:45.
    const Row rows[] = {
        // ---- creating on an empty slot; a click is begin and one update at the same point
        {"click", empty, fri, hm(10, 7), {{fri, hm(10, 7), 0}}, create(at(2025, 3, 7, 10), at(2025, 3, 7, 11))},
        // The anchor is the quarter the pointer lies in, the current minute the nearest quarter.
        {"click late in a quarter", empty, fri, hm(10, 14), {{fri, hm(10, 14), 0}},
         create(at(2025, 3, 7, 10), at(2025, 3, 7, 10, 15))},
        {"click late: the hour is cut at midnight", empty, fri, hm(23, 20), {{fri, hm(23, 20), 0}},
         create(at(2025, 3, 7, 23, 15), at(2025, 3, 8))},
        {"click in the last quarter", empty, fri, hm(23, 50), {{fri, hm(23, 50), 0}},
         create(at(2025, 3, 7, 23, 45), at(2025, 3, 8))},
        {"click that snaps a quarter away", empty, fri, hm(10, 10), {{fri, hm(10, 10), 0}},
         create(at(2025, 3, 7, 10), at(2025, 3, 7, 10, 15))},
        {"draw down", empty, fri, hm(10, 7), {{fri, hm(10, 7), 0}, {fri, hm(11, 20), 80}},
         create(at(2025, 3, 7, 10), at(2025, 3, 7, 11, 15))},
        {"draw up", empty, fri, hm(10, 7), {{fri, hm(10, 7), 0}, {fri, hm(8, 50), 80}},
         create(at(2025, 3, 7, 8, 45), at(2025, 3, 7, 10))},
        {"draw less than a quarter", empty, fri, hm(10, 7), {{fri, hm(10, 7), 0}, {fri, hm(10, 5), 2}},
         create(at(2025, 3, 7, 10), at(2025, 3, 7, 11))},
        {"draw to the end of the day", empty, fri, hm(21, 50), {{fri, hm(21, 50), 0}, {fri, 1440, 200}},
         create(at(2025, 3, 7, 21, 45), at(2025, 3, 8))},
        {"a create never changes day", empty, fri, hm(10, 7), {{sat, hm(12, 0), 300}},
         create(at(2025, 3, 7, 10), at(2025, 3, 7, 12))},
        {"empty slot of a locked day", empty, sun, hm(10, 7), {}, std::nullopt},

        // ---- entries that only open
        {"running entry", on(running, fri), fri, hm(9, 30), {{fri, hm(9, 30), 0}, {fri, hm(14, 0), 100}}, open(running)},
        {"running entry by an edge", on(running, fri, Drag::Edge::start), fri, hm(9, 0), {{fri, hm(8, 0), 50}},
         open(running)},
        {"locked start", on(locked, feb28), feb28, hm(10, 30), {{feb28, hm(14, 0), 100}}, open(locked)},
        {"locked start by an edge", on(locked, feb28, Drag::Edge::end), feb28, hm(11, 0), {{feb28, hm(12, 0), 50}},
         open(locked)},
        {"second day of an entry without an edge", on(night, fri), fri, hm(1, 0), {{fri, hm(5, 0), 100}}, open(night)},

        // ---- moving
        {"move", on(a, fri), fri, hm(10, 20), {{fri, hm(10, 20), 0}, {fri, hm(14, 5), 100}},
         save(a, at(2025, 3, 7, 13, 45), at(2025, 3, 7, 15, 15))},
        {"move to the end of the day", on(a, fri), fri, hm(10, 20), {{fri, hm(23, 59), 300}},
         save(a, at(2025, 3, 7, 23, 45), at(2025, 3, 8, 1, 15))},
        {"move above the top of the day", on(a, fri), fri, hm(10, 20), {{fri, hm(0, 5), 300}},
         save(a, at(2025, 3, 7), at(2025, 3, 7, 1, 30))},
        {"move to another day", on(a, fri), fri, hm(10, 20), {{sat, hm(14, 5), 100}},
         save(a, at(2025, 3, 8, 13, 45), at(2025, 3, 8, 15, 15))},
        {"move onto a locked day keeps the old day", on(a, fri), fri, hm(10, 20), {{sat, hm(12, 0), 80}, {sun, hm(14, 5), 100}},
         save(a, at(2025, 3, 8, 13, 45), at(2025, 3, 8, 15, 15))},
        {"move within 4 points opens", on(a, fri), fri, hm(10, 20), {{fri, hm(10, 20), 0}, {fri, hm(10, 50), 4}},
         open(a)},
        {"move counted once stays counted", on(a, fri), fri, hm(10, 20), {{fri, hm(12, 0), 4.5}, {fri, hm(10, 50), 0}},
         save(a, at(2025, 3, 7, 10, 30), at(2025, 3, 7, 12))},
        {"move keeps an exact length", on(timeEntry("odd", at(2025, 3, 7, 10, 0, 0), plusSeconds(at(2025, 3, 7, 10, 20), 0.5)), fri),
         fri, hm(10, 0), {{fri, hm(12, 0), 50}},
         save(timeEntry("odd", {}, {}), at(2025, 3, 7, 12), plusSeconds(at(2025, 3, 7, 12, 20), 0.5))},

        // ---- resizing
        {"bottom edge up to the minimum", on(b, fri, Drag::Edge::end), fri, hm(10, 40), {{fri, hm(10, 5), 80}},
         save(b, at(2025, 3, 7, 10), at(2025, 3, 7, 10, 15))},
        {"bottom edge down", on(b, fri, Drag::Edge::end), fri, hm(10, 40), {{fri, hm(12, 8), 150}},
         save(b, at(2025, 3, 7, 10), at(2025, 3, 7, 12, 15))},
        {"bottom edge to midnight", on(b, fri, Drag::Edge::end), fri, hm(10, 40), {{fri, 1440, 800}},
         save(b, at(2025, 3, 7, 10), at(2025, 3, 8))},
        {"top edge past the end", on(b, fri, Drag::Edge::start), fri, hm(10, 0), {{fri, hm(11, 0), 80}},
         save(b, at(2025, 3, 7, 10, 25), at(2025, 3, 7, 10, 40))},
        {"top edge up", on(b, fri, Drag::Edge::start), fri, hm(10, 0), {{fri, hm(8, 52), 80}},
         save(b, at(2025, 3, 7, 8, 45), at(2025, 3, 7, 10, 40))},
        {"press and release on an edge", on(b, fri, Drag::Edge::end), fri, hm(10, 38), {{fri, hm(10, 38), 0}},
         save(b, at(2025, 3, 7, 10), at(2025, 3, 7, 10, 45))},
        {"a resize never changes day", on(b, fri, Drag::Edge::end), fri, hm(10, 40), {{sat, hm(11, 0), 300}},
         save(b, at(2025, 3, 7, 10), at(2025, 3, 7, 11))},
        {"top edge of an entry ending before 00:15", on(early, fri, Drag::Edge::start), fri, 0, {{fri, 0, 0}},
         save(early, at(2025, 3, 6, 23, 55), at(2025, 3, 7, 0, 10))},
        {"top edge of the second day's segment", on(night, fri, Drag::Edge::start), fri, 0, {{fri, hm(1, 0), 60}},
         save(night, at(2025, 3, 7, 1), at(2025, 3, 7, 2))},
        {"edge without an update opens", on(b, fri, Drag::Edge::end), fri, hm(10, 40), {}, open(b)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<Drag::State> state = drag.begin(row.target, row.day, row.minute);
        // This also guards the dereference of the outcome below: past this line both are present
        // or both are absent.
        ASSERT_EQ(state.has_value(), row.outcome.has_value());
        if (!state) continue;
        // update returns a new state, and the next step must start from it, because a move that
        // has once passed the threshold stays counted even if the pointer comes back.
        for (const PointerStep& step : row.steps) state = drag.update(*state, step.day, step.minute, step.distance);
        EXPECT_EQ(drag.end(*state), *row.outcome);
    }
}

TEST(CalendarDrag, BeginStates)
{
    const Drag drag = makeDrag();
    const TimeEntryResponse a = timeEntry("a", at(2025, 3, 7, 10), at(2025, 3, 7, 11, 30));
    // Both minutes start at the rounded-down quarter, 600. The nearest quarter to 10:14 is 615,
    // but that comes in only with the first update.
    EXPECT_EQ(drag.begin(empty, fri, hm(10, 14)), Drag::State(Drag::CreateState{fri, 600, 600}));
    // Offset from the block's start, duration in minutes, the segment's day.
    EXPECT_EQ(drag.begin(on(a, fri), sat, hm(10, 20)), Drag::State(Drag::MoveState{a, 20, 90, fri, 600, false}));
    // 600 and 690 are the segment's start and end in minutes. The final false means nothing has
    // changed yet, and end opens the entry while that holds.
    EXPECT_EQ(drag.begin(on(a, fri, Drag::Edge::start), fri, hm(10, 1)),
              Drag::State(Drag::ResizeState{Drag::Edge::start, a, fri, 600, 690, false}));

    EXPECT_TRUE(drag.canEdit(a));
    EXPECT_FALSE(drag.canEdit(timeEntry("r", at(2025, 3, 7, 10), std::nullopt)));
    // The start decides, so an entry that begins one minute before March is locked although it
    // ends inside the open period.
    EXPECT_FALSE(drag.canEdit(timeEntry("l", at(2025, 2, 28, 23, 59), at(2025, 3, 1, 1))));
    EXPECT_TRUE(drag.canEdit(timeEntry("m", at(2025, 3, 1), at(2025, 3, 1, 1))));

    // Without lock tests nothing is locked.
    const Drag unlocked(userTime(), nullptr, nullptr);
    EXPECT_TRUE(unlocked.begin(empty, sun, 0).has_value());
    EXPECT_TRUE(unlocked.canEdit(timeEntry("l", at(2025, 2, 28, 10), at(2025, 2, 28, 11))));
}

TEST(CalendarDrag, Preview)
{
    const Drag drag = makeDrag();
    const TimeEntryResponse a = timeEntry("a", at(2025, 3, 7, 10), at(2025, 3, 7, 11, 30));
    const TimeEntryResponse running = timeEntry("running", at(2025, 3, 7, 9), std::nullopt);

    auto after = [&](const Drag::Target& target, double minute, std::vector<PointerStep> steps) {
        // begin must succeed for the target given here, since its result is dereferenced
        // unchecked; locked empty slots do not belong in this helper.
        Drag::State state = *drag.begin(target, fri, minute);
        for (const PointerStep& step : steps) state = drag.update(state, step.day, step.minute, step.distance);
        return Drag::preview(state);
    };

    // A create has no entry to draw, so there is no segment. The other empty cases are a running
    // entry, a move not yet begun or still within 4 points, and an edge without an update.
    EXPECT_EQ(after(empty, hm(10, 0), {{fri, hm(12, 0), 100}}), std::nullopt);
    EXPECT_EQ(after(on(running, fri), hm(9, 30), {{fri, hm(12, 0), 100}}), std::nullopt);
    EXPECT_EQ(after(on(a, fri), hm(10, 20), {}), std::nullopt);
    EXPECT_EQ(after(on(a, fri), hm(10, 20), {{fri, hm(12, 0), 3}}), std::nullopt);
    EXPECT_EQ(after(on(a, fri, Drag::Edge::end), hm(11, 30), {}), std::nullopt);

    // A moved block past midnight is drawn up to 1440, on its new day.
    EXPECT_EQ(after(on(a, fri), hm(10, 20), {{sat, hm(23, 59), 300}}),
              DaySegment(a, sat, 1425, 1440, false, false));
    // 14:05 is minute 845; less the 20 minute grip that is 825, and the 90 minute length puts the
    // end at 915.
    EXPECT_EQ(after(on(a, fri), hm(10, 20), {{fri, hm(14, 5), 100}}), DaySegment(a, fri, 825, 915, false, false));
    // The second day's segment of an entry, resized: both flags false.
    const TimeEntryResponse night = timeEntry("night", at(2025, 3, 6, 22), at(2025, 3, 7, 2));
    // The Friday segment starts at 0 because the entry began the evening before. Only the end
    // follows the pointer, to 03:00 or 180.
    EXPECT_EQ(after(on(night, fri, Drag::Edge::end), hm(2, 0), {{fri, hm(3, 0), 60}}),
              DaySegment(night, fri, 0, 180, false, false));
}

// A start-edge resize of a running entry cannot begin, but a state made by
// hand has no end to keep: it opens instead of saving (which would stop it).
TEST(CalendarDrag, ResizeOfARunningEntryOpens)
{
    const Drag drag = makeDrag();
    const TimeEntryResponse running = timeEntry("running", at(2025, 3, 7, 9), std::nullopt);
    // The last flag is true, as after an update. Were it false, the entry would open for that
    // reason alone and the test would show nothing about the absent end.
    const Drag::State start = Drag::ResizeState{Drag::Edge::start, running, fri, 540, 600, true};
    EXPECT_EQ(drag.end(start), Drag::Outcome(Drag::OpenOutcome{"running"}));
    // Dragging the end edge does supply an end, so this state saves: the start stays at 09:00 and
    // minute 600 becomes 10:00.
    const Drag::State end = Drag::ResizeState{Drag::Edge::end, running, fri, 540, 600, true};
    EXPECT_EQ(drag.end(end), Drag::Outcome(Drag::SaveOutcome{"running", at(2025, 3, 7, 9), at(2025, 3, 7, 10)}));
}
