#include "Services/SplitAdvisor/RecentBranches.h"

#include "Activity/ActivityDay.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include <algorithm>
#include <map>

namespace Quorvel {

std::vector<QString> recentBranches(const SplitAdvisor& advisor, const QuorvelKit::ActivityRepository& repository)
{
    if (!repository.identity) return {};
    std::map<QString, double> seconds; // by name, so equal lengths stay in name order
    for (const auto& [day, activity] : advisor.keptDays())
        for (const QuorvelKit::AttentionSegment& segment : activity.attention) {
            if (segment.repository.identity != repository.identity) continue;
            const double length = segment.range.end.secondsSince(segment.range.start);
            for (const QString& branch : segment.branches) seconds[branch] += length;
        }
    std::vector<std::pair<QString, double>> sorted(seconds.begin(), seconds.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<QString> branches;
    branches.reserve(sorted.size());
    for (const auto& entry : sorted) branches.push_back(entry.first);
    return branches;
}

} // namespace Quorvel
