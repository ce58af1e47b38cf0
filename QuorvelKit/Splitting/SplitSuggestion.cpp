/*
 * Answers questions about a finished suggestion from its own fields, without changing it. Hashing
 * lets targets and lookups serve as keys, which the prompt counts rely on. Conversion to entry
 * parts and comparison with an existing split give up at the first part that is an unlinked
 * repository, because both work by project.
 */
#include "Splitting/SplitSuggestion.h"

#include "Records/TimeEntryResponse.h"

#include <cstdlib>

namespace QuorvelKit {

size_t qHash(const SplitSuggestion::Target& target, size_t seed)
{
    seed = ::qHash(static_cast<uint>(target.value.index()), seed);
    if (const QString* project = target.projectID()) return ::qHash(*project, seed);
    return qHash(*target.repositoryValue(), seed); // key, name, origin, isRepository, identity
}

size_t qHash(const SplitSuggestion::Lookup& lookup, size_t seed)
{
    return qHash(lookup.branches, qHash(lookup.repository, seed));
}

QHash<SplitSuggestion::Target, qint64> SplitSuggestion::promptCounts() const
{
    QHash<Target, qint64> counts;
    for (const Prompt& prompt : prompts) ++counts[prompt.target];
    return counts;
}

bool SplitSuggestion::isWeak() const
{
    // Written as a negation so that a coverage that is not a number counts as weak too.
    if (!(coverage >= strongCoverage)) return true;
    const QHash<Target, qint64> counts = promptCounts();
    for (const Part& part : parts) {
        if (counts.value(part.target, 0) < strongPrompts) return true;
        // Open time helps here: 200 s of attention plus 400 s unattributed reach 600 and pass.
        if (part.attention + part.unattributed < strongSeconds) return true;
    }
    return false;
}

std::vector<ActivityRepository> SplitSuggestion::unlinkedRepositories() const
{
    std::vector<ActivityRepository> result;
    for (const Part& part : parts) {
        if (const ActivityRepository* repository = part.target.repositoryValue()) result.push_back(*repository);
    }
    return result;
}

std::optional<std::vector<SplitPart>>
SplitSuggestion::shareParts(const std::function<bool(const QString&)>& isBillable) const
{
    std::vector<SplitPart> result;
    result.reserve(parts.size());
    for (const Part& part : parts) {
        const QString* project = part.target.projectID();
        if (!project) return std::nullopt;
        // Without a callback the parts are not billable.
        result.push_back(SplitPart{.projectId = *project,
                                   .taskId = part.taskId,
                                   .isBillable = isBillable ? isBillable(*project) : false,
                                   .percent = part.percent,
                                   .description = std::nullopt});
    }
    return result;
}

bool SplitSuggestion::matchesEntry(const QuorvelAPI::TimeEntryResponse& entry, qint64 within) const
{
    QHash<QString, qint64> percents;
    // Shares of one project add up, so 30 and 20 compare as 50.
    for (const SplitPart& part : splitParts(entry)) percents[part.projectId.value_or(QString())] += part.percent;
    // With distinct targets, equal counts and a hit for each part rule out extra projects in the
    // entry.
    if (percents.size() != static_cast<qsizetype>(parts.size())) return false;
    for (const Part& part : parts) {
        const QString* project = part.target.projectID();
        if (!project) return false;
        const auto found = percents.constFind(*project);
        if (found == percents.constEnd()) return false;
        // The limit is inclusive: with `within` at 5, 45 matches 50 and 44 does not.
        if (std::llabs(*found - part.percent) > within) return false;
    }
    return true;
}

} // namespace QuorvelKit
