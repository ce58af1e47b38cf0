/*
 * Lists what a mention typed into the sentence can stand for: projects, tasks and clients for one
 * sign, tags for the other. mentionSections collects candidate rows from the catalog, rankMentions
 * orders and cuts them, and a preview of the whole sentence follows. Choosing a row adds a chip to
 * QuickEntry, which later readings of the sentence take into account. A tag that does not exist
 * yet can be created first and then added the same way.
 */
#include "Palette/QuickEntryRows.h"

#include "QuickEntry/PaletteMatch.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TaskResponse.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QCoroTask>

#include <algorithm>

namespace Quorvel {

namespace EntrySentence = QuorvelKit::EntrySentence;

namespace {

// Caps the ranked candidates only; the preview and create rows are added outside this count.
constexpr std::size_t mentionLimit = 8;

// The chip is copied into the action, so the row does not depend on the catalog records it was
// built from.
QuickAction chipping(const QString& label, QPointer<QuickEntry> quick, EntrySentence::Chip chip)
{
    return QuickAction{label, true, [quick, chip] {
                           if (quick) quick->addChip(chip);
                           return QuickEntryRows::finished();
                       }};
}

// Creates the tag, then adds it as a chip; a refusal adds nothing.
QCoro::Task<void> createTagChip(QPointer<QuickEntry> quick, QPointer<QuorvelKit::Tracker> tracker, QString name)
{
    if (!tracker) co_return;
    // QuickEntry may be destroyed while this waits, hence the test of the pointer after it. The
    // parameters are taken by value so that they live in the coroutine for as long as it is
    // suspended.
    const QuorvelAPI::TagResponse tag = co_await tracker->createTag(name);
    if (quick) quick->addChip(EntrySentence::TagChip{tag.id});
}

} // namespace

std::vector<QuickSection> QuickEntryRows::mentionSections() const
{
    const std::optional<EntrySentence::Mention> mention = quick->mention();
    if (!mention) return {};
    const QString query = trimmedBlanks(mention->query);
    const QuorvelKit::Catalog& catalog = tracker->catalog();
    // Any sign other than @ is handled as a tag mention.
    const bool projects = mention->sign == u'@';

    std::vector<QuickRow> candidates;
    std::optional<QuickRow> create;
    if (projects) {
        for (const QuorvelAPI::ProjectResponse& project : catalog.projects()) {
            if (project.archivedAt) continue;
            std::vector<QuickRow> rows = projectMentionRows(project);
            std::move(rows.begin(), rows.end(), std::back_inserter(candidates));
        }
        // Clients join in only once something is typed, so a bare @ lists projects and their open
        // tasks alone.
        if (!query.isEmpty()) {
            for (const QuorvelAPI::ClientResponse& client : catalog.clients()) {
                if (client.archivedAt) continue;
                QuickRow row;
                row.id = QStringLiteral("mention:client:") + client.id;
                row.title = client.name;
                row.detail = QStringLiteral("Client, for a report");
                row.symbol = QStringLiteral("building.2");
                row.boost = -5;
                row.primary = chipping(QStringLiteral("Pick client"), quick, EntrySentence::ClientChip{client.id});
                candidates.push_back(std::move(row));
            }
        }
    } else {
        const QList<EntrySentence::Chip>& chips = quick->chips();
        for (const QuorvelAPI::TagResponse& tag : catalog.sortedTags()) {
            const EntrySentence::Chip chip = EntrySentence::TagChip{tag.id};
            // A tag that is already a chip is left out, so the list cannot offer it twice.
            if (chips.contains(chip)) continue;
            QuickRow row;
            row.id = QStringLiteral("mention:tag:") + tag.id;
            row.title = tag.name;
            row.symbol = QStringLiteral("tag");
            row.primary = chipping(QStringLiteral("Add tag"), quick, chip);
            candidates.push_back(std::move(row));
        }
        // Looks through all tags in the catalog rather than the candidates, because a tag already
        // used as a chip is missing from those. With "Urgent" in the catalog, typing "urgent"
        // offers no creation.
        const bool exists = std::any_of(catalog.tags().begin(), catalog.tags().end(),
                                        [&](const QuorvelAPI::TagResponse& tag) { return sameName(tag.name, query); });
        if (!query.isEmpty() && tracker->canCreateTags() && !exists) {
            QuickRow row;
            row.id = QStringLiteral("mention:create-tag");
            row.title = QStringLiteral("Create tag “") + query + QStringLiteral("”");
            row.symbol = QStringLiteral("plus");
            // Copies of the two pointers and the query are captured instead of this object, so the
            // action can run after the row builder is gone.
            row.primary = QuickAction{QStringLiteral("Create and add"), true,
                                      [quick = quick, tracker = tracker, query] {
                                          return createTagChip(quick, tracker, query);
                                      }};
            // Kept apart from the candidates, so neither the ranking nor the limit can drop it.
            create = std::move(row);
        }
    }
    std::vector<QuickRow> ranked = rankMentions(std::move(candidates), query);

    // Reads the full query, not just the mention, because the preview describes the whole entry
    // that would start.
    const EntrySentence::Reading reading = EntrySentence::read(quick->query(), quick->chips(), quick->sentenceOptions());
    const bool stacked = !quick->chips().isEmpty() || reading.time.has_value();

    std::vector<QuickSection> sections;
    // Has to be noted before the rows are moved into their section, since the preview heading
    // below still depends on it.
    const bool listed = !ranked.empty();
    if (listed) {
        sections.push_back(QuickSection{QStringLiteral("mention"),
                                        projects ? QStringLiteral("Project") : QStringLiteral("Tag"), std::move(ranked)});
    }
    // The preview is present even when nothing matches. It needs a heading only to set it off from
    // a list above it.
    sections.push_back(QuickSection{QStringLiteral("preview"),
                                    listed ? std::optional(QStringLiteral("Start")) : std::nullopt,
                                    {previewRow(reading, stacked, QStringLiteral("sentence.entry"))}});
    if (create) sections.push_back(QuickSection{QStringLiteral("create"), std::nullopt, {std::move(*create)}});
    return sections;
}

// Gives the project row first, then one row for each task that is not done. The caller has already
// skipped archived projects.
std::vector<QuickRow> QuickEntryRows::projectMentionRows(const QuorvelAPI::ProjectResponse& project) const
{
    const QuorvelAPI::ClientResponse* client = tracker->catalog().client(project.clientId);
    const QString clientName = client ? client->name : QString();

    std::vector<QuickRow> rows;
    QuickRow row;
    row.id = QStringLiteral("mention:project:") + project.id;
    row.title = project.name;
    if (client) row.detail = client->name;
    row.color = project.color;
    // The client name is a keyword so that typing it can find the project. Without a client the
    // keyword is an empty string.
    row.keywords = {clientName};
    row.primary = chipping(QStringLiteral("Pick project"), quick, EntrySentence::ProjectChip{project.id, std::nullopt});
    rows.push_back(std::move(row));

    for (const QuorvelAPI::TaskResponse& task : project.tasks) {
        if (task.isDone) continue;
        QuickRow taskRow;
        taskRow.id = QStringLiteral("mention:task:") + task.id;
        taskRow.title = task.name;
        taskRow.detail = project.name;
        taskRow.color = project.color;
        // A task can be found through its project or its client as well as by its own name.
        taskRow.keywords = {project.name, clientName};
        taskRow.boost = -3;
        taskRow.primary =
            chipping(QStringLiteral("Pick task"), quick, EntrySentence::ProjectChip{project.id, task.id});
        rows.push_back(std::move(taskRow));
    }
    return rows;
}

// Orders the rows in one of two ways and keeps at most mentionLimit of them. With a query, text
// match, boost and past use all go into the rank; without one, past use alone decides.
std::vector<QuickRow> QuickEntryRows::rankMentions(std::vector<QuickRow> rows, const QString& query) const
{
    const QuorvelKit::PaletteUsage& usage = quick->usage();
    const auto weight = [&](const QuickRow& row) { return usage.weight(row.id, now); };
    std::vector<QuickRow> result;
    if (!query.isEmpty()) {
        QList<qsizetype> indices(qsizetype(rows.size()));
        for (qsizetype i = 0; i < indices.size(); ++i) indices[i] = i;
        // The matcher works on indices, and its callbacks hand out references into the rows. The
        // rows must therefore stay untouched until it returns, and are moved out only in the loop
        // after it.
        const QList<QuorvelKit::PaletteMatch::Ranked> ranked = QuorvelKit::PaletteMatch::rank(
            indices, query, [&](qsizetype i) -> const QString& { return rows[std::size_t(i)].title; },
            [&](qsizetype i) -> const QStringList& { return rows[std::size_t(i)].keywords; },
            [&](qsizetype i) { return rows[std::size_t(i)].boost; },
            [&](qsizetype i) { return weight(rows[std::size_t(i)]); });
        for (const auto& r : ranked) {
            if (result.size() == mentionLimit) break;
            result.push_back(std::move(rows[std::size_t(indices[r.row])]));
        }
        return result;
    }
    std::vector<std::pair<double, std::size_t>> order;
    order.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) order.emplace_back(weight(rows[i]), i);
    // Stable, so rows of equal weight keep the catalog order. Weights 0, 2, 0 put the second row
    // first, followed by the first and the third.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [w, i] : order) {
        if (result.size() == mentionLimit) break;
        result.push_back(std::move(rows[i]));
    }
    return result;
}

} // namespace Quorvel
