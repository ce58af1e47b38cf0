/*
 * Drives the projects screen: it filters and sorts the catalog's projects into rows, offers the
 * client choices, and opens the editor and the tasks sheet. Each change of tracker, catalog or
 * filter ends in updateRows(), which rebuilds the list through visibleProjects(). Archiving and
 * deleting run as coroutines that call the server and then refresh the catalog, whose signals
 * bring the new rows back. At most one editor and one tasks sheet are held at a time; both are
 * children of this model and are replaced, not reused. contextDidChange() must run when the
 * tracker changes, as it moves the signal connections to the new one.
 */
#include "Catalog/ProjectsView/ProjectsViewModel.h"

#include "Catalog/ProjectsView/ProjectEditorModel.h"
#include "Catalog/ProjectsView/ProjectTasksModel.h"
#include "Connection/QuorvelClient.h"
#include "Entries/EntryDetails.h"
#include "Records/ClientResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Support/Trimming.h"
#include "Time/Durations.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <QCollator>
#include <QDesktopServices>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace Quorvel {

using QuorvelAPI::ClientResponse;
using QuorvelAPI::ProjectResponse;

namespace {

// Serves both directions: archived true archives the project and false restores it. The context
// and id are copies owned by the coroutine, so the screen may go away during the call.
QCoro::Task<void> archiveProjectIn(CatalogScreenContext context, QString projectId, bool archived)
{
    if (!context.tracker) co_return;
    try {
        auto call = context.client->setProjectArchived(projectId, archived, context.tracker->workspace().id);
        co_await std::move(call);
    } catch (...) {
        CatalogScreenModel::failureNotice(context, std::current_exception(), QStringLiteral("Couldn't change the project."));
        // The failure has been reported by now, so leaving here skips a refresh that would have
        // nothing new to fetch.
        co_return;
    }
    if (context.tracker) co_await context.tracker->refreshCatalog(false);
}

QCoro::Task<void> deleteProjectIn(CatalogScreenContext context, QString projectId)
{
    if (!context.tracker) co_return;
    try {
        auto call = context.client->deleteProject(projectId, context.tracker->workspace().id);
        co_await std::move(call);
    } catch (...) {
        CatalogScreenModel::failureNotice(context, std::current_exception(), QStringLiteral("Couldn't delete the project."));
        co_return;
    }
    // Unlike the task delete, this shows no success notice; the row disappearing after the refresh
    // is the sign that it worked.
    if (context.tracker) co_await context.tracker->refreshCatalog(true);
}

// Matches anywhere in the text and ignores case, so "web" finds "New Website".
bool containsText(const QString& text, const QString& query) { return text.contains(query, Qt::CaseInsensitive); }

} // namespace

// Two roles differ from their field names: id is read as "projectId" and color as "projectColor".
ProjectRowList::ProjectRowList(QObject* parent)
    : IdListModel({role<&ProjectRow::id>("projectId"), role<&ProjectRow::name>("name"),
                   role<&ProjectRow::color>("projectColor"), role<&ProjectRow::isPrivate>("isPrivate"),
                   role<&ProjectRow::isBillable>("isBillable"), role<&ProjectRow::isArchived>("isArchived"),
                   role<&ProjectRow::clientText>("clientText"), role<&ProjectRow::hasClient>("hasClient"),
                   role<&ProjectRow::tasksText>("tasksText"), role<&ProjectRow::trackedText>("trackedText"),
                   role<&ProjectRow::trackedSeconds>("trackedSeconds"), role<&ProjectRow::hasEstimate>("hasEstimate"),
                   role<&ProjectRow::estimateSeconds>("estimateSeconds")},
                  parent)
{
}

ProjectsViewModel::ProjectsViewModel(QObject* parent) : CatalogScreenModel(parent) {}


ProjectsViewModel::~ProjectsViewModel()
{
    // Deleted here, while this model's members still exist, rather than later by QObject's cleanup
    // of children.
    if (m_editor) delete m_editor.data();
    if (m_tasksSheet) delete m_tasksSheet.data();
}

void ProjectsViewModel::contextDidChange()
{
    // Drops the connections to the former tracker first; otherwise its catalog would go on
    // triggering updates here.
    m_connections.reset();
    if (tracker()) {
        const QuorvelKit::Catalog* catalog = &tracker()->catalog();
        m_connections.track(catalog, &QuorvelKit::Catalog::projectsChanged, this, &ProjectsViewModel::updateRows);
        // Client changes rebuild the rows as well, because rows show client names and the search
        // looks in them.
        m_connections.track(catalog, &QuorvelKit::Catalog::clientsChanged, this, [this] {
            updateRows();
            emit clientChoicesChanged();
        });
        m_connections.track(tracker(), &QuorvelKit::Tracker::settingsChanged, this,
                            &ProjectsViewModel::updateCanCreate);
    }
    // Also run without a tracker, which empties the list and withdraws the right to create, so
    // nothing of the former context stays visible.
    updateRows();
    updateCanCreate();
    emit clientChoicesChanged();
}

