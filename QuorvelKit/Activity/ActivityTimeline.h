#pragma once

#include "Activity/ActivityDay.h"
#include "Activity/ActivityRepository.h"
#include "Activity/AgentSession.h"
#include "Time/DayKey.h"
#include "Time/UserTime.h"

#include <QString>

#include <functional>
#include <vector>

namespace QuorvelKit {

// Builds one calendar day's activity from the agent sessions around it.
namespace ActivityTimeline {

inline constexpr double attentionSpan = 900; // seconds one touch holds the attention
inline constexpr double runGap = 180;        // longest pause inside one run

using RepositoryLookup = std::function<ActivityRepository(const QString& cwd)>;
using IgnoreTest = std::function<bool(const ActivityRepository&)>;

// A pure function of its arguments. `repository` must answer for the `cwd`
// of every session and is asked once per session; `isIgnored` is asked once
// per distinct repository.
ActivityDay day(const std::vector<AgentSession>& sessions, DayKey day, const UserTime& time,
                const RepositoryLookup& repository, const IgnoreTest& isIgnored);

} // namespace ActivityTimeline

} // namespace QuorvelKit
