/*
 * Feeds a clients list with filtered, sorted rows and runs the changes an admin makes to them.
 * Rows come from the tracker's catalog: a new context or the catalog's clientsChanged signal
 * rebuilds them, so the operations refresh the catalog after a change instead of editing rows.
 * Adding and renaming go through a name sheet whose callback starts the operation, archiving
 * starts straight from the menu, and a deletion waits in m_deleting until it is confirmed or
 * cancelled.
 */
#include "Catalog/ClientsAndTagsView/ClientsViewModel.h"

#include "Connection/QuorvelClient.h"
#include "Kit/NameSheet/NameSheetModel.h"
#include "Records/WorkspaceSummary.h"
#include "Support/Assign.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QCollator>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace Quorvel {

using QuorvelAPI::ClientResponse;

namespace {

// Each operation works on the context it was started with, never on the
// screen's model, so it runs to its end (and shows its notice) when the
// screen has gone meanwhile.

QCoro::Task<void> addClientIn(CatalogScreenContext context, QString name)
{
    if (!context.tracker) co_return;
    auto call = context.client->saveClient(name, std::nullopt, context.tracker->workspace().id);
    // There is no catch here: a failed save leaves through the task to the code awaiting it, and
    // the refresh and the notice are skipped.
    co_await std::move(call);
    // The tracker is tested again because it may have gone during the wait; the notice below is
    // shown either way.
    if (context.tracker) co_await context.tracker->refreshCatalog(false);
    CatalogScreenModel::showNotice(context, QStringLiteral("Client ") + quoted(name) + QStringLiteral(" added"),
                                   Notice::Kind::success);
}

// Passing an id makes the shared saveClient call a rename, where adding passes nullopt. Success
// shows no notice.
QCoro::Task<void> renameClientIn(CatalogScreenContext context, QString id, QString name)
{
    if (!context.tracker) co_return;
    auto call = context.client->saveClient(name, id, context.tracker->workspace().id);
    co_await std::move(call);
    if (context.tracker) co_await context.tracker->refreshCatalog(false);
}

// Serves both directions: archived is true to archive and false to restore. The client is held by
// value, so its name is still there for the notice after the waits.
QCoro::Task<void> archiveClientIn(CatalogScreenContext context, ClientResponse client, bool archived)
{
    if (!context.tracker) co_return;
    try {
        auto call = context.client->setClientArchived(client.id, archived, context.tracker->workspace().id);
        co_await std::move(call);
    } catch (...) {
        CatalogScreenModel::failureNotice(context, std::current_exception(), QStringLiteral("Couldn't change the client."));
        // Ends here so that a failed change is neither followed by a reload nor announced as a
        // success.
        co_return;
    }
    if (context.tracker) co_await context.tracker->refreshCatalog(false);
    CatalogScreenModel::showNotice(
        context, quoted(client.name) + (archived ? QStringLiteral(" archived") : QStringLiteral(" restored")),
        Notice::Kind::success);
}

QCoro::Task<void> deleteClientIn(CatalogScreenContext context, ClientResponse client)
{
    if (!context.tracker) co_return;
    try {
        auto call = context.client->deleteClient(client.id, context.tracker->workspace().id);
        co_await std::move(call);
    } catch (...) {
        CatalogScreenModel::failureNotice(context, std::current_exception(), QStringLiteral("Couldn't delete the client."));
        co_return;
    }
    // Stands outside the try block, so an exception from the reload leaves through the task and
    // does not reach the handler above.
    if (context.tracker) co_await context.tracker->refreshCatalog(false);
    CatalogScreenModel::showNotice(context, quoted(client.name) + QStringLiteral(" deleted"), Notice::Kind::success);
}

} // namespace

// The strings are the role names delegates read, so changing one breaks delegates that use it. The
// id is exposed as "clientId".
ClientRowList::ClientRowList(QObject* parent)
    : IdListModel({role<&ClientRow::id>("clientId"), role<&ClientRow::name>("name"),
                   role<&ClientRow::archived>("archived"), role<&ClientRow::projectsText>("projectsText")},
                  parent)
{
}

