/*
 * Decides whether an earlier start's project is new to the entry, by comparing it with the project
 * of each of the entry's parts.
 */
#include "Services/SplitAdvisor/SplitOffers.h"

#include "Entries/SplitPart.h"

namespace Quorvel {

std::optional<QString> EarlierStart::otherProjectId() const
{
    if (!projectId) return std::nullopt;
    if (!entry.projectId && !QuorvelKit::isSplit(entry)) return std::nullopt;
    for (const QuorvelKit::SplitPart& part : QuorvelKit::splitParts(entry))
        if (part.projectId == projectId) return std::nullopt;
    return projectId;
}

} // namespace Quorvel
