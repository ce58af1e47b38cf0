#pragma once

#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TaskResponse.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QCollator;

namespace QuorvelKit {

class QuorvelClient;

// The projects of one client, or of no known client, as project choosers
// show them. Several groups can have the id "" (no client, or a client the
// catalog does not know); never key view state by it.
struct ProjectGroup {
    std::optional<QuorvelAPI::ClientResponse> client;
    std::vector<QuorvelAPI::ProjectResponse> projects;

    QString id() const { return client ? client->id : QString(); }

    friend bool operator==(const ProjectGroup&, const ProjectGroup&) = default;
};

// One workspace's projects (with their tasks), clients and tags, with lookups
// by id. Main thread only.
//
// Assigning or upserting a list rebuilds the maps that derive from it, then
// fires the list's signal once, and only when the list changed; a listener
// reads the new lookups inside it. When two items share an id, the maps keep
// the first (for tasks: the first project, in list order, that lists the
// id).
//
// Lookups return a pointer into the catalog, valid until the next assignment
// or upsert; null when the id is absent or unknown.
class Catalog : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::vector<QuorvelAPI::ProjectResponse> projects READ projects WRITE setProjects NOTIFY projectsChanged)
    Q_PROPERTY(std::vector<QuorvelAPI::ClientResponse> clients READ clients WRITE setClients NOTIFY clientsChanged)
    Q_PROPERTY(std::vector<QuorvelAPI::TagResponse> tags READ tags WRITE setTags NOTIFY tagsChanged)
public:
    using ProjectList = std::vector<QuorvelAPI::ProjectResponse>;
    using ClientList = std::vector<QuorvelAPI::ClientResponse>;
    using TagList = std::vector<QuorvelAPI::TagResponse>;

    explicit Catalog(ProjectList projects = {}, ClientList clients = {}, TagList tags = {},
                     QObject* parent = nullptr);
    ~Catalog() override;

    const ProjectList& projects() const { return m_projects; }
    const ClientList& clients() const { return m_clients; }
    const TagList& tags() const { return m_tags; }
    void setProjects(ProjectList projects);
    void setClients(ClientList clients);
    void setTags(TagList tags);

    const QHash<QString, QuorvelAPI::ProjectResponse>& projectsById() const { return m_projectsById; }
    const QHash<QString, QuorvelAPI::TaskResponse>& tasksById() const { return m_tasksById; }
    const QHash<QString, QuorvelAPI::ClientResponse>& clientsById() const { return m_clientsById; }
    const QHash<QString, QuorvelAPI::TagResponse>& tagsById() const { return m_tagsById; }

    const QuorvelAPI::ProjectResponse* project(const std::optional<QString>& id) const;
    // The name of the project with this id, or `fallback` when there is none.
    QString projectName(const std::optional<QString>& id, const QString& fallback) const;
    const QuorvelAPI::TaskResponse* task(const std::optional<QString>& id) const;
    const QuorvelAPI::ClientResponse* client(const std::optional<QString>& id) const;
    const QuorvelAPI::TagResponse* tag(const QString& id) const;

    // The tags by name (current locale, case-insensitive); equal names keep
    // their order.
    TagList sortedTags() const;

    // Projects grouped by client for choosers: archived projects are left out
    // unless their id is `keep`. Groups without a known client come first, in
    // order of first appearance; the others by client name. Projects within a
    // group by name. Equal names keep their order.
    std::vector<ProjectGroup> projectGroups(const std::optional<QString>& keep = std::nullopt) const;

    // The one comparison of names in the catalog's sorts (tags, projects,
    // clients): the current locale, case-insensitive. Sorts that use it are
    // stable, so equal names keep the catalog's order.
    static QCollator nameCollator();

    // Whether group `a` goes before group `b` in projectGroups: a strict weak
    // ordering (a group without client before one with a client, else by
    // client name).
    static bool groupGoesBefore(const ProjectGroup& a, const ProjectGroup& b, const QCollator& names);

    // Loads the three lists at once (archived projects and clients included)
    // and assigns them, projects, clients, then tags, only when all three
    // arrived. On a failure the lists stay as they were and the first error,
    // in that order, reaches the caller unchanged.
    QCoro::Task<void> refresh(std::shared_ptr<const QuorvelClient> client, QString workspaceId);

    // The project at the end of the list, in place of any with its id.
    void upsertProject(QuorvelAPI::ProjectResponse project);
    // The same for a tag.
    void upsertTag(QuorvelAPI::TagResponse tag);

signals:
    void projectsChanged();
    void clientsChanged();
    void tagsChanged();

private:
    void indexProjects();
    void indexClients();
    void indexTags();

    ProjectList m_projects;
    ClientList m_clients;
    TagList m_tags;
    QHash<QString, QuorvelAPI::ProjectResponse> m_projectsById;
    QHash<QString, QuorvelAPI::TaskResponse> m_tasksById;
    QHash<QString, QuorvelAPI::ClientResponse> m_clientsById;
    QHash<QString, QuorvelAPI::TagResponse> m_tagsById;
};

} // namespace QuorvelKit