void ProjectsViewModel::setStatus(Status status)
{
    // An unchanged value stops here, which saves a rebuild and keeps a two-way binding from
    // echoing back and forth.
    if (m_status == status) return;
    m_status = status;
    emit filtersChanged();
    updateRows();
}

QString ProjectsViewModel::statusText() const
{
    switch (m_status) {
    case Status::active: return QStringLiteral("active");
    case Status::archived: return QStringLiteral("archived");
    case Status::all: return QStringLiteral("all");
    }
    // Reached only by a value outside the enumerators. As the switch has no default, compilers can
    // warn when a new status is added without a text.
    return {};
}

void ProjectsViewModel::setStatusText(const QString& status)
{
    // Takes the same three words that statusText() returns; other text leaves the current filter
    // as it is.
    if (status == QLatin1String("active"))
        setStatus(Status::active);
    else if (status == QLatin1String("archived"))
        setStatus(Status::archived);
    else if (status == QLatin1String("all"))
        setStatus(Status::all);
}

void ProjectsViewModel::setSearch(const QString& search)
{
    if (m_search == search) return;
    // Stored as typed, blanks included, so the field is not altered under the user's cursor;
    // trimming happens in visibleProjects().
    m_search = search;
    emit filtersChanged();
    updateRows();
}

void ProjectsViewModel::setClientFilter(const QString& filter)
{
    if (m_clientFilter == filter) return;
    // An empty string means all clients, "none" means projects without a client, and other values
    // are taken as a client id.
    m_clientFilter = filter;
    emit filtersChanged();
    updateRows();
}

QVariantList ProjectsViewModel::clientChoiceList() const
{
    auto choice = [](const QString& title, const QString& value, bool separator = false) {
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("separator"), separator}};
    };
    // The values are those setClientFilter() expects. The third entry is a separator line; its
    // value is empty like that of "All clients", so tell them apart by the separator flag.
    QVariantList list{choice(QStringLiteral("All clients"), QString()), choice(QStringLiteral("No client"),
                                                                               QStringLiteral("none")),
                      choice(QString(), QString(), true)};
    if (!tracker()) return list;
    // Sorted as a copy, leaving the catalog's own order alone.
    std::vector<ClientResponse> clients = tracker()->catalog().clients();
    const QCollator names = QuorvelKit::Catalog::nameCollator();
    std::stable_sort(clients.begin(), clients.end(),
                     [&](const ClientResponse& a, const ClientResponse& b) { return names.compare(a.name, b.name) < 0; });
    for (const ClientResponse& client : clients) list.append(choice(client.name, client.id));
    return list;
}

std::vector<ProjectResponse> ProjectsViewModel::visibleProjects() const
{
    std::vector<ProjectResponse> kept;
    if (!tracker()) return kept;
    const QuorvelKit::Catalog& catalog = tracker()->catalog();
    const QString query = QuorvelKit::trimmingWhitespace(m_search);
    for (const ProjectResponse& project : catalog.projects()) {
        const bool archived = QuorvelKit::isArchived(project);
        // With the archived filter the right side is true, so an active project (false != true) is
        // skipped; with the active filter it is false and archived ones are skipped. Status all
        // bypasses the test.
        if (m_status != Status::all && archived != (m_status == Status::archived)) continue;
        if (m_clientFilter == QLatin1String("none")) {
            if (project.clientId) continue;
        } else if (!m_clientFilter.isEmpty() && project.clientId != m_clientFilter) {
            // A project without a client lands here too, since an empty optional differs from any
            // id.
            continue;
        }
        // The client's name is tried only when the project's name does not match, so searching for
        // a client also lists its projects. A query of blanks alone filters nothing.
        if (!query.isEmpty() && !containsText(project.name, query)) {
            const ClientResponse* client = catalog.client(project.clientId);
            if (!client || !containsText(client->name, query)) continue;
        }
        kept.push_back(project);
    }
    const QCollator names = QuorvelKit::Catalog::nameCollator();
    // Projects whose names compare equal keep their catalog order, so they don't swap places
    // between updates.
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const ProjectResponse& a, const ProjectResponse& b) { return names.compare(a.name, b.name) < 0; });
    return kept;
}

