// Bulk edits, suggestions and quick-create: straight to the server, never
// through the outbox.
#include "Workspace/Tracker.h"

#include "Connection/QuorvelClient.h"
#include "Store/Outbox.h"
#include "Support/Async.h"
#include "Support/ProjectColors.h"
#include "Support/Trimming.h"

#include <QLocale>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace QuorvelKit {

using QuorvelAPI::ProjectChoice;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TagResponse;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::TimeEntrySuggestion;

// The facade's bulk update and project create already take only their
// documented success (200 and 201) and pass every other answer through
// normalizeError, as these operations need.

QCoro::Task<void> Tracker::bulkUpdate(std::vector<QString> ids, std::optional<QString> description,
                                      std::optional<ProjectChoice> project, std::optional<bool> isBillable,
                                      std::optional<std::vector<QString>> addTagIds,
                                      std::optional<std::vector<QString>> removeTagIds)
{
    const Alive self(this);
    const std::shared_ptr<QuorvelClient> api = m_edits;
    auto call = api->bulkUpdateTimeEntries(std::move(ids), m_workspace.id, std::move(description),
                                           std::move(project), isBillable, std::move(addTagIds),
                                           std::move(removeTagIds));
    // Nothing is changed here until the server has answered. If the request fails, the exception
    // leaves at this line and the entries stay as they were.
    const EntryList changed = co_await std::move(call);
    if (!self) co_return;
    changeServer([&](ServerEntries& server) {
        for (const auto& entry : changed) {
            server.upsert(entry);
            // The running entry is held apart from the list, so a changed entry that is also
            // running has to be replaced in both places.
            if (server.running && server.running->id == entry.id) server.running = entry;
        }
    });
}

QCoro::Task<void> Tracker::bulkDelete(std::vector<QString> ids)
{
    const Alive self(this);
    const std::shared_ptr<QuorvelClient> api = m_edits;
    // An entry with changes still queued is deleted through the outbox, as a
    // single delete is: a queued create and its delete fold into nothing, and
    // no queued change is sent after the entry is gone (a create would make it
    // again). Only the others go into the one request, and none is sent when
    // no other is left.
    QSet<QString> queued;
    // Read once, before the first await; which way each id goes is settled by the queue at this
    // moment. Without an outbox, all ids go into the one request.
    if (m_outbox)
        for (const auto& pending : m_outbox->pending()) queued.insert(pending.change.entryId());
    std::vector<QString> direct;
    std::vector<QString> throughOutbox;
    // Each id lands in exactly one of the two lists and keeps its order there. With a, b and c
    // given and b queued, a and c go directly and b through the outbox.
    for (auto& id : ids) (queued.contains(id) ? throughOutbox : direct).push_back(std::move(id));

    if (!direct.empty()) {
        // Copied before the next line moves the list into the request; the ids are needed again
        // once the server has answered.
        const QSet<QString> deleted(direct.begin(), direct.end());
        auto call = api->bulkDeleteTimeEntries(m_workspace.id, std::move(direct));
        co_await std::move(call);
        if (!self) co_return;
        // Reached only after the request succeeded, so a failed bulk delete removes no entry here
        // and starts none of the outbox deletes.
        changeServer([&](ServerEntries& server) { server.remove(deleted); });
    }
    // One after another, and the first error ends the loop. The tracker is tested before each
    // round because deleteById uses its members and the await before it may have outlived them.
    for (auto& id : throughOutbox) {
        if (!self) co_return;
        auto remove = deleteById(std::move(id));
        co_await std::move(remove);
    }
}

bool Tracker::containsIgnoringCase(const QString& text, const QString& part, const QLocale& locale)
{
    // Both texts are lowered by the same locale, so "meet" is found in "Weekly MEETING".
    return locale.toLower(text).contains(locale.toLower(part));
}

std::vector<TimeEntrySuggestion> Tracker::keptSuggestions(std::vector<TimeEntrySuggestion> suggestions,
                                                          const QString& text, const Catalog& catalog,
                                                          const QLocale& locale)
{
    std::vector<TimeEntrySuggestion> kept;
    for (auto& suggestion : suggestions) {
        // The pointer leads into the catalog and is used only within this round, with no await in
        // between. It is null for a suggestion without a project, and the name test is then
        // skipped.
        const ProjectResponse* project = suggestion.projectId ? catalog.project(suggestion.projectId) : nullptr;
        // A match in either the description or the project's name is enough: "web" keeps an entry
        // described as "Call" under the project "Website". An empty text keeps everything.
        if (text.isEmpty() || containsIgnoringCase(suggestion.description, text, locale)
            || (project && containsIgnoringCase(project->name, text, locale)))
            kept.push_back(std::move(suggestion));
    }
    return kept;
}

