/*
 * Holds a workspace's lists and answers lookups, sorts and groupings from them. After
 * construction, a setter, an upsert or a refresh ends in replaceList, which assigns the list,
 * rebuilds its map and then signals. The maps hold copies of the items and the index methods read
 * the member lists, so a list has to be assigned before its map is rebuilt. Sorting and grouping
 * work on copies and leave the catalog's own order alone.
 */
#include "Workspace/Catalog.h"

#include "Connection/QuorvelClient.h"
#include "Support/Async.h"

#include <QCollator>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace QuorvelKit {

using QuorvelAPI::ClientResponse;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TagResponse;
using QuorvelAPI::TaskResponse;

namespace {

// Id to item, the first of equal ids kept.
template <typename Item>
QHash<QString, Item> indexed(const std::vector<Item>& items)
{
    QHash<QString, Item> map;
    map.reserve(qsizetype(items.size()));
    // insert would overwrite the value of a key already present, so the test is what keeps the
    // first.
    for (const Item& item : items)
        if (!map.contains(item.id)) map.insert(item.id, item);
    return map;
}

// Assigns `given` and rebuilds the lookup, then tells the observers once,
// and only when the list differs, so a listener reads a consistent catalog.
template <typename List, typename Signal>
void replaceList(Catalog* catalog, List& current, List given, void (Catalog::*index)(), Signal changed)
{
    // Compared before the move takes the contents of `given`. The map is rebuilt even for an equal
    // list, so earlier lookup pointers can dangle although no signal fires.
    const bool differs = current != given;
    current = std::move(given);
    (catalog->*index)();
    if (differs) emit(catalog->*changed)();
}

// `list` without the item of `id`, with `item` appended.
template <typename List, typename Item>
List upserted(const List& list, Item item)
{
    List result;
    result.reserve(list.size() + 1);
    std::copy_if(list.begin(), list.end(), std::back_inserter(result),
                 [&](const Item& other) { return other.id != item.id; });
    // Moved last, because the filter above still reads item.id.
    result.push_back(std::move(item));
    return result;
}

template <typename Item>
const Item* lookup(const QHash<QString, Item>& map, const QString& id)
{
    // The pointer aims into the map's own storage, so pass a member, not a temporary map.
    const auto found = map.constFind(id);
    return found == map.constEnd() ? nullptr : &*found;
}

} // namespace

Catalog::Catalog(ProjectList projects, ClientList clients, TagList tags, QObject* parent)
    : QObject(parent), m_projects(std::move(projects)), m_clients(std::move(clients)), m_tags(std::move(tags))
{
    // Indexed directly instead of through the setters, so construction emits no signal.
    indexProjects();
    indexClients();
    indexTags();
}

Catalog::~Catalog() = default;

void Catalog::setProjects(ProjectList projects)
{
    replaceList(this, m_projects, std::move(projects), &Catalog::indexProjects, &Catalog::projectsChanged);
}

void Catalog::setClients(ClientList clients)
{
    replaceList(this, m_clients, std::move(clients), &Catalog::indexClients, &Catalog::clientsChanged);
}

void Catalog::setTags(TagList tags)
{
    replaceList(this, m_tags, std::move(tags), &Catalog::indexTags, &Catalog::tagsChanged);
}

void Catalog::indexProjects()
{
    // Tasks come only inside projects, so their map is rebuilt along with the project map.
    QHash<QString, TaskResponse> tasks;
    for (const ProjectResponse& project : m_projects)
        for (const TaskResponse& task : project.tasks)
            if (!tasks.contains(task.id)) tasks.insert(task.id, task);
    m_projectsById = indexed(m_projects);
    m_tasksById = std::move(tasks);
}

void Catalog::indexClients()
{
    m_clientsById = indexed(m_clients);
}

void Catalog::indexTags()
{
    m_tagsById = indexed(m_tags);
}

const ProjectResponse* Catalog::project(const std::optional<QString>& id) const
{
    return id ? lookup(m_projectsById, *id) : nullptr;
}

QString Catalog::projectName(const std::optional<QString>& id, const QString& fallback) const
{
    const ProjectResponse* found = project(id);
    return found ? found->name : fallback;
}

