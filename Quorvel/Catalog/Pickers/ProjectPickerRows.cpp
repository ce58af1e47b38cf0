#include "Catalog/Pickers/ProjectPickerRows.h"

#include "Entries/EntryDetails.h"
#include "Support/Overloaded.h"
#include "Support/Trimming.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

namespace Quorvel::ProjectPicker {

using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TaskResponse;

QString Row::id() const
{
    return std::visit(QuorvelKit::Overloaded{
                          [](const AgentsNow& r) {
                              return QStringLiteral("agents:") + r.project.id + QLatin1Char(':')
                                     + (r.task ? r.task->id : QString());
                          },
                          [](const Header& r) { return QStringLiteral("client:") + (r.client ? r.client->id : QString()); },
                          [](const Project& r) { return r.project.id; },
                          [](const Task& r) { return r.task.id; },
                          [](const Create&) { return QStringLiteral("create"); },
                          [](const NoProject&) { return QStringLiteral("none"); },
                          [](const Ignore&) { return QStringLiteral("ignore"); },
                          [](const AgentsHeader&) { return QStringLiteral("agents"); },
                          [](const AgentsEnd&) { return QStringLiteral("agents-end"); },
                          [](const Split&) { return QStringLiteral("split"); },
                      },
                      value);
}

bool Row::isSelectable() const { return !is<Header>() && !is<AgentsHeader>() && !is<AgentsEnd>(); }

QString query(const QString& search) { return QuorvelKit::trimmingWhitespace(search); }

bool matches(std::initializer_list<QString> texts, const QString& query, const QLocale& locale)
{
    if (query.isEmpty()) return true;
    for (const QString& text : texts)
        if (!text.isEmpty() && QuorvelKit::Tracker::containsIgnoringCase(text, query, locale)) return true;
    return false;
}

bool canCreate(const std::optional<QuorvelAPI::WorkspaceSettingsResponse>& settings, QuorvelAPI::WorkspaceRole role)
{
    if (!settings) return false;
    return role == QuorvelAPI::WorkspaceRole::admin || !settings->onlyAdminsCreateProjects;
}

namespace {

bool refused(const Taken& taken, const std::optional<QString>& projectId, const std::optional<QString>& taskId)
{
    return taken && taken(projectId, taskId);
}

} // namespace

std::optional<Row> agentsNowRow(const QuorvelKit::Catalog& catalog, const QuorvelKit::RepositoryLinks::Placement& item,
                                const Taken& taken)
{
    const ProjectResponse* project = catalog.project(item.projectId);
    if (!project || QuorvelKit::isArchived(*project)) return std::nullopt;
    std::optional<TaskResponse> task;
    if (const TaskResponse* found = catalog.task(item.taskId); found && found->projectId == project->id && !found->isDone)
        task = *found;
    if (refused(taken, project->id, task ? std::optional(task->id) : std::nullopt)) return std::nullopt;
    return Row{AgentsNow{*project, std::move(task)}};
}

std::vector<Row> rows(const Inputs& in)
{
    std::vector<Row> list;
    if (!in.catalog) return list;
    const QuorvelKit::Catalog& catalog = *in.catalog;
    const QString q = query(in.search);

    if (q.isEmpty()) {
        std::vector<Row> agents;
        for (const auto& item : in.agents)
            if (auto row = agentsNowRow(catalog, item, in.taken)) agents.push_back(std::move(*row));
        if (!agents.empty()) {
            list.push_back(Row{AgentsHeader{}});
            for (auto& row : agents) list.push_back(std::move(row));
            list.push_back(Row{AgentsEnd{}});
        }
    }

    if (matches({QStringLiteral("No project")}, q, in.locale) && !refused(in.taken, std::nullopt, std::nullopt))
        list.push_back(Row{NoProject{}});
    if (in.offersIgnore && matches({QStringLiteral("Ignore repository")}, q, in.locale)) list.push_back(Row{Ignore{}});

    for (const QuorvelKit::ProjectGroup& group : catalog.projectGroups(in.projectId)) {
        const QString clientName = group.client ? group.client->name : QString();
        std::vector<Row> groupRows;
        for (const ProjectResponse& p : group.projects) {
            std::vector<Row> tasks;
            for (const TaskResponse& t : p.tasks) {
                if (t.isDone && t.id != in.taskId) continue;
                if (!matches({t.name, p.name, clientName}, q, in.locale)) continue;
                if (refused(in.taken, p.id, t.id)) continue;
                tasks.push_back(Row{Task{t, p}});
            }
            const bool offered = !refused(in.taken, p.id, std::nullopt)
                                 && (matches({p.name, clientName}, q, in.locale) || !tasks.empty());
            if (offered) groupRows.push_back(Row{Project{p}});
            for (auto& row : tasks) groupRows.push_back(std::move(row));
        }
        if (groupRows.empty()) continue;
        list.push_back(Row{Header{group.client}});
        for (auto& row : groupRows) list.push_back(std::move(row));
    }

    if (q.isEmpty() && in.offersSplit) list.push_back(Row{Split{}});
    if (in.canCreate) list.push_back(Row{Create{q}});
    return list;
}

QStringList selectableIds(const std::vector<Row>& rows)
{
    QStringList ids;
    for (const Row& row : rows)
        if (row.isSelectable()) ids.append(row.id());
    return ids;
}

} // namespace Quorvel::ProjectPicker
