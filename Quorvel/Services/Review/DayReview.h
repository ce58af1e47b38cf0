#pragma once

#include "Coding/Instant.h"
#include "Services/Review/ReviewItem.h"
#include "Services/Review/ReviewResult.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "Time/DateInterval.h"
#include "Time/DayKey.h"

#include <QString>

#include <optional>
#include <vector>

namespace QuorvelAPI {
struct ProjectResponse;
struct TimeEntryResponse;
} // namespace QuorvelAPI

namespace QuorvelKit {
class Tracker;
class UserTime;
struct EntryRequest;
} // namespace QuorvelKit

namespace Quorvel {

class SplitAdvisor;

// The day review's model: the items of a set of days, their summary, what
// taking one leaves and what keeps it from being saved in one click. No
// state of its own: every answer is gathered afresh from the tracker and the
// advisor's caches. Main thread only (it reads the advisor's observed state).
namespace DayReview {

// What taking the item leaves: for an untracked stretch with a project, the
// engine's suggestion for the stretch decides (none while suggestions are
// off); the other items need no suggestion.
std::vector<ReviewResult> results(const ReviewItem& item, const QuorvelKit::Tracker& tracker, SplitAdvisor& advisor);

// The review items of `days`, ordered by the start of their range (equal
// starts keep the order gathered: entry items in the entries' order, then
// untracked blocks in the advisor's order). Empty while suggestions are off.
// Locked days, running entries, entries starting on other days, agent work
// inside `proposalSpans` and put-off items give none.
std::vector<ReviewItem> items(const std::vector<QuorvelKit::DayKey>& days,
                              const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                              const QuorvelKit::UserTime& time, const std::vector<QuorvelAPI::ProjectResponse>& projects,
                              const std::vector<QuorvelKit::DateInterval>& proposalSpans, QuorvelAPI::Instant now,
                              SplitAdvisor& advisor, const QuorvelKit::Tracker& tracker);

// "2 splits, 1 split change, 1 untracked stretch", leaving out the kinds
// with none; "" for no items.
QString summaryText(const std::vector<ReviewItem>& items);

// The seven days up to `today`, earliest first.
std::vector<QuorvelKit::DayKey> recentDays(const QuorvelKit::DayKey& today, const QuorvelKit::UserTime& time);

// What keeps the item from being saved as offered in one click: none when
// Take can save it.
std::optional<SplitApplier::Blocker> prepare(const ReviewItem& item, const QuorvelKit::Tracker& tracker,
                                             SplitAdvisor& advisor);

// The entries that taking an untracked block creates: one per stretch of the
// engine's suggestion, else one with its shares, else one over the whole
// stretch with its first project; none when the stretch has no project.
std::optional<std::vector<QuorvelKit::EntryRequest>> entryRequests(const UntrackedBlock& block,
                                                                   const QuorvelKit::Tracker& tracker,
                                                                   SplitAdvisor& advisor);

// The project of a key in the tracker's catalog, or none.
const QuorvelAPI::ProjectResponse* projectOf(const QString& key, const QuorvelKit::Tracker& tracker);

} // namespace DayReview

} // namespace Quorvel
