#pragma once

#include "standin/StandinServer.h"

#include <QHash>
#include <QJsonArray>
#include <QString>

#include <optional>

namespace QuorvelStandin {

class StandinAuth;

// The stand-in's catalog lists per workspace, behind the bearer tokens of
// StandinAuth: GET …/projects and …/clients (archived items only with
// "includeArchived=true") and GET …/tags, in the order the test seeded them;
// POST …/projects and …/tags add one (201).
class StandinCatalog {
public:
    explicit StandinCatalog(const StandinAuth& auth) : m_auth(auth) {}

    // The answer when the request reads a workspace's catalog lists.
    std::optional<Answer> handle(const RecordedRequest& request);

    // Seeds a list as the server sends it (an item with a non-null
    // "archivedAt" counts as archived).
    void setProjects(const QString& workspaceId, QJsonArray projects) { m_projects[workspaceId] = std::move(projects); }
    void setClients(const QString& workspaceId, QJsonArray clients) { m_clients[workspaceId] = std::move(clients); }
    void setTags(const QString& workspaceId, QJsonArray tags) { m_tags[workspaceId] = std::move(tags); }

    // The lists as they stand.
    QJsonArray projects(const QString& workspaceId) const { return m_projects.value(workspaceId); }
    QJsonArray clients(const QString& workspaceId) const { return m_clients.value(workspaceId); }
    QJsonArray tags(const QString& workspaceId) const { return m_tags.value(workspaceId); }

private:
    // POST …/projects or …/tags: 201 with the new item at the end of its list.
    Answer create(const QString& workspaceId, const QByteArray& list, const RecordedRequest& request);

    const StandinAuth& m_auth;
    QHash<QString, QJsonArray> m_projects;
    QHash<QString, QJsonArray> m_clients;
    QHash<QString, QJsonArray> m_tags;
};

} // namespace QuorvelStandin