std::vector<QString> Tracker::keptDescriptions(std::vector<QString> descriptions, const QString& text,
                                               const QLocale& locale)
{
    // An empty text is contained in no description.
    if (text.isEmpty()) return {};
    const QString lowered = locale.toLower(text);
    std::vector<QString> kept;
    for (auto& description : descriptions) {
        const QString candidate = locale.toLower(description);
        // A description equal to the text apart from case would suggest what is already typed. For
        // "fix", "Fix login" is kept while "Fix" and "Review" are dropped.
        if (candidate.contains(lowered) && candidate != lowered) kept.push_back(std::move(description));
    }
    return kept;
}

QCoro::Task<std::vector<TimeEntrySuggestion>> Tracker::suggestEntries(QString text)
{
    const Alive self(this);
    // The trimmed text is both sent and used for the filter below, so blanks around the typed text
    // cannot make a good suggestion fail the match.
    const QString trimmed = trimmingWhitespaceAndNewlines(text);
    const std::shared_ptr<QuorvelClient> api = m_api;
    if (!api) co_return std::vector<TimeEntrySuggestion>{}; // a tracker without a server suggests nothing
    auto call = api->suggestTimeEntries(m_workspace.id, trimmed, 8);
    std::vector<TimeEntrySuggestion> suggestions = co_await std::move(call);
    if (!self) co_return std::vector<TimeEntrySuggestion>{};
    // The catalog is read as it is after the await, which is why the tracker must still exist
    // here.
    co_return keptSuggestions(std::move(suggestions), trimmed, m_catalog, QLocale());
}

QCoro::Task<std::vector<QString>> Tracker::suggestDescriptions(QString text, std::optional<QString> projectId)
{
    const Alive self(this);
    const QString trimmed = trimmingWhitespaceAndNewlines(text);
    const std::shared_ptr<QuorvelClient> api = m_api;
    if (!api) co_return std::vector<QString>{}; // a tracker without a server suggests nothing
    auto call = api->suggestDescriptions(m_workspace.id, trimmed, std::move(projectId), 8);
    std::vector<QString> descriptions = co_await std::move(call);
    // The filter itself needs no member; a tracker that is gone simply gives an empty list.
    if (!self) co_return std::vector<QString>{};
    co_return keptDescriptions(std::move(descriptions), trimmed, QLocale());
}

QCoro::Task<void> Tracker::refreshCatalog(bool reloadEntries)
{
    const Alive self(this);
    const std::shared_ptr<const QuorvelClient> api = m_api;
    auto call = m_catalog.refresh(api, m_workspace.id);
    // A failed catalog refresh is ignored, so the entries are still reloaded or the snapshot still
    // written. The snapshot is written directly only without a reload, because a refresh that
    // completes writes it itself.
    co_await quietly(std::move(call));
    if (!self) co_return;
    if (reloadEntries)
        co_await refresh();
    else
        co_await writeSnapshot();
}

bool Tracker::canCreateProjects() const
{
    // Admins are allowed even while no settings are loaded. For everyone else, missing settings
    // mean no.
    if (m_workspace.role == QuorvelAPI::WorkspaceRole::admin) return true;
    return m_settings && !m_settings->onlyAdminsCreateProjects;
}

bool Tracker::canCreateTags() const
{
    // The same order as for projects: the role first, then the workspace's own setting for tags,
    // with no permission while the settings are unknown.
    if (m_workspace.role == QuorvelAPI::WorkspaceRole::admin) return true;
    return m_settings && !m_settings->onlyAdminsCreateTags;
}

QCoro::Task<TagResponse> Tracker::createTag(QString name)
{
    const Alive self(this);
    const std::shared_ptr<QuorvelClient> api = m_edits;
    auto call = api->createTag(trimmingWhitespaceAndNewlines(name), m_workspace.id);
    TagResponse tag = co_await std::move(call);
    // The server's answer goes straight into the catalog, so the tag is known without a refresh.
    // The caller gets it even if the tracker is gone by now.
    if (self) m_catalog.upsertTag(tag);
    co_return tag;
}

QCoro::Task<ProjectResponse> Tracker::createProject(QString name)
{
    const Alive self(this);
    const std::shared_ptr<QuorvelClient> api = m_edits;
    // Archived projects count too.
    const QString color = ProjectColors::color(m_catalog.projects().size());
    auto call = api->createProject(trimmingWhitespaceAndNewlines(name), color, m_workspace.id);
    ProjectResponse project = co_await std::move(call);
    // Added from the server's answer rather than from the name sent, so the catalog holds the
    // project as the server stored it. The next createProject then counts it when picking a color.
    if (self) m_catalog.upsertProject(project);
    co_return project;
}

} // namespace QuorvelKit
