/*
 * Backs the task sheet of a single project: it turns the catalog's project record into sorted rows
 * and sends task changes to the server. A change makes a round trip: a method checks rights and
 * copies the task and context, a coroutine saves through the client and refreshes the catalog, and
 * the catalog's projectsChanged signal rebuilds the rows. No edit writes to the rows directly, so
 * they keep showing the loaded state while a call runs. Additions, done changes and confirmed
 * deletes go through m_actions, whose busy state also feeds canAdd; a rename runs from the name
 * sheet instead.
 */
#include "Catalog/ProjectsView/ProjectTasksModel.h"

#include "Connection/QuorvelClient.h"
#include "Kit/NameSheet/NameSheetModel.h"
#include "Records/ProjectResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Support/Assign.h"
#include "Support/Trimming.h"
#include "Support/UnicodeText.h"
#include "Time/Durations.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace Quorvel {

using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TaskResponse;

namespace {

// Every call goes with the workspace and project ids taken when it starts;
// what follows works on the context alone.

QCoro::Task<void> renameTaskIn(CatalogScreenContext context, QString projectId, TaskResponse task, QString name)
{
    // The workspace id comes from the tracker, so nothing can be saved without one. Unlike the two
    // coroutines below, this one has no catch: a failed save is thrown on to whoever awaits the
    // rename, and the refresh is skipped.
    if (!context.tracker) co_return;
    auto call = context.client->saveTask(name, task.estimateSeconds, task.isDone, task.id, projectId,
                                         context.tracker->workspace().id);
    co_await std::move(call);
    if (context.tracker) co_await context.tracker->refreshCatalog(false);
}

// Parameters are taken by value so that the coroutine frame owns them; the caller's objects may be
// destroyed while the server call is suspended.
QCoro::Task<void> setTaskDoneIn(CatalogScreenContext context, QString projectId, TaskResponse task, bool done)
{
    if (!context.tracker) co_return;
    try {
        auto call = context.client->saveTask(task.name, task.estimateSeconds, done, task.id, projectId,
                                             context.tracker->workspace().id);
        co_await std::move(call);
    } catch (...) {
        CatalogScreenModel::failureNotice(context, std::current_exception(), QStringLiteral("Couldn't change the task."));
        co_return;
    }
    // Tested a second time because the tracker may have gone while the save was awaited.
    if (context.tracker) co_await context.tracker->refreshCatalog(false);
}

QCoro::Task<void> deleteTaskIn(CatalogScreenContext context, QString projectId, TaskResponse task)
{
    if (!context.tracker) co_return;
    try {
        auto call = context.client->deleteTask(task.id, projectId, context.tracker->workspace().id);
        co_await std::move(call);
    } catch (...) {
        CatalogScreenModel::failureNotice(context, std::current_exception(), QStringLiteral("Couldn't delete the task."));
        co_return;
    }
    // The notice comes after the refresh, so the reload has finished by the time the user reads
    // that the task is gone. If the refresh throws, no success notice is shown.
    if (context.tracker) co_await context.tracker->refreshCatalog(true);
    CatalogScreenModel::showNotice(context, QStringLiteral("Task ") + quoted(task.name) + QStringLiteral(" deleted"),
                                   Notice::Kind::success);
}

} // namespace

// The strings are the role names by which QML delegates read each field, so renaming one here
// means changing the delegates too.
TaskRowList::TaskRowList(QObject* parent)
    : IdListModel({role<&TaskRow::id>("taskId"), role<&TaskRow::name>("name"), role<&TaskRow::isDone>("isDone"),
                   role<&TaskRow::hasEstimate>("hasEstimate"), role<&TaskRow::estimateSeconds>("estimateSeconds"),
                   role<&TaskRow::trackedSeconds>("trackedSeconds"), role<&TaskRow::trackedText>("trackedText"),
                   role<&TaskRow::checkHelp>("checkHelp")},
                  parent)
{
}

ProjectTasksModel::ProjectTasksModel(AppModel* app, QuorvelKit::Tracker* tracker, QString projectId, QObject* parent)
    : QObject(parent), m_context(CatalogScreenContext::fromApp(app, tracker)), m_projectId(std::move(projectId))
{
    // canAdd depends on busy, so its signal has to follow every busy change or the add button
    // would keep a stale state.
    connect(m_actions, &ActionRunner::busyChanged, this, [this] {
        emit busyChanged();
        emit canAddChanged();
    });
    if (m_context.tracker)
        connect(&m_context.tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this,
                &ProjectTasksModel::updateRows);
    // The signal reports later changes only; this call fills the rows from what the catalog
    // already holds.
    updateRows();
}

ProjectTasksModel::~ProjectTasksModel()
{
    // The sheet is a child of this object, and QObject would delete it only after the members here
    // are destroyed. Deleting it now keeps them alive meanwhile, and a deleted child leaves its
    // parent's list, so it is not freed twice.
    if (m_nameSheet) delete m_nameSheet.data();
}

