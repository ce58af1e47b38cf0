/*
 * Builds plain label texts for an entry's project or its split parts. Both public functions
 * resolve a part's project through projectName(), so an unknown project reads the same in either.
 */
#include "SplitLabel/SplitLabel.h"

#include "Entries/SplitPart.h"
#include "Records/ProjectResponse.h"
#include "Workspace/Catalog.h"

#include <QStringList>

namespace Quorvel::SplitLabel {

namespace {

QString projectName(const QuorvelKit::SplitPart& part, const QuorvelKit::Catalog& catalog)
{
    const QuorvelAPI::ProjectResponse* project = catalog.project(part.projectId);
    return project ? project->name : QStringLiteral("No project");
}

} // namespace

QString text(const QuorvelAPI::ProjectResponse* project, const std::optional<std::vector<QuorvelKit::SplitPart>>& parts,
             const QuorvelKit::Catalog& catalog)
{
    // Absent parts and an empty list differ: only absent parts fall back to the project, while an
    // empty list gives an empty text.
    if (!parts) return project ? project->name : QStringLiteral("No project");
    QStringList names;
    for (const QuorvelKit::SplitPart& part : *parts) names.append(projectName(part, catalog));
    return names.join(QStringLiteral(" + "));
}

QString projectList(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog)
{
    QStringList texts;
    for (const QuorvelKit::SplitPart& part : parts) {
        QString text = projectName(part, catalog);
        // A task the catalog does not know is left out, and the percent still follows. Two parts
        // could read "Site · Design 60%, No project 40%".
        if (const auto* task = catalog.task(part.taskId)) text += QStringLiteral(" · ") + task->name;
        text += u' ' + QString::number(part.percent) + u'%';
        texts.append(text);
    }
    return texts.join(QStringLiteral(", "));
}

} // namespace Quorvel::SplitLabel
