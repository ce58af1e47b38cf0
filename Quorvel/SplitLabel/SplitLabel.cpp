#include "SplitLabel/SplitLabel.h"

#include "Entries/SplitPart.h"
#include "Workspace/Catalog.h"

#include <QStringList>

namespace Quorvel::SplitLabel {

QString projectList(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::Catalog& catalog)
{
    QStringList texts;
    for (const auto& part : parts) {
        const auto* project = catalog.project(part.projectId);
        QString text = project ? project->name : QStringLiteral("No project");
        if (const auto* task = catalog.task(part.taskId)) text += QStringLiteral(" · ") + task->name;
        text += u' ' + QString::number(part.percent) + u'%';
        texts.append(text);
    }
    return texts.join(QStringLiteral(", "));
}

} // namespace Quorvel::SplitLabel
