// The entry list's actions: the editor, the menus, continue, duplicate,
// paging, the delete question and the bulk changes.
#include "Timer/EntryListModel.h"

#include "Entries/EntryDetails.h"
#include "Entries/SplitPart.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Time/Durations.h"
#include "Timer/EntrySelection.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <QSet>

namespace Quorvel {

using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::Tracker;

namespace {

QString countText(std::size_t count) { return QString::number(count) + QStringLiteral(" entries"); }

} // namespace

void EntryListModel::announce(ActionRunner::Action start, QString success, QString fallback)
{
    const QPointer<Notices> notices = this->notices();
    m_actions->run(
        [start = std::move(start), notices, success = std::move(success)]() -> QCoro::Task<void> {
            co_await start();
            if (notices && !success.isEmpty()) notices->show(success, Notice::Kind::success);
        },
        notices, std::move(fallback));
}

void EntryListModel::openEditor(const TimeEntryResponse& entry, bool startSplit)
{
    EntryEditing editing;
    editing.entry = entry;
    editing.startSplit = startSplit;
    if (m_app) m_app->setEditing(std::move(editing));
}

void EntryListModel::openSuggested(const TimeEntryResponse& entry)
{
    SplitAdvisor* splits = advisor();
    if (!m_app || !splits || !m_tracker) return;
    m_app->setEditing(splits->editingForOffer(entry, suggestion(entry, now()), m_tracker->catalog()));
}

void EntryListModel::primaryAction(const QStringList& ids)
{
    if (ids.size() != 1) return;
    const auto found = entriesFor(ids);
    if (found.size() == 1) openEditor(found.front(), false);
}

void EntryListModel::continueEntry(const QString& id)
{
    Tracker* tracker = m_tracker;
    if (!tracker) return;
    const std::optional<TimeEntryResponse> entry = tracker->entry(id);
    if (!entry) return;
    announce([tracker = QPointer<Tracker>(tracker), entry = *entry] { return tracker->continueEntry(entry); }, {},
             QStringLiteral("Couldn't start the timer."));
}

void EntryListModel::duplicate(const TimeEntryResponse& entry)
{
    Tracker* tracker = m_tracker;
    if (!tracker) return;
    announce([tracker = QPointer<Tracker>(tracker), entry] { return tracker->duplicate(entry); },
             QStringLiteral("Time entry duplicated"), QStringLiteral("Couldn't duplicate the time entry."));
}

void EntryListModel::openProposals()
{
    if (ProposalInbox* proposals = inbox()) proposals->setReviewing(true);
}

void EntryListModel::openSuggestion(const QString& id)
{
    const auto found = entriesFor({id});
    if (found.size() == 1) openSuggested(found.front());
}

void EntryListModel::loadMore()
{
    Tracker* tracker = m_tracker;
    if (!tracker || loadingMore()) return;
    m_loadMore->run([tracker = QPointer<Tracker>(tracker)] { return tracker->loadMore(); }, notices(),
                    QStringLiteral("Couldn't load the week before."));
}

void EntryListModel::tryAgain()
{
    if (Tracker* tracker = m_tracker) tracker->load();
}

// ---- Deleting ----

void EntryListModel::setDeleting(std::vector<TimeEntryResponse> entries)
{
    m_deleting = std::move(entries);
    emit deletingChanged();
}

void EntryListModel::deleteSelected()
{
    std::vector<TimeEntryResponse> entries;
    for (auto& entry : entriesFor(m_selection->ids()))
        if (!isLocked(entry)) entries.push_back(std::move(entry));
    if (!entries.empty()) setDeleting(std::move(entries));
}

QString EntryListModel::deleteTitle() const
{
    if (m_deleting.size() == 1) return QStringLiteral("Delete this time entry?");
    return QStringLiteral("Delete %1 time entries?").arg(m_deleting.size());
}

QString EntryListModel::deleteMessage() const
{
    if (m_deleting.empty()) return {};
    if (m_deleting.size() > 1) return QStringLiteral("They will be removed, with all their time.");
    const TimeEntryResponse& entry = m_deleting.front();
    const QString duration = m_tracker
                                 ? QuorvelKit::Durations::format(m_tracker->time().durationFormat(),
                                                                 QuorvelKit::duration(entry, now()))
                                 : QString();
    if (entry.description.isEmpty()) return QStringLiteral("The entry and its %1 will be removed.").arg(duration);
    return QuorvelKit::ShownText::quoted(entry.description) + QStringLiteral(" and its ") + duration
           + QStringLiteral(" will be removed.");
}

void EntryListModel::cancelDelete()
{
    if (m_deleting.empty()) return;
    setDeleting({});
}

void EntryListModel::confirmDelete()
{
    Tracker* tracker = m_tracker;
    std::vector<TimeEntryResponse> entries = std::move(m_deleting);
    m_deleting.clear();
    QStringList ids;
    for (const auto& entry : entries) ids.push_back(entry.id);
    m_selection->remove(ids);
    emit deletingChanged();
    if (!tracker || entries.empty()) return;
    const QString failed = QStringLiteral("Couldn't delete the time entries.");
    if (entries.size() == 1) {
        announce([tracker = QPointer<Tracker>(tracker), entry = entries.front()] { return tracker->delete_(entry); },
                 QStringLiteral("Time entry deleted"), failed);
        return;
    }
    announce([tracker = QPointer<Tracker>(tracker), ids = std::vector<QString>(ids.begin(), ids.end())] {
        return tracker->bulkDelete(ids);
    }, QString::number(ids.size()) + QStringLiteral(" time entries deleted"), failed);
}

// ---- Bulk changes ----

void EntryListModel::bulkChange(std::vector<QString> ids, BulkChange change)
{
    Tracker* tracker = m_tracker;
    if (!tracker) return;
    announce([tracker = QPointer<Tracker>(tracker), ids = std::move(ids), change] {
        return tracker->bulkUpdate(ids, std::nullopt, change.project, change.isBillable, change.addTagIds,
                                   change.removeTagIds);
    }, change.successText, QStringLiteral("Couldn't change the entries."));
}

// ---- Menus ----

EntryMenu EntryListModel::menu(const QStringList& ids)
{
    const std::vector<TimeEntryResponse> entries = entriesFor(ids);
    if (entries.empty()) return {};
    if (entries.size() == 1) return {EntryMenu::Kind::one, oneEntryItems(entries.front())};
    return {EntryMenu::Kind::bulk, bulkItems(entries)};
}

QVariantMap EntryListModel::menuFor(const QStringList& ids)
{
    const EntryMenu made = menu(ids);
    m_menuActions.clear();
    static const char* kinds[] = {"none", "one", "bulk"};
    return {{QStringLiteral("kind"), QString::fromLatin1(kinds[int(made.kind)])},
            {QStringLiteral("items"), made.variant(m_menuActions)}};
}

void EntryListModel::perform(const QString& action)
{
    bool ok = false;
    const int index = action.toInt(&ok);
    if (!ok || index < 0 || index >= int(m_menuActions.size())) return;
    const auto run = m_menuActions[index];
    if (run) run();
}

std::vector<EntryMenuItem> EntryListModel::oneEntryItems(const TimeEntryResponse& entry)
{
    const bool running = QuorvelKit::isRunning(entry);
    const bool locked = isLocked(entry);
    QPointer<EntryListModel> self(this);
    std::vector<EntryMenuItem> items;
    items.push_back(EntryMenuItem::action(
        QStringLiteral("Continue"), [self, id = entry.id] { if (self) self->continueEntry(id); }, !running));
    items.push_back(EntryMenuItem::action(locked ? QStringLiteral("View\u2026") : QStringLiteral("Edit\u2026"),
                                          [self, entry] { if (self) self->openEditor(entry, false); }));
    if (!locked) {
        if (suggestion(entry, now()))
            items.push_back(EntryMenuItem::action(QStringLiteral("Split as Agents Worked\u2026"),
                                                  [self, entry] { if (self) self->openSuggested(entry); }));
        const bool split = QuorvelKit::isSplit(entry);
        items.push_back(EntryMenuItem::action(split ? QStringLiteral("Change Split\u2026") : QStringLiteral("Split Time\u2026"),
                                              [self, entry, split] { if (self) self->openEditor(entry, !split); }));
    }
    items.push_back(EntryMenuItem::action(
        QStringLiteral("Duplicate"), [self, entry] { if (self) self->duplicate(entry); }, !running && !locked));
    items.push_back(EntryMenuItem::separator());
    items.push_back(EntryMenuItem::action(
        QStringLiteral("Delete\u2026"), [self, entry] { if (self) self->setDeleting({entry}); }, !locked, true));
    return items;
}

std::vector<EntryMenuItem> EntryListModel::bulkItems(const std::vector<TimeEntryResponse>& entries)
{
    const QuorvelKit::Catalog& catalog = m_tracker->catalog();
    std::vector<QString> ids;
    QSet<QString> usedTagIds;
    for (const auto& entry : entries) {
        ids.push_back(entry.id);
        for (const auto& tag : entry.tagIds) usedTagIds.insert(tag);
    }
    const QString count = countText(entries.size());
    QPointer<EntryListModel> self(this);
    const auto item = [&](QString title, BulkChange change) {
        EntryMenuItem made = EntryMenuItem::action(std::move(title), [self, ids, change] {
            if (self) self->bulkChange(ids, change);
        });
        made.change = std::move(change);
        return made;
    };
    const auto moveTo = [&](QString title, std::optional<QString> projectId, std::optional<QString> taskId) {
        return item(std::move(title), BulkChange{.successText = QStringLiteral("Moved ") + count,
                                                 .project = QuorvelAPI::ProjectChoice{.projectId = std::move(projectId),
                                                                                      .taskId = std::move(taskId)}});
    };

    std::vector<EntryMenuItem> projects;
    projects.push_back(moveTo(QStringLiteral("No Project"), std::nullopt, std::nullopt));
    for (const auto& group : catalog.projectGroups()) {
        projects.push_back(EntryMenuItem::separator());
        projects.push_back(EntryMenuItem::heading(group.client ? group.client->name : QStringLiteral("No client")));
        for (const auto& project : group.projects) {
            std::vector<EntryMenuItem> tasks;
            for (const auto& task : project.tasks)
                if (!task.isDone) tasks.push_back(moveTo(task.name, project.id, task.id));
            if (tasks.empty()) {
                projects.push_back(moveTo(project.name, project.id, std::nullopt));
                continue;
            }
            std::vector<EntryMenuItem> submenu;
            submenu.push_back(moveTo(QStringLiteral("No Task"), project.id, std::nullopt));
            submenu.push_back(EntryMenuItem::separator());
            for (auto& task : tasks) submenu.push_back(std::move(task));
            projects.push_back(EntryMenuItem::submenu(project.name, std::move(submenu)));
        }
    }

    std::vector<EntryMenuItem> addTags;
    std::vector<EntryMenuItem> removeTags;
    for (const auto& tag : catalog.sortedTags()) {
        addTags.push_back(item(tag.name, BulkChange{.successText = QStringLiteral("Tagged ") + count,
                                                    .addTagIds = std::vector<QString>{tag.id}}));
        if (usedTagIds.contains(tag.id))
            removeTags.push_back(item(tag.name, BulkChange{.successText = QStringLiteral("Untagged ") + count,
                                                           .removeTagIds = std::vector<QString>{tag.id}}));
    }

    std::vector<EntryMenuItem> items;
    items.push_back(EntryMenuItem::submenu(QStringLiteral("Project"), std::move(projects)));
    items.push_back(EntryMenuItem::submenu(QStringLiteral("Add Tag"), std::move(addTags), !catalog.tags().empty()));
    items.push_back(EntryMenuItem::submenu(QStringLiteral("Remove Tag"), std::move(removeTags), !usedTagIds.isEmpty()));
    items.push_back(item(QStringLiteral("Mark Billable"),
                         BulkChange{.successText = QStringLiteral("Marked billable: ") + count, .isBillable = true}));
    items.push_back(item(QStringLiteral("Mark Non-billable"),
                         BulkChange{.successText = QStringLiteral("Marked non-billable: ") + count, .isBillable = false}));
    items.push_back(EntryMenuItem::separator());
    items.push_back(EntryMenuItem::action(
        QStringLiteral("Delete ") + count + QStringLiteral("\u2026"),
        [self, entries] { if (self) self->setDeleting(entries); }, true, true));
    return items;
}

} // namespace Quorvel
