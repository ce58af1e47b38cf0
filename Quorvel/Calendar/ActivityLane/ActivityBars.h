#pragma once

#include "Activity/ActivityDay.h"

#include <QString>

#include <vector>

namespace QuorvelKit {
class UserTime;
}

namespace Quorvel {

// The looks and spoken labels of the activity lanes' two bars. Pure.
namespace FocusBar {

inline constexpr double interactiveRadius = 4;
inline constexpr double stripRadius = 2.5;

inline double segmentOpacity(bool hovering) { return hovering ? 0.95 : 0.8; }
inline double radius(bool interactive) { return interactive ? interactiveRadius : stripRadius; }

// The stacked segments of a block in a bar `height` high: 1-point gaps only
// when n × 4 < height; each share at least 1 point of the height left after
// the gaps, in proportion to its duration (a block under 1 s skips the
// division). Segments that add up to less than the bar leave its bottom empty.
struct Segments {
    double gap = 0;
    std::vector<double> heights; // one per share, in order
};
Segments segments(const QuorvelKit::FocusBlock& block, double height);

// "Focus, 09:00 to 10:30, api 1h 05m, web 25m".
QString accessibilityLabel(const QuorvelKit::FocusBlock& block, const QuorvelKit::UserTime& time);

} // namespace FocusBar

namespace RunBar {

inline constexpr double radius = 4;

inline double opacity(bool hovering) { return hovering ? 0.65 : 0.5; }

// "Codex, api, 14:05 to 14:40, 35m".
QString accessibilityLabel(const QuorvelKit::AgentRun& run, const QuorvelKit::UserTime& time);

// The run as the one share its details show: its repository, its length and its session.
QuorvelKit::FocusShare share(const QuorvelKit::AgentRun& run);

} // namespace RunBar

} // namespace Quorvel
