#pragma once

#include "Activity/ActivityDay.h"
#include "Coding/Instant.h"
#include "Time/DateInterval.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// Agent work that no time entry covers: the stretches of untracked agent
// attention in a range, each with the projects the work belongs to and the
// seconds that belong to no project. Pure functions over values; the caller
// passes the entry intervals it counts as tracked and a placement that names
// the project of a segment.
namespace QuorvelKit::UntrackedActivity {

// One stretch of untracked agent work.
struct Stretch {
    DateInterval range;           // starts and ends with untracked work; may hold gaps up to `mergeGap`
    std::vector<QString> projects; // by untracked seconds in `range`, most first, then by id; 0 s last
    double unlinked = 0;          // untracked seconds of segments placed on no project
    // The repositories of that work, most untracked seconds first (equal
    // seconds by first seen); folders outside a repository are not listed.
    std::vector<ActivityRepository> repositories;

    friend bool operator==(const Stretch&, const Stretch&) = default;
};

// The project a segment's work belongs to, or none.
using Placement = std::function<std::optional<QString>(const AttentionSegment&)>;

// Seconds per project; the key none collects the work placed on no project.
using ProjectSeconds = std::map<std::optional<QString>, double>;

inline constexpr double mergeGap = 1200;      // pieces at most this far apart join
inline constexpr double minimumLength = 300;  // the shortest stretch kept
inline constexpr double nearness = 300;       // the latest stretch ends at most this long before the reference moment
inline constexpr double recentMinimum = 900;  // the top project's seconds the reminder asks for

// The untracked stretches of `range` up to `now`, without their projects, by start.
std::vector<DateInterval> intervals(const std::vector<AttentionSegment>& segments,
                                    const std::vector<DateInterval>& entries, const DateInterval& range,
                                    QuorvelAPI::Instant now);

// The untracked stretches of `range` up to `now` with their projects, by start.
std::vector<Stretch> stretches(const std::vector<AttentionSegment>& segments, const std::vector<DateInterval>& entries,
                               const DateInterval& range, QuorvelAPI::Instant now, const Placement& place);

// Untracked seconds inside `range` per project. A project whose segments are
// wholly covered is still entered, with 0.
ProjectSeconds projectSeconds(const std::vector<AttentionSegment>& segments, const std::vector<DateInterval>& entries,
                              const DateInterval& range, const Placement& place);

// The latest untracked stretch before a timer's `start`, ending at most
// `nearness` before it, with its start moved down to the minute but not
// before `notBefore`; none without one.
std::optional<Stretch> earlierStart(QuorvelAPI::Instant start, const std::vector<AttentionSegment>& segments,
                                    const std::vector<DateInterval>& entries, QuorvelAPI::Instant notBefore,
                                    const Placement& place);

// The latest untracked stretch from `from` to `now` that ended at most
// `nearness` ago and whose top project gathered at least `minimum` seconds,
// with its start moved down to the minute but not before `from`.
std::optional<Stretch> recentStretch(const std::vector<AttentionSegment>& segments,
                                     const std::vector<DateInterval>& entries, QuorvelAPI::Instant from,
                                     QuorvelAPI::Instant now, const Placement& place, double minimum);

// The intervals sorted by start, neighbours joined when the next starts at
// most `gap` seconds after the last end (overlaps always join).
std::vector<DateInterval> merge(std::vector<DateInterval> intervals, double gap);

// The pieces of `interval` outside `covered` (sorted by start and disjoint),
// without zero-length pieces.
std::vector<DateInterval> subtract(const std::vector<DateInterval>& covered, const DateInterval& interval);

} // namespace QuorvelKit::UntrackedActivity