ClientsViewModel::ClientsViewModel(QObject* parent) : CatalogScreenModel(parent) {}


ClientsViewModel::~ClientsViewModel()
{
    // Deletes the sheet while this object's members still exist. Left to QObject's own clean-up of
    // children, it would go after they were destroyed.
    if (m_nameSheet) delete m_nameSheet.data();
}

void ClientsViewModel::contextDidChange()
{
    // Dropped first, so that a former tracker's catalog no longer triggers updates here.
    m_catalogConnections.reset();
    if (tracker())
        m_catalogConnections.track(&tracker()->catalog(), &QuorvelKit::Catalog::clientsChanged, this,
                                   &ClientsViewModel::updateRows);
    // Runs without a tracker too, which empties the list.
    updateRows();
}

void ClientsViewModel::setShowArchived(bool showArchived)
{
    if (QuorvelKit::assign(this, m_showArchived, showArchived, &ClientsViewModel::showArchivedChanged)) updateRows();
}

// With nothing being deleted, the name is taken as an empty string, so the title can be read at
// any moment.
QString ClientsViewModel::deleteTitle() const
{
    return QStringLiteral("Delete ") + quoted(m_deleting ? m_deleting->name : QString()) + QStringLiteral("?");
}

// Returns copies, which stay usable when the catalog reloads. Without a tracker the result is
// empty.
std::vector<ClientResponse> ClientsViewModel::visibleClients() const
{
    std::vector<ClientResponse> kept;
    if (!tracker()) return kept;
    for (const ClientResponse& client : tracker()->catalog().clients())
        if (m_showArchived || !client.archivedAt) kept.push_back(client);
    const QCollator names = QuorvelKit::Catalog::nameCollator();
    // A stable sort keeps clients whose names compare equal in catalog order, so they don't swap
    // places between rebuilds of the same catalog.
    std::stable_sort(kept.begin(), kept.end(), [&](const ClientResponse& a, const ClientResponse& b) {
        return names.compare(a.name, b.name) < 0;
    });
    return kept;
}

void ClientsViewModel::updateRows()
{
    std::vector<ClientRow> rows;
    for (const ClientResponse& client : visibleClients())
        rows.push_back({client.id, client.name, client.archivedAt.has_value(), QuorvelAPI::activeProjectsText(client)});
    // Read before the rows are replaced, because isEmpty() counts m_rows. Going from 0 to 3 rows
    // emits rowsChanged; going from 3 to 5 does not, as isEmpty is the property it announces.
    const bool wasEmpty = isEmpty();
    m_rows.setRows(std::move(rows));
    if (wasEmpty != isEmpty()) emit rowsChanged();
}

// Searches the visible clients only, so an archived client hidden by the filter counts as unknown
// to the menu and its actions.
std::optional<ClientResponse> ClientsViewModel::menuClient(const QString& id) const
{
    for (const ClientResponse& client : visibleClients())
        if (client.id == id) return client;
    return std::nullopt;
}

std::vector<MenuItem> ClientsViewModel::menu(const QString& id) const
{
    if (!isAdmin()) return {};
    const std::optional<ClientResponse> client = menuClient(id);
    if (!client) return {};
    // The second argument of each item is the action string that perform() compares, so the two
    // must change together.
    return {MenuItem::item(QStringLiteral("Rename…"), QStringLiteral("rename")),
            client->archivedAt ? MenuItem::item(QStringLiteral("Restore"), QStringLiteral("restore"))
                               : MenuItem::item(QStringLiteral("Archive"), QStringLiteral("archive")),
            MenuItem::divider(), MenuItem::item(QStringLiteral("Delete…"), QStringLiteral("delete"), true)};
}

