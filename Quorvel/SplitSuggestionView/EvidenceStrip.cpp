/*
 * Chooses the colour of a suggestion's target, trying its repository first, then its project in
 * the catalog, then the caller's fallback.
 */
#include "SplitSuggestionView/EvidenceStrip.h"

#include "ActivityLane/ActivityPalette.h"
#include "Kit/Brand.h"
#include "Records/ProjectResponse.h"
#include "Workspace/Catalog.h"

namespace Quorvel::EvidenceStrip {

QColor targetColor(const QuorvelKit::SplitSuggestion::Target& target, const QuorvelKit::Catalog& catalog,
                   const QColor& secondary)
{
    if (const QuorvelKit::ActivityRepository* repository = target.repositoryValue()) return repositoryColor(*repository);
    // Reached only without a repository; the target must then hold a project id, because it is
    // dereferenced here.
    const QuorvelAPI::ProjectResponse* project = catalog.project(*target.projectID());
    return project ? colorFromHex(project->color) : secondary;
}

} // namespace Quorvel::EvidenceStrip
