/*
 * Sums up agent activity in two ways: attention per repository, and the time that split
 * suggestions place away from an entry's own project. The first works on the segments alone, while
 * the second hands each suitable entry to the `build` function it is given and adds up the
 * returned parts.
 */
#include "Splitting/ActivityFindings.h"

#include <QHash>

#include <algorithm>

namespace QuorvelKit::ActivityFindings {

std::vector<Repository> repositories(const std::vector<ActivityDay>& days)
{
    std::vector<Repository> groups;
    // Holds positions in `groups`, not pointers, because push_back may move the elements.
    QHash<QString, size_t> byIdentity;
    for (const ActivityDay& day : days) {
        for (const AttentionSegment& segment : day.attention) {
            if (!segment.repository.isRepository) continue;
            const QString identity = segment.repository.identity.value_or(segment.repository.key);
            auto found = byIdentity.constFind(identity);
            if (found == byIdentity.constEnd()) {
                found = byIdentity.insert(identity, groups.size());
                // Starts at 0 because the line after this block adds the segment's duration for
                // new and known groups alike.
                groups.push_back(Repository{segment.repository, 0});
            }
            groups[*found].attention += segment.range.duration();
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Repository& a, const Repository& b) {
        if (a.attention != b.attention) return a.attention > b.attention;
        return a.repository.name < b.repository.name;
    });
    return groups;
}

Elsewhere elsewhere(const std::vector<QuorvelAPI::TimeEntryResponse>& entries, const std::vector<ActivityDay>& days,
                    const SplitSuggestion::Placement& placement, const SplitSuggestion::Build& build)
{
    Elsewhere result;
    for (const QuorvelAPI::TimeEntryResponse& entry : entries) {
        if (entry.shares.size() >= 2 || !entry.stop || !entry.projectId) continue;
        const std::optional<SplitSuggestion> suggestion =
            build(entry.start, *entry.stop, days, entry.projectId, placement);
        if (!suggestion) continue;
        // Counted even when the suggestion leaves all the time on the entry's own project.
        ++result.entries;
        for (const SplitSuggestion::Part& part : suggestion->parts) {
            // With parts of 600 s on the entry's project, 300 s on another and 120 s on an
            // unplaced repository, 300 goes to `otherProjects`, 120 to `unlinked`, and the 600 is
            // left out.
            const double seconds = part.attention + part.unattributed;
            if (part.target.repositoryValue()) {
                result.unlinked += seconds;
            } else if (const QString* project = part.target.projectID(); project && *project != *entry.projectId) {
                result.otherProjects += seconds;
            }
        }
    }
    return result;
}

} // namespace QuorvelKit::ActivityFindings