namespace {
// Looks the project up afresh on each call and gives null when there is no tracker or no such
// project. The pointer leads into the catalog's data, so don't keep it across a co_await or a
// refresh; copy what is needed.
const ProjectResponse* projectIn(const CatalogScreenContext& context, const QString& id)
{
    return context.tracker ? context.tracker->catalog().project(id) : nullptr;
}
} // namespace

bool ProjectTasksModel::hasProject() const { return projectIn(m_context, m_projectId) != nullptr; }

QString ProjectTasksModel::projectName() const
{
    const ProjectResponse* p = projectIn(m_context, m_projectId);
    return p ? p->name : QString();
}

QString ProjectTasksModel::projectColor() const
{
    const ProjectResponse* p = projectIn(m_context, m_projectId);
    return p ? p->color : QString();
}

QString ProjectTasksModel::trackedText() const
{
    const ProjectResponse* p = projectIn(m_context, m_projectId);
    return p ? QuorvelKit::Durations::short_(double(p->trackedSeconds)) + QStringLiteral(" tracked") : QString();
}

bool ProjectTasksModel::canManage() const
{
    const ProjectResponse* p = projectIn(m_context, m_projectId);
    return p && p->canManage;
}

bool ProjectTasksModel::hasTasks() const
{
    const ProjectResponse* p = projectIn(m_context, m_projectId);
    return p && !p->tasks.empty();
}

std::vector<TaskResponse> ProjectTasksModel::taskOrder(std::vector<TaskResponse> tasks)
{
    // Open tasks come first, then names decide: open "B", done "A" and open "A" become open "A",
    // open "B", done "A". The stable sort leaves tasks with equal state and name in catalog order.
    std::stable_sort(tasks.begin(), tasks.end(), [](const TaskResponse& a, const TaskResponse& b) {
        if (a.isDone != b.isDone) return !a.isDone;
        return QuorvelKit::UnicodeText::compare(a.name, b.name) < 0;
    });
    return tasks;
}

void ProjectTasksModel::updateRows()
{
    std::vector<TaskRow> rows;
    // A project that has vanished from the catalog leaves the list empty. hasEstimate is kept
    // beside estimateSeconds because a missing estimate is stored as 0 and could not otherwise be
    // told from an estimate of 0.
    if (const ProjectResponse* p = projectIn(m_context, m_projectId)) {
        for (const TaskResponse& t : taskOrder(p->tasks))
            rows.push_back({t.id, t.name, t.isDone, t.estimateSeconds.has_value(), t.estimateSeconds.value_or(0),
                            t.trackedSeconds, QuorvelKit::Durations::short_(double(t.trackedSeconds)),
                            t.isDone ? QStringLiteral("Done") : QStringLiteral("Mark done")});
    }
    m_rows.setRows(std::move(rows));
    // Sent on every update without comparing, since the project getters read the catalog live and
    // keep no old value. canAdd follows because the right to manage may have changed.
    emit projectChanged();
    emit canAddChanged();
}

void ProjectTasksModel::setNewTask(const QString& text)
{
    if (QuorvelKit::assign(this, m_newTask, text, &ProjectTasksModel::newTaskChanged)) emit canAddChanged();
}

bool ProjectTasksModel::canAdd() const
{
    // Blanks alone do not count as a name: a field holding three spaces trims to an empty string
    // and gives false.
    return canManage() && !busy() && !QuorvelKit::trimmingWhitespace(m_newTask).isEmpty();
}

std::optional<TaskResponse> ProjectTasksModel::task(const QString& taskId) const
{
    // Returns a copy, which stays valid when a reload replaces the catalog's records.
    if (const ProjectResponse* p = projectIn(m_context, m_projectId))
        for (const TaskResponse& t : p->tasks)
            if (t.id == taskId) return t;
    return std::nullopt;
}

QString ProjectTasksModel::deleteTitle() const
{
    return QStringLiteral("Delete ") + quoted(m_deleting ? m_deleting->name : QString()) + QStringLiteral("?");
}

QString ProjectTasksModel::deleteMessage() const
{
    // Less than one tracked second gives no message, so the dialog does not speak of time that
    // isn't there.
    if (!m_deleting || m_deleting->trackedSeconds < 1) return QString();
    return QStringLiteral("The ") + QuorvelKit::Durations::short_(double(m_deleting->trackedSeconds))
        + QStringLiteral(" tracked on it stay on the project, without a task.");
}

std::vector<MenuItem> ProjectTasksModel::menu(const QString& taskId) const
{
    if (!canManage()) return {};
    const std::optional<TaskResponse> t = task(taskId);
    if (!t) return {};
    // The second string of each item is the action that perform() compares against; the two lists
    // must stay in step.
    return {MenuItem::item(QStringLiteral("Rename…"), QStringLiteral("rename")),
            t->isDone ? MenuItem::item(QStringLiteral("Mark Not Done"), QStringLiteral("markNotDone"))
                      : MenuItem::item(QStringLiteral("Mark Done"), QStringLiteral("markDone")),
            MenuItem::divider(), MenuItem::item(QStringLiteral("Delete…"), QStringLiteral("delete"), true)};
}

