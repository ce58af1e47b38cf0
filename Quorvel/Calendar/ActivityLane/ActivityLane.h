#pragma once

#include "Activity/ActivityDay.h"
#include "Activity/AgentSource.h"
#include "Time/DateInterval.h"
#include "Time/DayKey.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace QuorvelKit {
class UserTime;
}

namespace Quorvel {

// The geometry of the agent-activity column and its lanes: the focus lane
// (bars 34 wide from x = 5), one lane per agent (bars sharing 26 from x = 5)
// and the calendar's non-interactive strip, at the widths below.
// Pure; the views draw what these return.
namespace ActivityLane {

inline constexpr double focusLaneWidth = 44;
inline constexpr double agentLaneWidth = 36;
inline constexpr double stripWidth = 5;
inline constexpr int maximumSubLanes = 3;

// One run with its place in the agent's lane; identified by the run's id.
struct Placed {
    QuorvelKit::AgentRun run;
    int lane = 0;  // 0-based sub-lane
    int lanes = 1; // sub-lanes of the run's overlap group, 1 to 3

    QString id() const { return run.id(); }
    friend bool operator==(const Placed&, const Placed&) = default;
};

// The runs sorted by start (stably), each in the first free sub-lane of its
// overlap group; a run holds its sub-lane at least a minute, and a group
// has at most three sub-lanes (a fourth overlapping run shares the last).
std::vector<Placed> place(std::vector<QuorvelKit::AgentRun> runs);

// What a lane's geometry depends on.
struct Lane {
    std::optional<QuorvelKit::DayKey> day; // none: no day loaded
    std::optional<QuorvelKit::AgentSource> source; // none: the focus lane
    const QuorvelKit::UserTime& time;
    double hourHeight = 48;
    bool interactive = true;
};

// The lane's width: `stripWidth` when not interactive, else the focus or
// the agent lane's.
double laneWidth(bool focus, bool interactive);
// The column's width: the focus lane and one agent lane per source.
double columnWidth(qsizetype sources);

// The bar of an interval in sub-lane `lane` of `lanes`, in lane coordinates;
// the zero rectangle without a day. At least 1 point wide and 3 high; an end
// at or after the next midnight reaches minute 1440.
QRectF barFrame(const Lane& lane, const QuorvelKit::DateInterval& interval, int subLane, int subLanes);

} // namespace ActivityLane

} // namespace Quorvel
