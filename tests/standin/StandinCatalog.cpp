/*
 * Serves a workspace's projects, clients and tags from JSON arrays held in memory, keyed by
 * workspace id. handle() matches the path, checks the bearer token against StandinAuth, then
 * either lists, creates, or passes the rest of the path to the action for one record. The actions
 * take a copy of the record out of its array, change it and must store it back, because QJsonArray
 * and QJsonObject are values. A client's project count and the time tracked on projects and tasks
 * are worked out when a request is answered, so the stored numbers need not be kept up to date.
 */
#include "standin/StandinCatalog.h"

#include "standin/StandinAuth.h"
#include "standin/StandinText.h"
#include "standin/StandinTimeEntries.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

namespace QuorvelStandin {

namespace {

// An absent and a null "archivedAt" both mean active; whatever else is there, even an empty
// string, means archived.
bool isArchived(const QJsonObject& item)
{
    const QJsonValue archivedAt = item.value(QStringLiteral("archivedAt"));
    return !archivedAt.isUndefined() && !archivedAt.isNull();
}

QJsonArray activeOnly(const QJsonArray& items)
{
    QJsonArray active;
    for (const QJsonValue& item : items)
        if (!isArchived(item.toObject())) active.append(item);
    return active;
}

QString nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

Answer blankName()
{
    return Answer::problem(400, R"({"status":400,"title":"One or more validation errors occurred.",)"
                                R"("errors":{"name":["Enter a name."]}})");
}

Answer notFound() { return Answer::problem(404, R"({"status":404,"title":"Not Found"})"); }

Answer record(int status, const QJsonObject& item)
{
    return Answer::json(status, QJsonDocument(item).toJson(QJsonDocument::Compact));
}

// The trimmed "name" of a body, or none when the body is no object or the
// name is blank.
std::optional<QString> nameOf(const QJsonObject& body)
{
    // toString() yields an empty string when the name is missing or is no string, so {"name": 5}
    // is as blank as {"name": "  "}.
    const QString name = body.value(QStringLiteral("name")).toString().trimmed();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

int indexOfId(const QJsonArray& items, const QString& id)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].toObject().value(QStringLiteral("id")).toString() == id) return i;
    return -1;
}

// Copies the project request's fields onto the record; absent ones are
// removed, as a whole update replaces them.
void applyProjectRequest(QJsonObject& project, const QJsonObject& body)
{
    project.insert(QStringLiteral("name"), body.value(QStringLiteral("name")).toString().trimmed());
    // Null and absent have the same effect: {"clientId": null} takes the project away from its
    // client just as a body without the key does.
    for (const char* key : {"clientId", "estimateSeconds", "hourlyRate"}) {
        const QString k = QString::fromLatin1(key);
        if (body.contains(k) && !body.value(k).isNull())
            project.insert(k, body.value(k));
        else
            project.remove(k);
    }
    // The colour is the exception to the whole update: without one in the body the record keeps
    // its own, which for a new project is the default from project().
    if (body.contains(QStringLiteral("color"))) project.insert(QStringLiteral("color"), body.value(QStringLiteral("color")));
    // toBool() gives false for an absent flag, so an update that leaves out "isBillable" turns it
    // off.
    project.insert(QStringLiteral("isPrivate"), body.value(QStringLiteral("isPrivate")).toBool());
    project.insert(QStringLiteral("isBillable"), body.value(QStringLiteral("isBillable")).toBool());
}

Answer projectNameInUse()
{
    return Answer::problem(400, R"({"status":400,"title":"One or more validation errors occurred.",)"
                                R"("errors":{"name":["A project with this name already exists."]}})");
}

Answer tagNameInUse()
{
    return Answer::problem(400, R"({"status":400,"title":"One or more validation errors occurred.",)"
                                R"("errors":{"name":["A tag with this name already exists."]}})");
}

} // namespace

