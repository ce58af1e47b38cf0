// Two readings of the kept agent activity for screens: a repository's
// branches (the branch-rules editor) and where the agents work now (the
// project picker).
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include <algorithm>

namespace Quorvel {

// Adds each segment's full duration to every branch it lists, so a segment of 600 s on two
// branches gives 600 s to both and the totals can exceed the time worked. It reads the kept days
// as they stand, with no context check.
std::vector<QString> SplitAdvisor::branches(const QuorvelKit::ActivityRepository& repository) const
{
    // Two missing identities compare equal, so without this return the loop would gather the
    // branches of segments that have no identity.
    if (!repository.identity) return {};
    std::map<QString, double> seconds;
    for (const auto& [day, activity] : m_keptDays)
        for (const QuorvelKit::AttentionSegment& segment : activity.attention) {
            if (segment.repository.identity != repository.identity) continue;
            for (const QString& branch : segment.branches) seconds[branch] += segment.range.duration();
        }
    std::vector<std::pair<QString, double>> totals(seconds.begin(), seconds.end());
    std::stable_sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    std::vector<QString> names;
    names.reserve(totals.size());
    for (const auto& [name, total] : totals) names.push_back(name);
    return names;
}

std::vector<QuorvelKit::RepositoryLinks::Placement>
SplitAdvisor::agentsNowProjects(const QuorvelKit::UserTime& time, const Projects& projects, Instant now, double window)
{
    // Must come before the lookups below, since a changed context drops the kept days.
    checkContext(time);
    if (!isEnabled()) return {};
    const QuorvelKit::DateInterval interval{*now.addingSeconds(-window), now};
    // A window can cross midnight: at 00:05 with 600 s it starts at 23:55, so both days are read.
    // Days lying between the first and the last are not.
    std::vector<DayKey> days{time.dayKey(interval.start)};
    if (const DayKey today = time.dayKey(now); today != days.front()) days.push_back(today);
    // These point into m_keptDays, so its days must not be replaced or erased until the loops
    // below are done.
    std::vector<const ActivityDay*> kept;
    for (const DayKey& day : days)
        if (const auto found = m_keptDays.find(day); found != m_keptDays.end()) kept.push_back(&found->second);
    if (kept.empty()) return {};

    const QuorvelKit::RepositoryLinks::Matcher& matcher = refreshInputs(time, projects);
    std::vector<std::pair<QuorvelKit::RepositoryLinks::Placement, double>> totals;
    for (const ActivityDay* day : kept)
        for (const QuorvelKit::AttentionSegment& segment : day->attention) {
            if (!segment.repository.isRepository) continue;
            // Clips the segment to the window: at 12:00 with 600 s, work from 11:45 to 11:52
            // counts 120 s. A segment that ended before 11:50 comes out negative and is skipped.
            const QuorvelAPI::Instant start = std::max(segment.range.start, interval.start);
            const QuorvelAPI::Instant end = std::min(segment.range.end, interval.end);
            const double overlap = end.secondsSince(start);
            if (!(overlap > 0)) continue;
            const auto placement = matcher.place(segment.repository, segment.branches);
            if (!placement) continue;
            const auto found = std::find_if(totals.begin(), totals.end(),
                                            [&](const auto& total) { return total.first == *placement; });
            if (found != totals.end())
                found->second += overlap;
            else
                totals.emplace_back(*placement, overlap);
        }
    // Totals are merged by whole placement but ties compare the project id alone, so equal ones of
    // one project keep the order they were met in.
    std::stable_sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first.projectId < b.first.projectId;
    });
    std::vector<QuorvelKit::RepositoryLinks::Placement> placements;
    placements.reserve(totals.size());
    for (const auto& [placement, seconds] : totals) placements.push_back(placement);
    return placements;
}

} // namespace Quorvel
