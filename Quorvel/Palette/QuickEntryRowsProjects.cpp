// The workspace's active projects and their open tasks as rows that start a
// timer on them, for ranking against typed text.
#include "Palette/QuickEntryRows.h"

#include "Entries/EntryDetails.h"
#include "Palette/QuickEntry.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TaskResponse.h"
#include "Workspace/Tracker.h"

#include <QPointer>

#include <QCoroTask>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TaskResponse;
using QuorvelKit::EntryDetails;

// Lists projects and tasks as rows whose actions start a timer. projectRows walks the catalog and
// joins what projectAndTaskRows makes of each project that is not archived. Every action holds
// copies of the row builder and the records, so it can run after the listing is gone;
// startOnProject and startOnTask then fill the details and hand them to the palette. The usage
// weight is looked up by row id, so an id has to stay the same from one listing to the next.
double QuickEntryRows::usageWeight(const QuickRow& row) const { return quick->usage().weight(row.id, now); }

std::vector<QuickRow> QuickEntryRows::projectRows() const
{
    std::vector<QuickRow> rows;
    for (const ProjectResponse& project : tracker->catalog().projects()) {
        if (project.archivedAt) continue;
        // The returned vector lives until the loop ends, so its rows can be moved out instead of
        // copied.
        for (QuickRow& row : projectAndTaskRows(project)) rows.push_back(std::move(row));
    }
    return rows;
}

// The project's row comes first, then its open tasks in the project's own order. Archived projects
// are not filtered here; projectRows does that.
std::vector<QuickRow> QuickEntryRows::projectAndTaskRows(const ProjectResponse& project) const
{
    const auto* client = tracker->catalog().client(project.clientId);
    const QString clientWord = client ? client->name : QString();
    // The actions call the start methods on this copy, not on the object that built the rows.
    const QuickEntryRows context = *this;

    std::vector<QuickRow> rows;
    QuickRow projectRow;
    projectRow.id = QStringLiteral("project:") + project.id;
    projectRow.title = project.name;
    if (client) projectRow.detail = client->name;
    projectRow.color = project.color;
    projectRow.keywords = QStringList{clientWord};
    // Only the wording depends on a running timer, judged at listing time; the action is the same.
    projectRow.primary = QuickAction{tracker->running() ? QStringLiteral("Start timer on it")
                                                        : QStringLiteral("Start timer"),
                                     false, [context, project] { return context.startOnProject(project); }};
    rows.push_back(std::move(projectRow));

    for (const TaskResponse& task : project.tasks) {
        if (task.isDone) continue;
        QuickRow taskRow;
        taskRow.id = QStringLiteral("task:") + task.id;
        taskRow.title = task.name;
        taskRow.detail = project.name;
        taskRow.color = project.color;
        // Typing the project's or the client's name therefore finds its tasks too.
        taskRow.keywords = QStringList{project.name, clientWord};
        // A handicap that rankedSection passes on to the ranking, as the projects section is
        // ranked with row boosts on.
        taskRow.boost = -3;
        taskRow.primary = QuickAction{QStringLiteral("Start timer"), false,
                                      [context, project, task] { return context.startOnTask(project, task); }};
        rows.push_back(std::move(taskRow));
    }
    return rows;
}

// The record is taken by value, because the coroutine may be suspended longer than the caller's
// object lives.
QCoro::Task<void> QuickEntryRows::startOnProject(ProjectResponse project) const
{
    EntryDetails details;
    details.projectId = project.id;
    // The project's billable default, as the timer shows it at once.
    details.isBillable = project.isBillable;
    QPointer<QuickEntry> palette(quick);
    if (!palette) co_return;
    QString summary = QStringLiteral("Timer started on ") + project.name;
    // The moment the action runs, not the now of the listing, so a palette left open does not
    // backdate the timer.
    const Instant start = palette->now();
    co_await palette->startTimer(std::move(details), start, std::move(summary));
}

// Works like startOnProject with the task added. The billable default still comes from the
// project, and the summary names the task alone.
QCoro::Task<void> QuickEntryRows::startOnTask(ProjectResponse project, TaskResponse task) const
{
    EntryDetails details;
    details.projectId = project.id;
    details.taskId = task.id;
    details.isBillable = project.isBillable;
    QPointer<QuickEntry> palette(quick);
    if (!palette) co_return;
    QString summary = QStringLiteral("Timer started on ") + task.name;
    const Instant start = palette->now();
    co_await palette->startTimer(std::move(details), start, std::move(summary));
}

} // namespace Quorvel