// Builds the defaults first and lays `more` over them, so a caller can replace any of them, the
// empty "tasks" included, and add keys such as "clientId" that have no default.
QJsonObject StandinCatalog::project(const QString& id, const QString& name, QJsonObject more)
{
    QJsonObject item{{QStringLiteral("id"), id},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("color"), QStringLiteral("#0B83D9")},
                     {QStringLiteral("isPrivate"), false},
                     {QStringLiteral("isBillable"), false},
                     {QStringLiteral("separateBilledTime"), false},
                     {QStringLiteral("trackedSeconds"), 0},
                     {QStringLiteral("tasks"), QJsonArray()},
                     {QStringLiteral("canManage"), true},
                     {QStringLiteral("billingMode"), QStringLiteral("asTracked")}};
    for (auto it = more.begin(); it != more.end(); ++it) item.insert(it.key(), it.value());
    return item;
}

QJsonObject StandinCatalog::task(const QString& id, const QString& projectId, const QString& name, bool isDone,
                                 QJsonObject more)
{
    QJsonObject item{{QStringLiteral("id"), id},
                     {QStringLiteral("projectId"), projectId},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("isDone"), isDone},
                     {QStringLiteral("trackedSeconds"), 0}};
    for (auto it = more.begin(); it != more.end(); ++it) item.insert(it.key(), it.value());
    return item;
}

// The count of 0 is a placeholder that withCount() replaces in answers. The archive time is a
// fixed one because isArchived() asks just whether there is one.
QJsonObject StandinCatalog::client(const QString& id, const QString& name, bool archived)
{
    QJsonObject item{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("activeProjectCount"), 0}};
    if (archived) item.insert(QStringLiteral("archivedAt"), QStringLiteral("2026-01-01T00:00:00Z"));
    return item;
}

// Works on its own copy of the client, so the stored record keeps its old number. Archived
// projects do not count: a client with three projects of which one is archived answers 2.
QJsonObject StandinCatalog::withCount(const QString& workspaceId, QJsonObject client) const
{
    const QString id = client.value(QStringLiteral("id")).toString();
    int count = 0;
    for (const QJsonValue& p : m_projects.value(workspaceId)) {
        const QJsonObject project = p.toObject();
        if (!isArchived(project) && project.value(QStringLiteral("clientId")).toString() == id) ++count;
    }
    client.insert(QStringLiteral("activeProjectCount"), count);
    return client;
}

QJsonArray StandinCatalog::clients(const QString& workspaceId) const
{
    QJsonArray counted;
    for (const QJsonValue& c : m_clients.value(workspaceId)) counted.append(withCount(workspaceId, c.toObject()));
    return counted;
}

// Sums the entries per project and per task first and then overlays the sums on a copy of the
// list, which keeps it to one pass over the entries. An entry from 09:00 to 10:30 with both ids
// adds 5400 seconds to its project and 5400 to its task.
QJsonArray StandinCatalog::withTrackedTime(const QString& workspaceId, QJsonArray projects) const
{
    if (!m_timeEntries) return projects;
    QHash<QString, qint64> byProject;
    QHash<QString, qint64> byTask;
    for (const QJsonObject& entry : m_timeEntries->entries(workspaceId)) {
        const QString projectId = entry.value(QStringLiteral("projectId")).toString();
        const QString taskId = entry.value(QStringLiteral("taskId")).toString();
        const QDateTime start = QDateTime::fromString(entry.value(QStringLiteral("start")).toString(), Qt::ISODateWithMs);
        const QDateTime stop = QDateTime::fromString(entry.value(QStringLiteral("stop")).toString(), Qt::ISODateWithMs);
        // A running entry has no stop, which parses to an invalid time and counts as 0; a stop
        // before the start counts as 0 too instead of taking time away from the others.
        const qint64 seconds = start.isValid() && stop.isValid() ? std::max<qint64>(0, start.secsTo(stop)) : 0;
        // operator[] creates the key even when 0 is added. That is what makes a project whose sole
        // entry is still running answer 0 and not its seeded time.
        if (!projectId.isEmpty()) byProject[projectId] += seconds;
        if (!taskId.isEmpty()) byTask[taskId] += seconds;
    }
    for (qsizetype i = 0; i < projects.size(); ++i) {
        QJsonObject project = projects[i].toObject();
        const QString id = project.value(QStringLiteral("id")).toString();
        if (byProject.contains(id)) project.insert(QStringLiteral("trackedSeconds"), byProject.value(id));
        QJsonArray tasks = project.value(QStringLiteral("tasks")).toArray();
        for (qsizetype t = 0; t < tasks.size(); ++t) {
            QJsonObject task = tasks[t].toObject();
            const QString taskId = task.value(QStringLiteral("id")).toString();
            if (byTask.contains(taskId)) task.insert(QStringLiteral("trackedSeconds"), byTask.value(taskId));
            tasks[t] = task;
        }
        // The task, the task list and the project are each copies, so each has to be put back into
        // its holder for the new seconds to reach the result.
        project.insert(QStringLiteral("tasks"), tasks);
        projects[i] = project;
    }
    return projects;
}

