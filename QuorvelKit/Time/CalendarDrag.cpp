/*
 * Turns pointer positions on a calendar into entry edits. begin picks a state from what was
 * grabbed, update takes that state and returns a new one for each pointer position, and end
 * converts the last state into an outcome; the caller has to carry the state between calls.
 * preview derives the block to draw from the same state. Nothing is saved here: locks come from
 * the two callbacks, and minutes become instants only in end, through the user's time settings.
 */
#include "Time/CalendarDrag.h"

#include "Support/Overloaded.h"
#include "Time/CalendarLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QuorvelKit {

namespace {

constexpr double kStep = 15;
constexpr double kLatestMovedStart = CalendarLayout::minutesPerDay - kStep;
// A move counts once the pointer has gone further than this from the start.
constexpr double kMoveThreshold = 4;

double snapped(double minute)
{
    return CalendarLayout::snap(minute, kStep);
}

// Falls back to the lowest or highest microsecond count, by the sign of seconds, so end always has
// a stop to return.
Instant saturatingAddSeconds(Instant start, double seconds)
{
    if (const auto sum = start.addingSeconds(seconds)) return *sum;
    return Instant::fromMicros(seconds < 0 ? std::numeric_limits<qint64>::min()
                                           : std::numeric_limits<qint64>::max());
}

} // namespace

CalendarDrag::CalendarDrag(UserTime time, std::function<bool(Instant)> isLocked,
                           std::function<bool(DayKey)> isDayLocked)
    : m_time(std::move(time))
    , m_isLocked(std::move(isLocked))
    , m_isDayLocked(std::move(isDayLocked))
{
}

bool CalendarDrag::canEdit(const QuorvelAPI::TimeEntryResponse& entry) const
{
    return entry.stop.has_value() && !locked(entry.start);
}

// The day argument matters only for an empty slot; a grabbed entry takes its day from its segment.
std::optional<CalendarDrag::State> CalendarDrag::begin(const Target& target, DayKey day, double minute) const
{
    if (std::holds_alternative<EmptyTarget>(target)) {
        if (dayLocked(day)) return std::nullopt;
        // Half a step back: the quarter hour the pointer lies in.
        const double quarter = snapped(minute - kStep / 2);
        return CreateState{day, quarter, quarter};
    }

    const auto& [segment, edge] = std::get<EntryTarget>(target);
    const auto& entry = segment.entry();
    if (!entry.stop || !canEdit(entry)) return OpenState{entry};
    // Edges are tested before continuesBefore, so a block carried over from the previous day can
    // be resized but not moved.
    if (edge) return ResizeState{*edge, entry, segment.day(), segment.startMinute, segment.endMinute, false};
    if (segment.continuesBefore()) return OpenState{entry};
    // Measured on the whole entry, not the segment, so an entry running past midnight keeps its
    // full length when moved.
    const double duration = entry.stop->secondsSince(entry.start) / 60;
    return MoveState{entry, minute - segment.startMinute, duration, segment.day(), segment.startMinute, false};
}

CalendarDrag::State CalendarDrag::update(const State& state, DayKey day, double minute, double distance) const
{
    const double g = snapped(minute);
    return std::visit(Overloaded{
                          [](const OpenState& open) -> State { return open; },
                          [g](CreateState create) -> State {
                              create.current = g;
                              return create;
                          },
                          [&](MoveState move) -> State {
                              // Over a locked day the block stays on its last allowed day, while
                              // its start still follows the pointer.
                              if (!dayLocked(day)) move.day = day;
                              // Subtracting the grab offset keeps the block under the pointer:
                              // grabbed at 560 in a block starting at 540, a pointer at 620 gives
                              // 600.
                              move.start = std::min(snapped(minute - move.offset), kLatestMovedStart);
                              // Once set, this stays set, so dragging back to the origin still
                              // ends as a move, not a click.
                              move.moved = move.moved || distance > kMoveThreshold;
                              return move;
                          },
                          [g](ResizeState resize) -> State {
                              // The dragged edge stays at least one step from the fixed one: with
                              // start 607, a pointer snapped to 600 gives end 622.
                              if (resize.edge == Edge::end)
                                  resize.end = std::max(g, resize.start + kStep);
                              else
                                  resize.start = std::min(g, resize.end - kStep);
                              resize.moved = true;
                              return resize;
                          },
                      },
                      state);
}

CalendarDrag::Outcome CalendarDrag::end(const State& state) const
{
    const auto date = [this](DayKey day, double minute) { return CalendarLayout::dateAtMinute(day, minute, m_time); };
    return std::visit(
        Overloaded{
            [](const OpenState& open) -> Outcome { return OpenOutcome{open.entry.id}; },
            [&](const CreateState& create) -> Outcome {
                double from = 0;
                double to = 0;
                // A click, or a drag within one step, makes an hour cut off at the day's end: 600
                // becomes 600 to 660. A longer drag may run either way, so 600 to 540 gives 540 to
                // 600.
                if (std::fabs(create.current - create.anchor) < kStep) {
                    from = create.anchor;
                    to = std::min(create.anchor + 60, CalendarLayout::minutesPerDay);
                } else {
                    from = std::min(create.anchor, create.current);
                    to = std::max(create.anchor, create.current);
                }
                return CreateOutcome{date(create.day, from), date(create.day, to)};
            },
            [&](const MoveState& move) -> Outcome {
                if (!move.moved) return OpenOutcome{move.entry.id};
                // The entry keeps its exact length and may now end on the next day.
                const Instant start = date(move.day, move.start);
                return SaveOutcome{move.entry.id, start, saturatingAddSeconds(start, move.duration * 60)};
            },
            [&](const ResizeState& resize) -> Outcome {
                if (!resize.moved) return OpenOutcome{resize.entry.id};
                // The untouched side comes from the entry rather than the segment, which may cover
                // only part of it.
                if (resize.edge == Edge::end)
                    return SaveOutcome{resize.entry.id, resize.entry.start, date(resize.day, resize.end)};
                // A running entry has no end to keep; saving one here would stop its timer.
                if (!resize.entry.stop) return OpenOutcome{resize.entry.id};
                return SaveOutcome{resize.entry.id, date(resize.day, resize.start), *resize.entry.stop};
            },
        },
        state);
}

std::optional<DaySegment> CalendarDrag::preview(const State& state)
{
    if (const auto* move = std::get_if<MoveState>(&state); move && move->moved) {
        // The drawn block is cut at the day's end, although end saves the full duration.
        return DaySegment(move->entry, move->day, move->start,
                          std::min(move->start + move->duration, CalendarLayout::minutesPerDay), false, false);
    }
    if (const auto* resize = std::get_if<ResizeState>(&state); resize && resize->moved)
        return DaySegment(resize->entry, resize->day, resize->start, resize->end, false, false);
    return std::nullopt;
}

} // namespace QuorvelKit
