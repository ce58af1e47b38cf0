/*
 * Builds the palette pages that open on top of the main list: choosing a project or task, changing
 * the tags of the running entry, and listing the actions of a row. Each page makes its full set of
 * rows and, when something is typed, passes them through ranked() to filter and order them.
 * Project rows report back through the callback the page was opened with, tag rows send an update
 * of the entry through QuickEntry, and action rows reuse the actions of the original row.
 */
#include "Palette/QuickEntryRows.h"

#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "Kit/CommandKeyText.h"
#include "QuickEntry/PaletteMatch.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TaskResponse.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <QCoroTask>

#include <algorithm>

namespace Quorvel {

namespace {

// Applied after ranking, so a query picks its best rows from the full list rather than from the
// first forty.
constexpr std::size_t projectPageLimit = 40;

// The rows that match the query by title (and keywords when asked), best
// first, with no weight for use.
std::vector<QuickRow> ranked(std::vector<QuickRow> rows, const QString& query, bool withKeywords)
{
    // The keyword callback returns a reference, so the empty list it falls back on has to outlive
    // the call; a temporary would dangle.
    static const QStringList none;
    QList<qsizetype> indices(qsizetype(rows.size()));
    for (qsizetype i = 0; i < indices.size(); ++i) indices[i] = i;
    // Without keywords the boost is dropped too, which leaves the title as the only thing that
    // sets rows apart.
    const auto found = QuorvelKit::PaletteMatch::rank(
        indices, query, [&](qsizetype i) -> const QString& { return rows[std::size_t(i)].title; },
        [&](qsizetype i) -> const QStringList& { return withKeywords ? rows[std::size_t(i)].keywords : none; },
        [&](qsizetype i) { return withKeywords ? rows[std::size_t(i)].boost : 0.0; }, [](qsizetype) { return 0.0; });
    std::vector<QuickRow> result;
    result.reserve(std::size_t(found.size()));
    for (const auto& r : found) result.push_back(std::move(rows[std::size_t(indices[r.row])]));
    return result;
}

// The callback is copied into the action and tested before the call, so a page opened without one
// does nothing when a row is chosen. An absent task id means the project itself was picked.
QuickAction picking(const QuickEntry::Pick& pick, const QString& projectId, std::optional<QString> taskId)
{
    return QuickAction{QStringLiteral("Choose"), true, [pick, projectId, taskId] {
                           if (pick) pick(projectId, taskId);
                           return QuickEntryRows::finished();
                       }};
}

// Starts from the entry's own details and times and replaces only the tag list, so the caller must
// pass the complete list and not just the change.
QuorvelKit::EntryRequest withTags(const QuorvelAPI::TimeEntryResponse& entry, std::vector<QString> tagIds)
{
    QuorvelKit::EntryDetails details = QuorvelKit::details(entry);
    details.tagIds = std::move(tagIds);
    return QuorvelKit::EntryRequest{std::move(details), entry.start, entry.stop, std::nullopt};
}

// Creates the tag, adds it to the entry, then lists all tags again. A
// failure leaves the query as typed.
QCoro::Task<void> createAndAdd(QPointer<QuickEntry> quick, QPointer<QuorvelKit::Tracker> tracker,
                               QuorvelAPI::TimeEntryResponse entry, QString name)
{
    if (!quick || !tracker) co_return;
    const QuorvelAPI::TagResponse tag = co_await tracker->createTag(name);
    // Tested again because QuickEntry may have been destroyed while the tag was being created. In
    // that case the tag exists but the entry is not updated.
    if (!quick) co_return;
    // The entry is the copy taken when the row was built, so the new tag is added to the tags it
    // had at that time.
    std::vector<QString> tagIds = entry.tagIds;
    tagIds.push_back(tag.id);
    const QString summary = QStringLiteral("Tagged ") + QuorvelKit::ShownText::quoted(tag.name);
    co_await quick->update(entry, withTags(entry, std::move(tagIds)), summary);
    // Clearing comes last, so the typed name stays in place while both requests are under way; the
    // empty query then brings back the full list.
    if (quick) quick->setQuery(QString());
}

} // namespace

std::vector<QuickSection> QuickEntryRows::projectPage(const QuickEntry::Pick& pick) const
{
    const QString query = trimmedBlanks(quick->query());
    std::vector<QuickRow> rows;
    for (const QuorvelAPI::ProjectResponse& project : tracker->catalog().projects()) {
        if (project.archivedAt) continue;
        std::vector<QuickRow> own = projectPageRows(project, pick);
        std::move(own.begin(), own.end(), std::back_inserter(rows));
    }
    // With no query the rows keep catalog order, each project followed by its open tasks.
    if (!query.isEmpty()) rows = ranked(std::move(rows), query, true);
    // Counts task rows as well as projects: ten projects with three open tasks each already make
    // forty rows.
    if (rows.size() > projectPageLimit) rows.resize(projectPageLimit);
    return {QuickSection{QStringLiteral("projects"), std::nullopt, std::move(rows)}};
}

std::vector<QuickRow> QuickEntryRows::projectPageRows(const QuorvelAPI::ProjectResponse& project,
                                                      const QuickEntry::Pick& pick) const
{
    const QuorvelAPI::ClientResponse* client = tracker->catalog().client(project.clientId);
    std::vector<QuickRow> rows;
    QuickRow row;
    row.id = QStringLiteral("pick:") + project.id;
    row.title = project.name;
    if (client) row.detail = client->name;
    row.color = project.color;
    // Task rows below carry the project name as their keyword but not the client, so a typed
    // client name matches the project row through its keywords and not its tasks.
    row.keywords = {client ? client->name : QString()};
    row.primary = picking(pick, project.id, std::nullopt);
    rows.push_back(std::move(row));
    for (const QuorvelAPI::TaskResponse& task : project.tasks) {
        if (task.isDone) continue;
        QuickRow taskRow;
        taskRow.id = QStringLiteral("pick-task:") + task.id;
        taskRow.title = task.name;
        taskRow.detail = project.name;
        taskRow.color = project.color;
        taskRow.keywords = {project.name};
        taskRow.boost = -3;
        taskRow.primary = picking(pick, project.id, task.id);
        rows.push_back(std::move(taskRow));
    }
    return rows;
}

std::vector<QuickSection> QuickEntryRows::tagsPage() const
{
    const std::optional<Entry> running = tracker->running();
    // The page edits the running entry, so with no timer running there is nothing to show.
    if (!running) return {};
    // The actions below keep this copy, so a choice applies to the entry the page was drawn for,
    // even if another timer has started since.
    const Entry entry = *running;
    const QString query = trimmedBlanks(quick->query());
    const QuorvelKit::Catalog& catalog = tracker->catalog();
    QPointer<QuickEntry> q = quick;

    std::vector<QuickRow> rows;
    for (const QuorvelAPI::TagResponse& tag : catalog.sortedTags()) {
        const bool checked = std::find(entry.tagIds.begin(), entry.tagIds.end(), tag.id) != entry.tagIds.end();
        // Each row prepares the whole tag list as it would be after its own toggle. For an entry
        // tagged a and b, the row for a holds just b, and the row for c holds a, b and c.
        std::vector<QString> tagIds;
        if (checked) {
            std::copy_if(entry.tagIds.begin(), entry.tagIds.end(), std::back_inserter(tagIds),
                         [&](const QString& id) { return id != tag.id; });
        } else {
            tagIds = entry.tagIds;
            tagIds.push_back(tag.id);
        }
        const QString summary =
            (checked ? QStringLiteral("Removed “") : QStringLiteral("Tagged “")) + tag.name + QStringLiteral("”");
        QuickRow row;
        row.id = QStringLiteral("tag:") + tag.id;
        row.title = tag.name;
        row.symbol = QStringLiteral("tag");
        row.checked = checked;
        // The request is built now, not when the action runs, so label, summary and request all
        // describe the same change.
        row.primary = QuickAction{checked ? QStringLiteral("Remove") : QStringLiteral("Add"), true,
                                  [q, entry, request = withTags(entry, std::move(tagIds)), summary] {
                                      return q ? q->update(entry, request, summary) : finished();
                                  }};
        rows.push_back(std::move(row));
    }

    if (query.isEmpty()) {
        sortCheckedFirst(rows);
    } else {
        // Keywords are off because tag rows have none; matching goes by name alone.
        rows = ranked(std::move(rows), query, false);
        // Checks the catalog for an equal name, since a close match among the ranked rows should
        // not prevent creating a new tag.
        const bool exists = std::any_of(catalog.tags().begin(), catalog.tags().end(),
                                        [&](const QuorvelAPI::TagResponse& tag) { return sameName(tag.name, query); });
        if (tracker->canCreateTags() && !exists) {
            QuickRow create;
            create.id = QStringLiteral("tag:create");
            create.title = QStringLiteral("Create tag “") + query + QStringLiteral("”");
            create.symbol = QStringLiteral("plus");
            create.primary = QuickAction{QStringLiteral("Create and add"), true,
                                         [q, tracker = tracker, entry, query] {
                                             return createAndAdd(q, tracker, entry, query);
                                         }};
            // Added after ranking, so it stays last and is not filtered by the query. This branch
            // needs a query, so the new name is never blank.
            rows.push_back(std::move(create));
        }
    }
    return {QuickSection{QStringLiteral("tags"), std::nullopt, std::move(rows)}};
}

// The sort is stable, so rows that compare as equal keep the name order they were built in.
void QuickEntryRows::sortCheckedFirst(std::vector<QuickRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QuickRow& a, const QuickRow& b) { return a.checked && !b.checked; });
}

std::vector<QuickRow> QuickEntryRows::actionsPage(const QuickRow& row) const
{
    const QString query = trimmedBlanks(quick->query());
    std::vector<QuickRow> rows;
    const std::vector<QuickAction> actions = row.actions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        QuickRow action;
        // The number is the position in the row's own action list, taken before any ranking, so an
        // action keeps its id while typing reorders the page.
        action.id = QStringLiteral("action:") + QString::number(i);
        action.title = actions[i].label;
        // The first action shows the Return key. The second shows the command key with Return only
        // if the row has a secondary action; otherwise whatever stands at that position gets no
        // key hint.
        if (i == 0)
            action.meta = QStringLiteral("↩");
        else if (i == 1 && row.secondary)
            action.meta = commandKeyText(QStringLiteral("↩"));
        action.primary = actions[i];
        rows.push_back(std::move(action));
    }
    // Runs after the key hints are set, so each action keeps its own hint when a query moves it to
    // another place.
    if (!query.isEmpty()) rows = ranked(std::move(rows), query, false);
    return rows;
}

} // namespace Quorvel
