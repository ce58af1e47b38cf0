#pragma once

#include "Records/TimeEntryResponse.h"
#include "Time/DayKey.h"
#include "Time/DaySegment.h"
#include "Time/UserTime.h"

#include <functional>
#include <optional>
#include <variant>

namespace QuorvelKit {

// The state machine behind a drag on the calendar grid: creating an entry on
// an empty slot, moving a block, moving one of its edges, or a click that
// opens it. Minutes are fractional minutes of a day, snapped to quarter
// hours. Made for one gesture; holds no state of the gesture itself.
class CalendarDrag {
public:
    enum class Edge { start, end };

    // ---- what the drag began on
    struct EntryTarget {
        DaySegment segment;
        std::optional<Edge> edge; // the top (start) or bottom (end) edge of the block
        friend bool operator==(const EntryTarget&, const EntryTarget&) = default;
    };
    struct EmptyTarget {
        friend bool operator==(const EmptyTarget&, const EmptyTarget&) = default;
    };
    using Target = std::variant<EntryTarget, EmptyTarget>;

    // ---- the drag under way
    struct CreateState {
        DayKey day;
        double anchor = 0;
        double current = 0;
        friend bool operator==(const CreateState&, const CreateState&) = default;
    };
    struct OpenState {
        QuorvelAPI::TimeEntryResponse entry;
        friend bool operator==(const OpenState&, const OpenState&) = default;
    };
    struct MoveState {
        QuorvelAPI::TimeEntryResponse entry;
        double offset = 0;   // minutes from the block's start to the grab point
        double duration = 0; // the entry's length in minutes
        DayKey day;
        double start = 0;
        bool moved = false;
        friend bool operator==(const MoveState&, const MoveState&) = default;
    };
    struct ResizeState {
        Edge edge = Edge::end;
        QuorvelAPI::TimeEntryResponse entry;
        DayKey day;
        double start = 0;
        double end = 0;
        bool moved = false;
        friend bool operator==(const ResizeState&, const ResizeState&) = default;
    };
    using State = std::variant<CreateState, OpenState, MoveState, ResizeState>;

    // ---- what the calendar does on release
    struct OpenOutcome {
        QString entryId;
        friend bool operator==(const OpenOutcome&, const OpenOutcome&) = default;
    };
    struct CreateOutcome {
        Instant start;
        Instant end;
        friend bool operator==(const CreateOutcome&, const CreateOutcome&) = default;
    };
    struct SaveOutcome {
        QString entryId;
        Instant start;
        Instant stop;
        friend bool operator==(const SaveOutcome&, const SaveOutcome&) = default;
    };
    using Outcome = std::variant<OpenOutcome, CreateOutcome, SaveOutcome>;

    // `isLocked`: an entry starting at that date lies in a locked period.
    // `isDayLocked`: nothing may be created on or moved to that day.
    CalendarDrag(UserTime time, std::function<bool(Instant)> isLocked, std::function<bool(DayKey)> isDayLocked);

    const UserTime& time() const { return m_time; }

    // Not running, and its start is not locked.
    bool canEdit(const QuorvelAPI::TimeEntryResponse& entry) const;

    // No state on an empty slot of a locked day.
    std::optional<State> begin(const Target& target, DayKey day, double minute) const;
    // `distance`: points from where the drag began.
    State update(const State& state, DayKey day, double minute, double distance) const;
    Outcome end(const State& state) const;
    // The block to draw while dragging; none until a move or resize has changed anything.
    static std::optional<DaySegment> preview(const State& state);

private:
    bool locked(Instant date) const { return m_isLocked && m_isLocked(date); }
    bool dayLocked(DayKey day) const { return m_isDayLocked && m_isDayLocked(day); }

    UserTime m_time;
    std::function<bool(Instant)> m_isLocked;
    std::function<bool(DayKey)> m_isDayLocked;
};

} // namespace QuorvelKit