// `exceptId` is the project being renamed, so that it does not collide with itself; create()
// passes an empty one, which matches no project that has an id. "website" is taken when "Website"
// exists.
bool StandinCatalog::projectNameTaken(const QString& workspaceId, const QString& name, const QString& exceptId) const
{
    for (const QJsonValue& p : m_projects.value(workspaceId)) {
        const QJsonObject project = p.toObject();
        if (project.value(QStringLiteral("id")).toString() != exceptId
            && project.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The same rule as projectNameTaken(), with the tag `exceptId` passed over.
bool StandinCatalog::tagNameTaken(const QString& workspaceId, const QString& name, const QString& exceptId) const
{
    for (const QJsonValue& t : m_tags.value(workspaceId)) {
        const QJsonObject tag = t.toObject();
        if (tag.value(QStringLiteral("id")).toString() != exceptId
            && tag.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// handle() lets just three list names through, so the last branch means tags. Each refusal returns
// before anything is appended. Client names are not compared, so two clients may share one.
Answer StandinCatalog::create(const QString& workspaceId, const QByteArray& list, const QJsonObject& body)
{
    const std::optional<QString> name = nameOf(body);
    if (!name) return blankName();
    QJsonObject item{{QStringLiteral("id"), newId()}, {QStringLiteral("name"), *name}};
    if (list == "projects") {
        if (projectNameTaken(workspaceId, *name, QString())) return projectNameInUse();
        // project() has to come first: applyProjectRequest() keeps the default colour when the
        // body has none.
        item = project(newId(), *name);
        applyProjectRequest(item, body);
        m_projects[workspaceId].append(item);
    } else if (list == "clients") {
        item = client(newId(), *name);
        m_clients[workspaceId].append(item);
        item = withCount(workspaceId, item);
    } else {
        if (tagNameTaken(workspaceId, *name, QString())) return tagNameInUse();
        m_tags[workspaceId].append(item);
    }
    return record(201, item);
}

// `rest` is the path after "projects", split at the slashes and never empty here: rest[0] is the
// id, rest[1] an action or "tasks".
Answer StandinCatalog::projectAction(const QString& workspaceId, const QList<QByteArray>& rest,
                                     const RecordedRequest& request)
{
    // A reference, since the changes below must reach the stored list; operator[] also creates an
    // empty list for a workspace not seen before, where the lookup then ends in a 404.
    QJsonArray& projects = m_projects[workspaceId];
    const int at = indexOfId(projects, QString::fromUtf8(QByteArray::fromPercentEncoding(rest[0])));
    if (at < 0) return notFound();
    QJsonObject item = projects[at].toObject();
    // Handed over before the methods are looked at, without `item`: taskAction() reads the project
    // afresh and stores it itself. For …/p1/tasks/t1 it gets just "t1".
    if (rest.size() >= 2 && rest[1] == "tasks")
        return taskAction(workspaceId, item.value(QStringLiteral("id")).toString(), rest.mid(2), request);
    if (rest.size() == 1 && request.method == "DELETE") {
        projects.removeAt(at);
        return Answer::empty(204);
    }
    if (rest.size() == 1 && request.method == "PUT") {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const std::optional<QString> name = nameOf(body);
        if (!name) return blankName();
        if (projectNameTaken(workspaceId, *name, item.value(QStringLiteral("id")).toString())) return projectNameInUse();
        applyProjectRequest(item, body);
    } else if (rest.size() == 2 && request.method == "POST" && (rest[1] == "archive" || rest[1] == "restore")) {
        if (rest[1] == "archive")
            item.insert(QStringLiteral("archivedAt"), nowText());
        else
            item.remove(QStringLiteral("archivedAt"));
    } else {
        return notFound();
    }
    projects[at] = item;
    return record(200, item);
}

// Called by projectAction() once it has found the project, so the index below is not checked
// again. `rest` is what follows "tasks": empty for the list, one segment for a task.
Answer StandinCatalog::taskAction(const QString& workspaceId, const QString& projectId, const QList<QByteArray>& rest,
                                  const RecordedRequest& request)
{
    QJsonArray& projects = m_projects[workspaceId];
    const int at = indexOfId(projects, projectId);
    QJsonObject project = projects[at].toObject();
    QJsonArray tasks = project.value(QStringLiteral("tasks")).toArray();
    // A body that does not parse or is no object gives an empty object here, and so ends in the
    // blank-name answer for a POST and for a PUT to a known task.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QJsonObject item;
    int status = 200;
    if (rest.isEmpty() && request.method == "POST") {
        const std::optional<QString> name = nameOf(body);
        if (!name) return blankName();
        item = task(newId(), projectId, *name, body.value(QStringLiteral("isDone")).toBool());
        if (body.contains(QStringLiteral("estimateSeconds")))
            item.insert(QStringLiteral("estimateSeconds"), body.value(QStringLiteral("estimateSeconds")));
        tasks.append(item);
        status = 201;
    } else if (rest.size() == 1) {
        const int t = indexOfId(tasks, QString::fromUtf8(QByteArray::fromPercentEncoding(rest[0])));
        if (t < 0) return notFound();
        if (request.method == "DELETE") {
            tasks.removeAt(t);
            project.insert(QStringLiteral("tasks"), tasks);
            projects[at] = project;
            return Answer::empty(204);
        }
        if (request.method != "PUT") return notFound();
        const std::optional<QString> name = nameOf(body);
        if (!name) return blankName();
        item = tasks[t].toObject();
        item.insert(QStringLiteral("name"), *name);
        item.insert(QStringLiteral("isDone"), body.value(QStringLiteral("isDone")).toBool());
        if (body.contains(QStringLiteral("estimateSeconds")) && !body.value(QStringLiteral("estimateSeconds")).isNull())
            item.insert(QStringLiteral("estimateSeconds"), body.value(QStringLiteral("estimateSeconds")));
        else
            item.remove(QStringLiteral("estimateSeconds"));
        tasks[t] = item;
    } else {
        return notFound();
    }
    project.insert(QStringLiteral("tasks"), tasks);
    projects[at] = project;
    return record(status, item);
}

Answer StandinCatalog::clientAction(const QString& workspaceId, const QList<QByteArray>& rest,
                                    const RecordedRequest& request)
{
    QJsonArray& clients = m_clients[workspaceId];
    const QString id = QString::fromUtf8(QByteArray::fromPercentEncoding(rest[0]));
    const int at = indexOfId(clients, id);
    if (at < 0) return notFound();
    QJsonObject item = clients[at].toObject();
    if (rest.size() == 1 && request.method == "DELETE") {
        clients.removeAt(at);
        // Archived projects are walked as well, so restoring one later cannot bring back a client
        // that is gone.
        QJsonArray& projects = m_projects[workspaceId];
        for (qsizetype i = 0; i < projects.size(); ++i) {
            QJsonObject project = projects[i].toObject();
            if (project.value(QStringLiteral("clientId")).toString() != id) continue;
            project.remove(QStringLiteral("clientId"));
            projects[i] = project;
        }
        return Answer::empty(204);
    }
    if (rest.size() == 1 && request.method == "PUT") {
        const std::optional<QString> name = nameOf(QJsonDocument::fromJson(request.body).object());
        if (!name) return blankName();
        item.insert(QStringLiteral("name"), *name);
    } else if (rest.size() == 2 && request.method == "POST" && (rest[1] == "archive" || rest[1] == "restore")) {
        if (rest[1] == "archive")
            item.insert(QStringLiteral("archivedAt"), nowText());
        else
            item.remove(QStringLiteral("archivedAt"));
    } else {
        return notFound();
    }
    clients[at] = item;
    return record(200, withCount(workspaceId, item));
}

Answer StandinCatalog::tagAction(const QString& workspaceId, const QList<QByteArray>& rest,
                                 const RecordedRequest& request)
{
    QJsonArray& tags = m_tags[workspaceId];
    const int at = indexOfId(tags, QString::fromUtf8(QByteArray::fromPercentEncoding(rest[0])));
    // Tags have no sub-paths, so …/tags/{id}/archive is a 404 even for a known tag.
    if (at < 0 || rest.size() != 1) return notFound();
    if (request.method == "DELETE") {
        tags.removeAt(at);
        return Answer::empty(204);
    }
    if (request.method != "PUT") return notFound();
    const std::optional<QString> name = nameOf(QJsonDocument::fromJson(request.body).object());
    if (!name) return blankName();
    QJsonObject item = tags[at].toObject();
    if (tagNameTaken(workspaceId, *name, item.value(QStringLiteral("id")).toString())) return tagNameInUse();
    item.insert(QStringLiteral("name"), *name);
    tags[at] = item;
    return record(200, item);
}

// None means the request is not for the catalog, and the caller may try elsewhere. The route is
// matched before the token, so that a path of no concern here is never answered with a 401.
// …/w1/projects/p1/archive splits into "w1", "projects", "p1" and "archive", of which the last two
// become `rest`.
std::optional<Answer> StandinCatalog::handle(const RecordedRequest& request)
{
    static const QByteArray prefix = "/api/workspaces/";
    if (!request.path.startsWith(prefix)) return std::nullopt;
    const QList<QByteArray> segments = request.path.mid(prefix.size()).split('/');
    if (segments.size() < 2) return std::nullopt;
    const QByteArray& list = segments[1];
    if (list != "projects" && list != "clients" && list != "tags") return std::nullopt;
    const QList<QByteArray> rest = segments.mid(2);
    // Other methods on a whole list are left unanswered here, whereas on a single record they are
    // a 404 from its action.
    if (rest.isEmpty() && request.method != "GET" && request.method != "POST") return std::nullopt;

    // A missing header becomes an empty one and fails the prefix test. mid(7) drops the seven
    // characters of "Bearer ", which are matched with their case.
    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    if (!authorization.startsWith("Bearer ") || !m_auth.userForAccessToken(authorization.mid(7)))
        return Answer::problem(401, R"({"status":401,"title":"Unauthorized"})");

    const QString workspaceId = QString::fromUtf8(QByteArray::fromPercentEncoding(segments[0]));
    if (!rest.isEmpty()) {
        if (list == "projects") return projectAction(workspaceId, rest, request);
        if (list == "clients") return clientAction(workspaceId, rest, request);
        return tagAction(workspaceId, rest, request);
    }
    if (request.method == "POST") return create(workspaceId, list, QJsonDocument::fromJson(request.body).object());
    // Filled through value() and not operator[], so that reading an unknown workspace answers an
    // empty list without creating one.
    QJsonArray items;
    if (list == "tags") {
        items = m_tags.value(workspaceId);
    } else {
        items = list == "projects" ? withTrackedTime(workspaceId, m_projects.value(workspaceId)) : clients(workspaceId);
        // Just the exact text "true" keeps the archived items in; "1" or "True" leave them out.
        // Tags skip this, as no route here archives them.
        const QUrlQuery query(QString::fromUtf8(request.query));
        if (query.queryItemValue(QStringLiteral("includeArchived")) != QLatin1String("true"))
            items = activeOnly(items);
    }
    return Answer::json(200, QJsonDocument(items).toJson(QJsonDocument::Compact));
}

} // namespace QuorvelStandin