void ClientsViewModel::perform(const QString& id, const QString& action)
{
    if (!isAdmin()) return;
    const std::optional<ClientResponse> client = menuClient(id);
    if (!client) return;
    if (action == QLatin1String("rename")) {
        primaryAction(id);
    } else if (action == QLatin1String("archive") || action == QLatin1String("restore")) {
        // The lambda owns copies of the context and the client, so it needs nothing from this
        // object when it runs.
        runAction([c = context(), client = *client, archived = action == QLatin1String("archive")] {
            return archiveClientIn(c, client, archived);
        }, QStringLiteral("Couldn't change the client."));
    } else if (action == QLatin1String("delete")) {
        // Nothing is sent yet: this only opens the question, and confirmDelete() does the
        // deletion.
        m_deleting = client;
        emit deletingChanged();
    }
}

void ClientsViewModel::primaryAction(const QString& id)
{
    if (!isAdmin()) return;
    const std::optional<ClientResponse> client = menuClient(id);
    if (!client) {
        // The client has gone or is filtered out, so a sheet still open from before is closed too.
        closeNameSheet();
        return;
    }
    const CatalogScreenContext context = this->context();
    const QString clientId = client->id;
    openNameSheet(new NameSheetModel(QStringLiteral("Rename client"), QString(), client->name, QStringLiteral("Save"),
                                     [context, clientId](QString name) { return renameClientIn(context, clientId, name); }));
}

void ClientsViewModel::startAdding()
{
    if (!isAdmin()) return;
    const CatalogScreenContext context = this->context();
    openNameSheet(new NameSheetModel(QStringLiteral("New client"), QStringLiteral("e.g. Acme"), QString(),
                                     QStringLiteral("Add Client"),
                                     [context](QString name) { return addClientIn(context, name); }));
}

// Takes ownership of the sheet through the parent link. An earlier sheet is closed first, so at
// most one is current.
void ClientsViewModel::openNameSheet(NameSheetModel* sheet)
{
    closeNameSheet();
    sheet->setParent(this);
    m_nameSheet = sheet;
    connect(sheet, &NameSheetModel::dismissed, this, &ClientsViewModel::closeNameSheet);
    emit nameSheetChanged();
}

void ClientsViewModel::closeNameSheet()
{
    if (!m_nameSheet) return;
    NameSheetModel* sheet = m_nameSheet;
    // Cleared before the signal so that listeners reading nameSheet get null, not the sheet about
    // to go.
    m_nameSheet = nullptr;
    emit nameSheetChanged();
    // This runs as a slot of the sheet's own dismissed signal, so deleting it at once would
    // destroy the sender in mid-emission.
    sheet->deleteLater();
}

void ClientsViewModel::confirmDelete()
{
    // Takes the client out before signalling, so the question is already closed for listeners and
    // a second confirmation finds nothing to delete.
    const std::optional<ClientResponse> client = std::exchange(m_deleting, std::nullopt);
    emit deletingChanged();
    if (client)
        runAction([c = context(), client = *client] { return deleteClientIn(c, client); },
                  QStringLiteral("Couldn't delete the client."));
}

void ClientsViewModel::cancelDelete()
{
    if (!m_deleting) return;
    m_deleting.reset();
    emit deletingChanged();
}

// Like the operations below, this is a plain function that hands its arguments to a free
// coroutine, so the running task holds no pointer to this object.
QCoro::Task<void> ClientsViewModel::addClient(QString name) { return addClientIn(context(), std::move(name)); }

QCoro::Task<void> ClientsViewModel::renameClient(ClientResponse client, QString name)
{
    return renameClientIn(context(), client.id, std::move(name));
}

QCoro::Task<void> ClientsViewModel::setArchived(ClientResponse client, bool archived)
{
    return archiveClientIn(context(), std::move(client), archived);
}

QCoro::Task<void> ClientsViewModel::deleteClient(ClientResponse client) { return deleteClientIn(context(), std::move(client)); }

} // namespace Quorvel

#include "moc_ClientsViewModel.cpp"
