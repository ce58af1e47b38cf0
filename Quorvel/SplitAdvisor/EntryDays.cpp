/*
 * Collects the calendar days that time entries touch by walking each entry day by day into an
 * ordered set, which both sorts and removes repeats.
 */
#include "SplitAdvisor/EntryDays.h"

#include "Records/TimeEntryResponse.h"
#include "Time/UserTime.h"

#include <set>

namespace Quorvel {

std::vector<QuorvelKit::DayKey> entryDays(const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                          const QuorvelKit::UserTime& time, QuorvelAPI::Instant now)
{
    std::set<QuorvelKit::DayKey> days;
    for (const auto& entry : entries) {
        const QuorvelKit::DayKey first = time.dayKey(entry.start);
        const QuorvelKit::DayKey last = time.dayKey(entry.stop.value_or(now));
        days.insert(first);
        // For an entry from the 3rd to the 5th, the passes add the 4th and the 5th.
        for (QuorvelKit::DayKey day = first; day < last;) {
            day = time.addingDays(1, day);
            days.insert(day);
        }
    }
    return {days.begin(), days.end()};
}

} // namespace Quorvel
