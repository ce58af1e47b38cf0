#pragma once

#include "standin/StandinServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace QuorvelStandin {

class StandinAuth;
class StandinTimeEntries;

// The stand-in's catalog per workspace, behind the bearer tokens of
// StandinAuth:
// - GET …/projects and …/clients (archived items only with
//   "includeArchived=true") and GET …/tags, in the order the test seeded them;
// - projects: POST (201), PUT …/{id} (200), DELETE …/{id} (204), POST
//   …/{id}/archive and …/{id}/restore (200);
// - a project's tasks: POST …/projects/{id}/tasks (201), PUT and DELETE
//   …/tasks/{taskId} (200, 204);
// - clients: POST (201), PUT, DELETE, archive and restore as for projects;
//   each client answers its `activeProjectCount` as counted from the projects;
// - tags: POST (201), PUT …/{id} (200), DELETE …/{id} (204).
// A blank name is a 400 problem with the field error "name"; an unknown id a
// 404. A deleted client leaves its projects without a client.
class StandinCatalog {
public:
    explicit StandinCatalog(const StandinAuth& auth) : m_auth(auth) {}
    // The entries that the projects' and tasks' tracked time is counted
    // from: a project or task that some entry names answers the seconds of
    // its stopped entries; one no entry names keeps its seeded time.
    void setTimeEntries(const StandinTimeEntries* entries) { m_timeEntries = entries; }

    // The answer when the request is one of the catalog operations.
    std::optional<Answer> handle(const RecordedRequest& request);

    // Seeds a list as the server sends it (an item with a non-null
    // "archivedAt" counts as archived).
    void setProjects(const QString& workspaceId, QJsonArray projects) { m_projects[workspaceId] = std::move(projects); }
    void setClients(const QString& workspaceId, QJsonArray clients) { m_clients[workspaceId] = std::move(clients); }
    void setTags(const QString& workspaceId, QJsonArray tags) { m_tags[workspaceId] = std::move(tags); }

    // The lists as they stand (clients with their counted active projects).
    QJsonArray projects(const QString& workspaceId) const { return m_projects.value(workspaceId); }
    QJsonArray clients(const QString& workspaceId) const;
    QJsonArray tags(const QString& workspaceId) const { return m_tags.value(workspaceId); }

    // A project record with the server's defaults for what is not given.
    static QJsonObject project(const QString& id, const QString& name, QJsonObject more = {});
    // A task record of the project.
    static QJsonObject task(const QString& id, const QString& projectId, const QString& name, bool isDone = false,
                            QJsonObject more = {});
    static QJsonObject client(const QString& id, const QString& name, bool archived = false);

    // The state kept between runs of the stand-in program (its --state
    // file): a JSON object that restore() reads back.
    QJsonObject snapshot() const;
    void restore(const QJsonObject& state);
private:
    Answer create(const QString& workspaceId, const QByteArray& list, const QJsonObject& body);
    Answer projectAction(const QString& workspaceId, const QList<QByteArray>& rest, const RecordedRequest& request);
    Answer clientAction(const QString& workspaceId, const QList<QByteArray>& rest, const RecordedRequest& request);
    Answer tagAction(const QString& workspaceId, const QList<QByteArray>& rest, const RecordedRequest& request);
    Answer taskAction(const QString& workspaceId, const QString& projectId, const QList<QByteArray>& rest,
                      const RecordedRequest& request);
    QJsonObject withCount(const QString& workspaceId, QJsonObject client) const;
    QJsonArray withTrackedTime(const QString& workspaceId, QJsonArray projects) const;
    bool tagNameTaken(const QString& workspaceId, const QString& name, const QString& exceptId) const;
    // Whether another project of the workspace (archived ones too) has the name, in any case.
    bool projectNameTaken(const QString& workspaceId, const QString& name, const QString& exceptId) const;

    const StandinAuth& m_auth;
    const StandinTimeEntries* m_timeEntries = nullptr;
    QHash<QString, QJsonArray> m_projects;
    QHash<QString, QJsonArray> m_clients;
    QHash<QString, QJsonArray> m_tags;
};

} // namespace QuorvelStandin
