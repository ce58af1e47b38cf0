/*
 * Feeds a tags list from the tracker's catalog and runs the adding, renaming and deleting of tags.
 * Two inputs are followed separately: the catalog's tagsChanged rebuilds the rows and the count,
 * and the tracker's settingsChanged decides again whether tags may be created. A name sheet's
 * callback starts an add or a rename, while a deletion is first kept in m_deleting and starts on
 * confirmation. Operations hold their own context and are free functions, so they don't reach back
 * into the model.
 */
#include "Catalog/ClientsAndTagsView/TagsViewModel.h"

#include "Connection/QuorvelClient.h"
#include "Kit/NameSheet/NameSheetModel.h"
#include "Records/WorkspaceSummary.h"
#include "Support/Assign.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <qcoro/qcorotask.h>

namespace Quorvel {

using QuorvelAPI::TagResponse;

namespace {

// As on the clients screen, each operation works on its own copy of the
// context.

QCoro::Task<void> addTagIn(CatalogScreenContext context, QString name)
{
    if (!context.tracker) co_return;
    auto call = context.tracker->createTag(name);
    // An exception from the creation leaves through the task, so the notice below appears only
    // after success.
    co_await std::move(call);
    CatalogScreenModel::showNotice(context, QStringLiteral("Tag ") + quoted(name) + QStringLiteral(" added"),
                                   Notice::Kind::success);
}

QCoro::Task<void> renameTagIn(CatalogScreenContext context, QString id, QString name)
{
    if (!context.tracker) co_return;
    auto call = context.client->updateTag(id, name, context.tracker->workspace().id);
    co_await std::move(call);
    // The tracker may have gone while the update was under way, so it is tested once more.
    if (context.tracker) co_await context.tracker->refreshCatalog(false);
}

QCoro::Task<void> deleteTagIn(CatalogScreenContext context, TagResponse tag)
{
    if (!context.tracker) co_return;
    try {
        auto call = context.client->deleteTag(tag.id, context.tracker->workspace().id);
        co_await std::move(call);
    } catch (...) {
        CatalogScreenModel::failureNotice(context, std::current_exception(), QStringLiteral("Couldn't delete the tag."));
        co_return;
    }
    // Passes true, where the rename passes false, to ask for the wider reload that a deletion
    // needs.
    if (context.tracker) co_await context.tracker->refreshCatalog(true);
    CatalogScreenModel::showNotice(context, quoted(tag.name) + QStringLiteral(" deleted"), Notice::Kind::success);
}

} // namespace

TagRowList::TagRowList(QObject* parent)
    : IdListModel({role<&TagRow::id>("tagId"), role<&TagRow::name>("name")}, parent)
{
}

TagsViewModel::TagsViewModel(QObject* parent) : CatalogScreenModel(parent) {}


TagsViewModel::~TagsViewModel()
{
    // The sheet goes before this object's members do; as a mere QObject child it would be deleted
    // after them.
    if (m_nameSheet) delete m_nameSheet.data();
}

void TagsViewModel::contextDidChange()
{
    // Drops the connections to the former tracker and its catalog before following the new ones.
    m_connections.reset();
    if (tracker()) {
        m_connections.track(&tracker()->catalog(), &QuorvelKit::Catalog::tagsChanged, this, &TagsViewModel::updateRows);
        m_connections.track(tracker(), &QuorvelKit::Tracker::settingsChanged, this, &TagsViewModel::updateCanAdd);
    }
    // Both updates also run without a tracker, which leaves no rows, a count of 0 and canAdd
    // false.
    updateRows();
    updateCanAdd();
}

bool TagsViewModel::isEmpty() const { return m_tagCount == 0; }

QString TagsViewModel::countText() const
{
    // Only 1 takes the singular: 0 gives "0 tags" and 2 gives "2 tags".
    return m_tagCount == 1 ? QStringLiteral("1 tag") : QString::number(m_tagCount) + QStringLiteral(" tags");
}

QString TagsViewModel::deleteTitle() const
{
    return QStringLiteral("Delete the tag ") + quoted(m_deleting ? m_deleting->name : QString()) + QStringLiteral("?");
}

void TagsViewModel::updateRows()
{
    std::vector<TagRow> rows;
    int count = 0;
    if (tracker()) {
        // The row holds the name as prepared for display; the rename sheet starts from the
        // catalog's own tag->name instead.
        for (const TagResponse& tag : tracker()->catalog().sortedTags()) rows.push_back({tag.id, QuorvelKit::ShownText::name(tag.name)});
        count = int(tracker()->catalog().tags().size());
    }
    m_rows.setRows(std::move(rows));
    // isEmpty and countText derive from the count alone, so a rename, which leaves it unchanged,
    // emits no rowsChanged. The rows are already replaced when the signal goes out.
    if (count != m_tagCount) {
        m_tagCount = count;
        emit rowsChanged();
    }
}

void TagsViewModel::updateCanAdd()
{
    QuorvelKit::assign(this, m_canAdd, tracker() && tracker()->canCreateTags(), &TagsViewModel::canAddChanged);
}

// Empty for a non-admin or an id the catalog doesn't know. The action strings must match those
// compared in perform().
std::vector<MenuItem> TagsViewModel::menu(const QString& id) const
{
    if (!isAdmin() || !tracker()->catalog().tag(id)) return {};
    return {MenuItem::item(QStringLiteral("Rename…"), QStringLiteral("rename")), MenuItem::divider(),
            MenuItem::item(QStringLiteral("Delete…"), QStringLiteral("delete"), true)};
}

void TagsViewModel::perform(const QString& id, const QString& action)
{
    if (!isAdmin()) return;
    const TagResponse* tag = tracker()->catalog().tag(id);
    if (!tag) return;
    if (action == QLatin1String("rename")) {
        primaryAction(id);
    } else if (action == QLatin1String("delete")) {
        // Stored as a copy, because the pointer belongs to the catalog and the question may stay
        // open across a reload.
        m_deleting = *tag;
        emit deletingChanged();
    }
}

void TagsViewModel::primaryAction(const QString& id)
{
    if (!isAdmin()) return;
    const TagResponse* tag = tracker()->catalog().tag(id);
    if (!tag) {
        // The tag no longer exists, so a sheet still open from before is closed as well.
        closeNameSheet();
        return;
    }
    const CatalogScreenContext context = this->context();
    // Copied for the callback, which runs later, when the catalog's tag pointer may no longer be
    // valid.
    const QString tagId = tag->id;
    openNameSheet(new NameSheetModel(QStringLiteral("Rename tag"), QString(), tag->name, QStringLiteral("Save"),
                                     [context, tagId](QString name) { return renameTagIn(context, tagId, name); }));
}

void TagsViewModel::startAdding()
{
    // Depends on the permission to create tags, not on being an admin as renaming and deleting do.
    if (!canAdd()) return;
    const CatalogScreenContext context = this->context();
    openNameSheet(new NameSheetModel(QStringLiteral("New tag"), QStringLiteral("e.g. meeting"), QString(),
                                     QStringLiteral("Add Tag"), [context](QString name) { return addTagIn(context, name); }));
}

void TagsViewModel::openNameSheet(NameSheetModel* sheet)
{
    // Closes an earlier sheet first, so its pointer is not overwritten while it still lives as a
    // child.
    closeNameSheet();
    sheet->setParent(this);
    m_nameSheet = sheet;
    connect(sheet, &NameSheetModel::dismissed, this, &TagsViewModel::closeNameSheet);
    emit nameSheetChanged();
}

void TagsViewModel::closeNameSheet()
{
    if (!m_nameSheet) return;
    NameSheetModel* sheet = m_nameSheet;
    m_nameSheet = nullptr;
    emit nameSheetChanged();
    // Deferred because the call can come from the sheet's own dismissed signal, during which the
    // sheet must survive.
    sheet->deleteLater();
}

void TagsViewModel::confirmDelete()
{
    // Empties m_deleting before the signal and the action, so confirming twice starts one
    // deletion.
    const std::optional<TagResponse> tag = std::exchange(m_deleting, std::nullopt);
    emit deletingChanged();
    if (tag)
        runAction([c = context(), tag = *tag] { return deleteTagIn(c, tag); }, QStringLiteral("Couldn't delete the tag."));
}

void TagsViewModel::cancelDelete()
{
    if (!m_deleting) return;
    m_deleting.reset();
    emit deletingChanged();
}

// The context is copied into the coroutine at the call, so a later context change doesn't redirect
// a running operation.
QCoro::Task<void> TagsViewModel::addTag(QString name) { return addTagIn(context(), std::move(name)); }

QCoro::Task<void> TagsViewModel::renameTag(TagResponse tag, QString name)
{
    return renameTagIn(context(), tag.id, std::move(name));
}

QCoro::Task<void> TagsViewModel::deleteTag(TagResponse tag) { return deleteTagIn(context(), std::move(tag)); }

} // namespace Quorvel

#include "moc_TagsViewModel.cpp"