void ProjectsViewModel::updateRows()
{
    std::vector<ProjectRow> rows;
    if (tracker()) {
        const QuorvelKit::Catalog& catalog = tracker()->catalog();
        for (const ProjectResponse& p : visibleProjects()) {
            const ClientResponse* client = catalog.client(p.clientId);
            // Counts unfinished tasks: three tasks with one done give "2 open". If all are done
            // the text is "0 open", while a project without tasks gets a dash.
            const auto open = std::count_if(p.tasks.begin(), p.tasks.end(), [](const auto& t) { return !t.isDone; });
            rows.push_back({p.id, QuorvelKit::ShownText::name(p.name), p.color, p.isPrivate, p.isBillable,
                            QuorvelKit::isArchived(p),
                            client ? QuorvelKit::ShownText::name(client->name) : QStringLiteral("—"), p.clientId.has_value(),
                            p.tasks.empty() ? QStringLiteral("—") : QString::number(open) + QStringLiteral(" open"),
                            QuorvelKit::Durations::short_(double(p.trackedSeconds)), p.trackedSeconds,
                            p.estimateSeconds.has_value(), p.estimateSeconds.value_or(0)});
        }
    }
    const bool catalogEmpty = !tracker() || tracker()->catalog().projects().empty();
    // Must be read before setRows(), or there would be no earlier state to compare with.
    const bool wasEmpty = isEmpty();
    m_rows.setRows(std::move(rows));
    if (wasEmpty != isEmpty() || catalogEmpty != m_catalogEmpty) {
        // Set before the signal because emptyTitle() and emptyDescription() choose their text by
        // it. The signal is held back when neither emptiness has changed.
        m_catalogEmpty = catalogEmpty;
        emit rowsChanged();
    }
}

QString ProjectsViewModel::emptyTitle() const
{
    // Tells a catalog without projects, or no tracker at all, from filters that hide all there is.
    return m_catalogEmpty ? QStringLiteral("No projects yet") : QStringLiteral("No projects match");
}

QString ProjectsViewModel::emptyDescription() const
{
    return m_catalogEmpty ? QStringLiteral("Projects group your time, and tasks within them.")
                          : QStringLiteral("Try another search or client.");
}

void ProjectsViewModel::updateCanCreate()
{
    // The answer is cached so the signal goes out only on a real change; newProject() relies on
    // the cached value.
    const bool can = tracker() && tracker()->canCreateProjects();
    if (can == m_canCreate) return;
    m_canCreate = can;
    emit canCreateChanged();
}

QString ProjectsViewModel::deleteTitle() const
{
    return QStringLiteral("Delete ") + quoted(m_deleting ? m_deleting->name : QString()) + QStringLiteral("?");
}

QString ProjectsViewModel::deleteMessage() const { return m_deleting ? deleteMessage(*m_deleting) : QString(); }

QString ProjectsViewModel::deleteMessage(const ProjectResponse& project)
{
    // Time under one second counts as none, so the sentence about tracked time is left out.
    if (project.trackedSeconds < 1) return QStringLiteral("Its tasks are deleted too.");
    return QStringLiteral("Its tasks are deleted. The ") + QuorvelKit::Durations::short_(double(project.trackedSeconds))
        + QStringLiteral(" tracked on it stay, without a project. To keep the project in reports, archive it instead.");
}

std::vector<MenuItem> ProjectsViewModel::menu(const QString& id) const
{
    // The tasks and web entries are offered to everyone; the entries between them need canManage.
    // A user without it gets three items: tasks, a divider and web.
    const ProjectResponse* project = tracker() ? tracker()->catalog().project(id) : nullptr;
    if (!project) return {};
    std::vector<MenuItem> items{MenuItem::item(QStringLiteral("Tasks…"), QStringLiteral("tasks"))};
    if (project->canManage) {
        items.push_back(MenuItem::item(QStringLiteral("Edit…"), QStringLiteral("edit")));
        items.push_back(QuorvelKit::isArchived(*project) ? MenuItem::item(QStringLiteral("Restore"), QStringLiteral("restore"))
                                                         : MenuItem::item(QStringLiteral("Archive"), QStringLiteral("archive")));
        items.push_back(MenuItem::divider());
        items.push_back(MenuItem::item(QStringLiteral("Delete…"), QStringLiteral("delete"), true));
    }
    items.push_back(MenuItem::divider());
    items.push_back(MenuItem::item(QStringLiteral("Members and Rates on the Web…"), QStringLiteral("web")));
    return items;
}