void ProjectTasksModel::perform(const QString& taskId, const QString& action)
{
    // Rights and task are checked again because the catalog may have changed since the menu was
    // built.
    if (!canManage()) return;
    const std::optional<TaskResponse> t = task(taskId);
    if (!t) return;
    if (action == QLatin1String("rename")) {
        if (m_nameSheet) closeNameSheet();
        const CatalogScreenContext context = m_context;
        const QString projectId = m_projectId;
        const TaskResponse chosen = *t;
        // The callback holds copies instead of this model, so a rename under way does not depend
        // on the model staying alive.
        auto* sheet = new NameSheetModel(QStringLiteral("Rename task"), QString(), t->name, QStringLiteral("Save"),
                                         [context, projectId, chosen](QString name) {
                                             return renameTaskIn(context, projectId, chosen, name);
                                         },
                                         this);
        m_nameSheet = sheet;
        connect(sheet, &NameSheetModel::dismissed, this, &ProjectTasksModel::closeNameSheet);
        emit nameSheetChanged();
    } else if (action == QLatin1String("markDone") || action == QLatin1String("markNotDone")) {
        // Both actions send the opposite of the catalog's present state: a task with isDone true
        // is saved with false.
        m_actions->run([c = m_context, projectId = m_projectId, task = *t] {
            return setTaskDoneIn(c, projectId, task, !task.isDone);
        }, m_context.notices, QStringLiteral("Couldn't change the task."));
    } else if (action == QLatin1String("delete")) {
        // Only marks the task as pending; the server is called from confirmDelete().
        m_deleting = *t;
        emit deletingChanged();
    }
}

void ProjectTasksModel::setDone(const QString& taskId, bool done)
{
    if (!canManage()) return;
    if (const std::optional<TaskResponse> t = task(taskId))
        m_actions->run([c = m_context, projectId = m_projectId, task = *t, done] {
            return setTaskDoneIn(c, projectId, task, done);
        }, m_context.notices, QStringLiteral("Couldn't change the task."));
}

void ProjectTasksModel::addTask()
{
    // The Return key also leads here, so the conditions of canAdd are checked again; busy() keeps
    // a second press from adding the task twice.
    if (busy() || !canManage() || !m_context.tracker) return;
    const QString name = QuorvelKit::trimmingWhitespace(m_newTask);
    if (name.isEmpty()) return;
    // The model is held through a QPointer because it may be destroyed during the call, while the
    // context and ids are copies.
    m_actions->run([self = QPointer<ProjectTasksModel>(this), context = m_context, projectId = m_projectId,
                    name]() -> QCoro::Task<void> {
        bool added = false;
        try {
            // No task id is passed, where the other saves give one: this is a new task, without an
            // estimate and not done.
            auto call = context.client->saveTask(name, std::nullopt, false, std::nullopt, projectId,
                                                 context.tracker->workspace().id);
            co_await std::move(call);
            added = true;
        } catch (...) {
            CatalogScreenModel::failureNotice(context, std::current_exception(), QStringLiteral("Couldn't add the task."));
        }
        if (added) {
            // The field is cleared only after a successful save, so a name that failed to save
            // stays there for another try.
            if (self) self->setNewTask(QString());
            if (context.tracker) co_await context.tracker->refreshCatalog(false);
        }
    }, m_context.notices, QStringLiteral("Couldn't add the task."));
}

void ProjectTasksModel::closeNameSheet()
{
    if (!m_nameSheet) return;
    NameSheetModel* sheet = m_nameSheet;
    // Cleared before the signal so that listeners already read null. Deletion is deferred because
    // this slot can run from the sheet's own dismissed signal, and the sender must outlive its
    // emission.
    m_nameSheet = nullptr;
    emit nameSheetChanged();
    sheet->deleteLater();
}

void ProjectTasksModel::confirmDelete()
{
    // Taking the task out first closes the dialog at once and makes a second confirmation find
    // nothing to delete.
    const std::optional<TaskResponse> t = std::exchange(m_deleting, std::nullopt);
    emit deletingChanged();
    if (t)
        m_actions->run([c = m_context, projectId = m_projectId, task = *t] { return deleteTaskIn(c, projectId, task); },
                       m_context.notices, QStringLiteral("Couldn't delete the task."));
}

void ProjectTasksModel::cancelDelete()
{
    if (!m_deleting) return;
    m_deleting.reset();
    emit deletingChanged();
}

// Runs the same coroutine without m_actions, so busy does not change and the caller awaits the
// result.
QCoro::Task<void> ProjectTasksModel::renameTask(TaskResponse task, QString name)
{
    return renameTaskIn(m_context, m_projectId, std::move(task), std::move(name));
}

QCoro::Task<void> ProjectTasksModel::deleteTask(TaskResponse task)
{
    return deleteTaskIn(m_context, m_projectId, std::move(task));
}

} // namespace Quorvel

#include "moc_ProjectTasksModel.cpp"
