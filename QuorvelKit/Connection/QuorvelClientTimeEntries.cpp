/*
 * Reads, creates, changes, stops and deletes time entries, singly or in bulk, and covers the
 * lists, suggestions and settings used with them. Most methods build a typed request, start it on
 * m_api and let expectOutcome turn the output into a plain value. Creating an entry is the
 * exception: createdEntry accepts two success outcomes, and only the EntryRequest overload adds
 * normalized around it. Update, stop and single delete also send the caller's version through
 * ifMatch. These methods are not coroutines, so request building happens before a task is
 * returned.
 */
#include "Connection/QuorvelClient.h"

#include "Connection/APIError.h"
#include "Connection/QuorvelClientCall.h"
#include "Entries/EntryRequest.h"
#include "Operations/ClientOperations.h"
#include "Operations/CurrentUserOperations.h"
#include "Operations/ProjectOperations.h"
#include "Operations/TagOperations.h"
#include "Operations/TimeEntryOperations.h"
#include "Operations/TimeEntrySuggestionOperations.h"
#include "Operations/WorkspaceSettingsOperations.h"
#include "Records/ProjectChoice.h"
#include "Records/TimeEntryRequest.h"

namespace QuorvelKit {

using namespace QuorvelAPI;
using namespace QuorvelAPI::Operations;
using facade::expectOutcome;
using facade::ifMatch;

namespace {

// The record form of createTimeEntry: 200 and 201 succeed, any other outcome
// is APIError{500}; the call's own failures go up as they are.
QCoro::Task<TimeEntryResponse> createdEntry(QCoro::Task<CreateTimeEntry::Output> call)
{
    // The output is awaited directly, not through expectOutcome, which is why failures of the call
    // are not normalized at this level. Both success types carry the same JSON type, so the caller
    // cannot tell a 200 from a 201.
    const CreateTimeEntry::Output output = co_await std::move(call);
    if (const auto* ok = std::get_if<Ok<JsonResponseBody<TimeEntryResponse>>>(&output.value))
        co_return TimeEntryResponse(ok->body.json());
    if (const auto* created = std::get_if<Created<JsonResponseBody<TimeEntryResponse>>>(&output.value))
        co_return TimeEntryResponse(created->body.json());
    throw APIError(500);
}

// 204 is no running entry; a status the operation does not document is an
// APIError of that status.
QCoro::Task<std::optional<TimeEntryResponse>> currentEntry(const QuorvelAPI::Client& api)
{
    // The lambda states its return type because its branches return nullopt and an entry, which
    // would not deduce to one type.
    return expectOutcome(api.getCurrentTimeEntry({}),
                         [](const GetCurrentTimeEntry::Output& out) -> std::optional<TimeEntryResponse> {
                             // This test comes first so that an undocumented status keeps its own
                             // number: a 418 becomes APIError(418). Of the rest, 204 becomes
                             // nullopt and everything else is read as ok.
                             if (const auto* other = out.undocumented()) throw APIError(other->statusCode);
                             if (out.holds<NoContent>()) return std::nullopt;
                             return out.ok().body.json();
                         });
}

// Every failure of the call passes once through normalizeError.
QCoro::Task<TimeEntryResponse> normalized(QCoro::Task<TimeEntryResponse> call)
{
    // The lambda returns the entry unchanged; expectOutcome is used here only for its handling of
    // failures.
    return facade::expectOutcome(std::move(call), [](const TimeEntryResponse& entry) { return entry; });
}

} // namespace

QCoro::Task<std::vector<TimeEntryResponse>> QuorvelClient::listTimeEntries(QString workspaceId, Instant from,
                                                                           Instant to) const
{
    // Both instants go into the query exactly as given; their order is not checked here.
    return expectOutcome(m_api.listTimeEntries({.path = {workspaceId}, .query = {.from = from, .to = to}}),
                         [](const ListTimeEntries::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<std::optional<TimeEntryResponse>> QuorvelClient::currentTimeEntry() const
{
    return currentEntry(m_api);
}

QCoro::Task<std::optional<TimeEntryResponse>> QuorvelClient::currentTimeEntry(CancelToken cancel) const
{
    // As with the reports, the request runs on the client tied to the token. currentEntry can take
    // that client by reference, since it is no coroutine and uses it only before returning.
    const facade::Cancellable call(m_api, cancel);
    return facade::untilCancelled(cancel, call.abort, currentEntry(call.api));
}

// The caller supplies the id, which with merges into the request body. Failures arrive as
// createdEntry leaves them; callers who want them normalized use the overload below.
QCoro::Task<TimeEntryResponse> QuorvelClient::createTimeEntry(QString id, TimeEntryRequest body,
                                                              QString workspaceId) const
{
    return createdEntry(m_api.createTimeEntry(
        {.path = {workspaceId}, .body = {CreateTimeEntryRequest::with(std::move(id), body)}}));
}

QCoro::Task<TimeEntryResponse> QuorvelClient::createTimeEntry(QString id, EntryRequest request,
                                                              QString workspaceId) const
{
    // Delegates to the record overload and wraps its task, so a failure is normalized once, here.
    // Adding the same step to createdEntry would do it twice. An exception from apiBody is thrown
    // straight to the caller, because it runs before any task exists.
    return normalized(createTimeEntry(std::move(id), request.apiBody(), std::move(workspaceId)));
}

QCoro::Task<TimeEntryResponse> QuorvelClient::updateTimeEntry(QString entryId, QString workspaceId,
                                                              EntryRequest request,
                                                              std::optional<QString> version) const
{
    UpdateTimeEntry::Headers headers;
    // In HTTP, If-Match asks the server to act only if the resource still matches the given
    // version, which guards against overwriting a newer change. The version is the caller's; no
    // method here looks up the current one.
    headers.ifMatch = ifMatch(version);
    return expectOutcome(m_api.updateTimeEntry({.path = {.workspaceId = workspaceId, .entryId = entryId},
                                                .headers = headers,
                                                .body = {request.apiBody()}}),
                         [](const UpdateTimeEntry::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<TimeEntryResponse> QuorvelClient::stopTimeEntry(QString entryId, QString workspaceId,
                                                            std::optional<Instant> stop,
                                                            std::optional<QString> version) const
{
    StopTimeEntry::Headers headers;
    headers.ifMatch = ifMatch(version);
    // A request body is built even when stop is nullopt; the empty optional then travels inside
    // it. The body type is spelled out in full here, unlike in the neighbouring calls.
    return expectOutcome(m_api.stopTimeEntry({.path = {.workspaceId = workspaceId, .entryId = entryId},
                                              .headers = headers,
                                              .body = RequestBody<StopTimeEntryRequest>{{.stop = stop}}}),
                         [](const StopTimeEntry::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::deleteTimeEntry(QString entryId, QString workspaceId,
                                                 std::optional<QString> version) const
{
    // Deleting carries the same version condition as update and stop. The bulk calls below take no
    // version, so they offer no such condition.
    DeleteTimeEntry::Headers headers;
    headers.ifMatch = ifMatch(version);
    return expectOutcome(
        m_api.deleteTimeEntry({.path = {.workspaceId = workspaceId, .entryId = entryId}, .headers = headers}),
        [](const DeleteTimeEntry::Output& out) { (void)out.noContent(); });
}

QCoro::Task<std::vector<TimeEntryResponse>>
QuorvelClient::bulkUpdateTimeEntries(std::vector<QString> ids, QString workspaceId,
                                     std::optional<QString> description, std::optional<ProjectChoice> project,
                                     std::optional<bool> isBillable, std::optional<std::vector<QString>> addTagIds,
                                     std::optional<std::vector<QString>> removeTagIds) const
{
    // Each optional is handed over as received, so nullopt stays distinct from a value that
    // happens to be empty: an empty description or an empty tag list is still a set field. All the
    // ids share this one set of changes, and the reply is a list of entries.
    BulkUpdateTimeEntriesRequest body{.ids = std::move(ids),
                                      .description = std::move(description),
                                      .project = std::move(project),
                                      .isBillable = isBillable,
                                      .addTagIds = std::move(addTagIds),
                                      .removeTagIds = std::move(removeTagIds)};
    return expectOutcome(m_api.bulkUpdateTimeEntries({.path = {workspaceId}, .body = {std::move(body)}}),
                         [](const BulkUpdateTimeEntries::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::bulkDeleteTimeEntries(QString workspaceId, std::vector<QString> ids) const
{
    // An empty ids list is not caught here: the request is sent all the same. Callers who want to
    // avoid that must test the list first.
    return expectOutcome(
        m_api.bulkDeleteTimeEntries({.path = {workspaceId}, .body = {{.ids = std::move(ids)}}}),
        [](const BulkDeleteTimeEntries::Output& out) { (void)out.noContent(); });
}

QCoro::Task<std::vector<TimeEntrySuggestion>> QuorvelClient::suggestTimeEntries(QString workspaceId, QString search,
                                                                                qint32 limit) const
{
    std::optional<QString> searched;
    // An empty or null search becomes an absent query value instead of an empty one. Text is not
    // trimmed, so a single space still counts as a search.
    if (!search.isEmpty()) searched = search;
    return expectOutcome(
        m_api.suggestTimeEntries({.path = {workspaceId}, .query = {.search = searched, .limit = limit}}),
        [](const SuggestTimeEntries::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<std::vector<QString>> QuorvelClient::suggestDescriptions(QString workspaceId, QString search,
                                                                     std::optional<QString> projectId,
                                                                     qint32 limit) const
{
    std::optional<QString> searched;
    // Same rule as in suggestTimeEntries. It applies to search only: projectId is passed on
    // unchanged, even when it holds an empty string.
    if (!search.isEmpty()) searched = search;
    return expectOutcome(
        m_api.suggestDescriptions(
            {.path = {workspaceId}, .query = {.search = searched, .projectId = projectId, .limit = limit}}),
        [](const SuggestDescriptions::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<WorkspaceSettingsResponse> QuorvelClient::workspaceSettings(QString workspaceId) const
{
    return expectOutcome(m_api.getWorkspaceSettings({.path = {workspaceId}}),
                         [](const GetWorkspaceSettings::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<std::vector<ProjectResponse>> QuorvelClient::listProjects(QString workspaceId,
                                                                      bool includeArchived) const
{
    // The flag is set in the query for false as well as true, so the choice does not rest on a
    // default elsewhere. listClients does the same.
    return expectOutcome(
        m_api.listProjects({.path = {workspaceId}, .query = {.includeArchived = includeArchived}}),
        [](const ListProjects::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<std::vector<ClientResponse>> QuorvelClient::listClients(QString workspaceId, bool includeArchived) const
{
    return expectOutcome(
        m_api.listClients({.path = {workspaceId}, .query = {.includeArchived = includeArchived}}),
        [](const ListClients::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<std::vector<TagResponse>> QuorvelClient::listTags(QString workspaceId) const
{
    return expectOutcome(m_api.listTags({.path = {workspaceId}}),
                         [](const ListTags::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<TagResponse> QuorvelClient::createTag(QString name, QString workspaceId) const
{
    // The expected outcome is created, so the returned tag is the one in the server's reply, not
    // one put together from the name.
    return expectOutcome(m_api.createTag({.path = {workspaceId}, .body = {{.name = std::move(name)}}}),
                         [](const CreateTag::Output& out) { return out.created().body.json(); });
}

QCoro::Task<ProjectResponse> QuorvelClient::createProject(QString name, QString color, QString workspaceId) const
{
    // Only name and color are filled in; the other fields of ProjectRequest keep their defaults.
    // Neither string is checked here.
    ProjectRequest body;
    body.name = std::move(name);
    body.color = std::move(color);
    return expectOutcome(m_api.createProject({.path = {workspaceId}, .body = {std::move(body)}}),
                         [](const CreateProject::Output& out) { return out.created().body.json(); });
}

} // namespace QuorvelKit