void ProjectsViewModel::perform(const QString& id, const QString& action)
{
    const ProjectResponse* found = tracker() ? tracker()->catalog().project(id) : nullptr;
    if (!found) return;
    // Copied because the steps below emit signals and start calls, during which the catalog may
    // replace the record behind the pointer.
    const ProjectResponse project = *found;
    if (action == QLatin1String("tasks")) {
        openTasks(project.id);
    } else if (action == QLatin1String("web")) {
        // webURL is a callable that may be unset, and calling it then would fail.
        if (!context().webURL) return;
        const QUrl url = context().webURL(QStringLiteral("projects/") + project.id);
        // m_opener, when set, takes the link in place of the desktop's default handler.
        if (m_opener)
            m_opener(url);
        else
            QDesktopServices::openUrl(url);
    } else if (!project.canManage) {
        // The order of the branches matters: tasks and web are handled above this check and stay
        // open to all, while edit, archive, restore and delete below it require the right to
        // manage.
        return;
    } else if (action == QLatin1String("edit")) {
        openEditor(project);
    } else if (action == QLatin1String("archive") || action == QLatin1String("restore")) {
        // The target state is worked out now from the copy: an archived project yields false and
        // is restored, whichever of the two words was passed.
        runAction([c = context(), id = project.id, archived = !QuorvelKit::isArchived(project)] {
            return archiveProjectIn(c, id, archived);
        }, QStringLiteral("Couldn't change the project."));
    } else if (action == QLatin1String("delete")) {
        m_deleting = project;
        emit deletingChanged();
    }
}

void ProjectsViewModel::primaryAction(const QString& id)
{
    // An id the catalog doesn't know closes the tasks sheet instead of opening one.
    const ProjectResponse* project = tracker() ? tracker()->catalog().project(id) : nullptr;
    if (project)
        openTasks(project->id);
    else
        closeTasksSheet();
}

ProjectEditorModel* ProjectsViewModel::editor() const { return m_editor; }

ProjectTasksModel* ProjectsViewModel::tasksSheet() const { return m_tasksSheet; }

void ProjectsViewModel::newProject()
{
    // No project is passed to the editor, which is how a new one is told from an edit.
    if (m_canCreate) openEditor(std::nullopt);
}

void ProjectsViewModel::openEditor(std::optional<ProjectResponse> project)
{
    closeEditor();
    auto* editor = new ProjectEditorModel(app(), tracker(), std::move(project), QString(), this);
    connect(editor, &ProjectEditorModel::dismissed, this, &ProjectsViewModel::closeEditor);
    m_editor = editor;
    emit editorChanged();
}

void ProjectsViewModel::closeEditor()
{
    if (!m_editor) return;
    ProjectEditorModel* editor = m_editor;
    // Nulled before the signal so that editor() gives null to listeners. The object itself is
    // freed later, since its dismissed signal may be what called this.
    m_editor = nullptr;
    emit editorChanged();
    editor->deleteLater();
}

void ProjectsViewModel::openTasks(const QString& projectId)
{
    // The old sheet is closed even for the same project, so text typed in it is not carried over.
    closeTasksSheet();
    m_tasksSheet = new ProjectTasksModel(app(), tracker(), projectId, this);
    emit tasksSheetChanged();
}

void ProjectsViewModel::closeTasksSheet()
{
    if (!m_tasksSheet) return;
    ProjectTasksModel* sheet = m_tasksSheet;
    m_tasksSheet = nullptr;
    emit tasksSheetChanged();
    sheet->deleteLater();
}

void ProjectsViewModel::confirmDelete()
{
    // Emptied before the call starts, so the dialog closes at once and a repeated confirmation
    // does nothing.
    const std::optional<ProjectResponse> project = std::exchange(m_deleting, std::nullopt);
    emit deletingChanged();
    if (project)
        runAction([c = context(), id = project->id] { return deleteProjectIn(c, id); },
                  QStringLiteral("Couldn't delete the project."));
}

void ProjectsViewModel::cancelDelete()
{
    if (!m_deleting) return;
    m_deleting.reset();
    emit deletingChanged();
}

// Returns the coroutine without runAction(), leaving it to the caller to await it.
QCoro::Task<void> ProjectsViewModel::setArchived(ProjectResponse project, bool archived)
{
    return archiveProjectIn(context(), project.id, archived);
}

QCoro::Task<void> ProjectsViewModel::deleteProject(ProjectResponse project) { return deleteProjectIn(context(), project.id); }

} // namespace Quorvel

#include "moc_ProjectsViewModel.cpp"
