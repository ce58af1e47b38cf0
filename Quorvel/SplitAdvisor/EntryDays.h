#pragma once

#include "Coding/Instant.h"
#include "Time/DayKey.h"

#include <vector>

namespace QuorvelAPI {
struct TimeEntryResponse;
}

namespace QuorvelKit {
class UserTime;
}

namespace Quorvel {

// The days the entries cover in the user's calendar, ascending, each once:
// every day from an entry's start day to its stop day (to the day of `now`
// while it runs). A stop before the start covers the start day alone.
std::vector<QuorvelKit::DayKey> entryDays(const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                          const QuorvelKit::UserTime& time, QuorvelAPI::Instant now);

} // namespace Quorvel