const TaskResponse* Catalog::task(const std::optional<QString>& id) const
{
    return id ? lookup(m_tasksById, *id) : nullptr;
}

const ClientResponse* Catalog::client(const std::optional<QString>& id) const
{
    return id ? lookup(m_clientsById, *id) : nullptr;
}

const TagResponse* Catalog::tag(const QString& id) const
{
    return lookup(m_tagsById, id);
}

Catalog::TagList Catalog::sortedTags() const
{
    const QCollator names = nameCollator();
    TagList sorted = m_tags;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const TagResponse& a, const TagResponse& b) { return names.compare(a.name, b.name) < 0; });
    return sorted;
}

QCollator Catalog::nameCollator()
{
    // Braces, because parentheses would declare a function here. QLocale() is read on each call,
    // so a new default locale counts from the next sort.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool Catalog::groupGoesBefore(const ProjectGroup& a, const ProjectGroup& b, const QCollator& names)
{
    // Two groups without a client give false both ways and so count as equal, which a strict weak
    // ordering needs.
    if (!a.client || !b.client) return !a.client && b.client;
    return names.compare(a.client->name, b.client->name) < 0;
}

std::vector<ProjectGroup> Catalog::projectGroups(const std::optional<QString>& keep) const
{
    std::vector<ProjectGroup> groups;
    // Groups are keyed by the id a project carries, not by the client found: two ids unknown to
    // the catalog make two groups without a client.
    std::vector<std::optional<QString>> clientIds; // beside `groups`
    for (const ProjectResponse& p : m_projects) {
        if (p.archivedAt && !(keep && *keep == p.id)) continue;
        const auto known = std::find(clientIds.begin(), clientIds.end(), p.clientId);
        if (known != clientIds.end()) {
            groups[std::size_t(known - clientIds.begin())].projects.push_back(p);
            continue;
        }
        const ClientResponse* found = client(p.clientId);
        groups.push_back(ProjectGroup{.client = found ? std::optional(*found) : std::nullopt, .projects = {p}});
        clientIds.push_back(p.clientId);
    }

    const QCollator names = nameCollator();
    for (ProjectGroup& group : groups)
        std::stable_sort(group.projects.begin(), group.projects.end(),
                         [&](const ProjectResponse& a, const ProjectResponse& b) {
                             return names.compare(a.name, b.name) < 0;
                         });
    // Sorting breaks the pairing with `clientIds`, so it waits until the projects are placed.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const ProjectGroup& a, const ProjectGroup& b) { return groupGoesBefore(a, b, names); });
    return groups;
}

QCoro::Task<void> Catalog::refresh(std::shared_ptr<const QuorvelClient> client, QString workspaceId)
{
    // The catalog may be destroyed while this coroutine is suspended. The QPointer is null then,
    // and the check after the awaits returns before a member is touched.
    const QPointer<Catalog> self(this);
    // The facade's tasks start at once, so the three requests run side by side.
    auto projectsRequest = client->listProjects(workspaceId, true);
    auto clientsRequest = client->listClients(workspaceId, true);
    auto tagsRequest = client->listTags(workspaceId);

    // Every request is awaited; the first failure counts.
    Attempt<ProjectList> projects = co_await attempt(std::move(projectsRequest));
    Attempt<ClientList> clients = co_await attempt(std::move(clientsRequest));
    Attempt<TagList> tags = co_await attempt(std::move(tagsRequest));
    // Stands before the check of `self`, so a failure reaches the caller even when the catalog is
    // gone.
    for (const std::exception_ptr& failure : {projects.error, clients.error, tags.error})
        if (failure) std::rethrow_exception(failure);
    if (!self) co_return;

    // Each setter signals on its own, so a listener of projectsChanged still sees the old clients
    // and tags here.
    self->setProjects(std::move(*projects.value));
    self->setClients(std::move(*clients.value));
    self->setTags(std::move(*tags.value));
}

void Catalog::upsertProject(ProjectResponse project)
{
    // A project equal to the stored one still moves to the end, so the signal fires unless it was
    // already last and alone with its id.
    setProjects(upserted(m_projects, std::move(project)));
}

void Catalog::upsertTag(TagResponse tag)
{
    setTags(upserted(m_tags, std::move(tag)));
}

} // namespace QuorvelKit

#include "moc_Catalog.cpp"
