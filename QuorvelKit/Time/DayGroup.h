#pragma once

#include "Records/TimeEntryResponse.h"
#include "Time/DayKey.h"
#include "Time/UserTime.h"

#include <functional>
#include <vector>

namespace QuorvelKit {

// One day of the entry list: the entries that started on the day, newest
// first. Its identity is its day.
struct DayGroup {
    DayKey day;
    std::vector<QuorvelAPI::TimeEntryResponse> entries;

    DayKey id() const { return day; }

    // Groups by the user's day of each entry's start (an entry that crosses
    // midnight, or runs, stays on its first day), newest day first. Within a
    // day by start descending, then by id descending in code point order.
    static std::vector<DayGroup> group(const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                       const UserTime& time);
    // The same with each start's day from `dayOf`, which must answer as
    // UserTime::dayKey does (a caller that keeps the days it has worked out
    // between builds passes them here).
    static std::vector<DayGroup> group(const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                       const std::function<DayKey(Instant)>& dayOf);

    // The order of a day's entries: start descending, then id descending
    // in code point order.
    static bool newerFirst(const QuorvelAPI::TimeEntryResponse& a, const QuorvelAPI::TimeEntryResponse& b);

    // The sum of each entry's whole seconds (stop, or `now` while it runs,
    // minus start; 0 when negative).
    double totalSeconds(Instant now) const;

    friend bool operator==(const DayGroup&, const DayGroup&) = default;
};

} // namespace QuorvelKit
