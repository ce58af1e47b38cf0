#include "SplitLabel/SplitLabel.h"

#include "Entries/SplitPart.h"
#include "Records/ProjectResponse.h"
#include "Workspace/Catalog.h"

#include <QStringList>

namespace Quorvel::SplitLabel {

namespace {

QStringList names(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog)
{
    QStringList result;
    for (const QuorvelKit::SplitPart& part : parts) {
        const QuorvelAPI::ProjectResponse* project = catalog.project(part.projectId);
        result.append(project ? project->name : QStringLiteral("No project"));
    }
    return result;
}

} // namespace

QString text(const QuorvelAPI::ProjectResponse* project, const std::optional<std::vector<QuorvelKit::SplitPart>>& parts,
             const QuorvelKit::Catalog& catalog)
{
    if (parts) return names(*parts, catalog).join(QStringLiteral(" + "));
    return project ? project->name : QStringLiteral("No project");
}

QString projectList(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog)
{
    return names(parts, catalog).join(QStringLiteral(", "));
}

} // namespace Quorvel::SplitLabel
