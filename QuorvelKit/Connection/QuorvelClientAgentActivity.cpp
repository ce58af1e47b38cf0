/*
 * Carries agent activity, repository links and split suggestion dismissals between the app and the
 * server. Two static converters turn the app's own types into request records: uploadRecord serves
 * uploadAgentSessions, and repositoryLinkRequest serves linkRepository. The other calls pass their
 * arguments on unconverted. All requests end in expectOutcome, which accepts one kind of answer
 * and normalizes failures.
 */
#include "Connection/QuorvelClient.h"

#include "Activity/AgentSessionUpload.h"
#include "Activity/BranchRule.h"
#include "Connection/IntegerRangeError.h"
#include "Connection/QuorvelClientCall.h"
#include "Operations/AgentActivityAccountOperations.h"
#include "Operations/SplitSuggestionOperations.h"
#include "Records/AgentSessionUpload.h"
#include "Records/RepositoryLinkRequest.h"

namespace QuorvelKit {

using namespace QuorvelAPI::Operations;
using facade::expectOutcome;

// Both namespaces have a type called AgentSessionUpload, so the names are spelled out in full:
// QuorvelKit's is the input, QuorvelAPI's the record that is sent. The upload is only read, and
// its fields are copied.
QuorvelAPI::AgentSessionUpload QuorvelClient::uploadRecord(const QuorvelKit::AgentSessionUpload& upload)
{
    QuorvelAPI::AgentSessionUpload record;
    record.source = AgentSources::name(upload.source);
    record.sessionId = upload.sessionID;
    record.parentSessionId = upload.parentSessionID;
    // Without a repository the optional field stays unset, rather than holding a record with blank
    // strings.
    if (upload.repository)
        record.repository =
            QuorvelAPI::AgentRepositoryDto{.identity = upload.repository->identity, .name = upload.repository->name};
    record.title = upload.title;
    record.branches = upload.branches;
    record.touches = upload.touches;
    record.runs.reserve(upload.runs.size());
    for (const auto& run : upload.runs) record.runs.push_back({.start = run.start, .end = run.end});
    // The version passes a range check on its way into the record's field; the string tells the
    // check which field it concerns.
    record.parserVersion = IntegerRangeError::checked(upload.parserVersion, "parserVersion");
    return record;
}

QuorvelAPI::RepositoryLinkRequest
QuorvelClient::repositoryLinkRequest(QString identity, QString name, std::optional<QString> projectId, bool noProject,
                                     const std::optional<std::vector<BranchRule>>& rules)
{
    QuorvelAPI::RepositoryLinkRequest request;
    request.repository = {.identity = std::move(identity), .name = std::move(name)};
    request.projectId = std::move(projectId);
    // Written only when true; for false the field keeps its default instead of carrying an
    // explicit false.
    if (noProject) request.noProject = true;
    // No rules and an empty list differ: nullopt leaves branchRules unset, while an empty vector
    // sets it to an empty list.
    if (rules) {
        std::vector<QuorvelAPI::BranchRuleDto> dtos;
        dtos.reserve(rules->size());
        for (const auto& rule : *rules) dtos.push_back(rule.dto());
        request.branchRules = std::move(dtos);
    }
    return request;
}

QCoro::Task<QuorvelAPI::AgentActivitySettingsResponse> QuorvelClient::updateAgentActivitySettings(bool sync,
                                                                                                 bool titles) const
{
    // Both switches go out every time, so a caller changing one must pass the present value of the
    // other.
    return expectOutcome(m_api.updateAgentActivitySettings({.body = {{.sync = sync, .titles = titles}}}),
                         [](const UpdateAgentActivitySettings::Output& out) { return out.ok().body.json(); });
}

// Sends the whole batch as one request; an empty batch still sends one, with an empty list.
QCoro::Task<void> QuorvelClient::uploadAgentSessions(std::vector<QuorvelKit::AgentSessionUpload> sessions,
                                                     QString deviceId) const
{
    QuorvelAPI::AgentActivityUploadRequest body{.deviceId = std::move(deviceId), .sessions = {}};
    body.sessions.reserve(sessions.size());
    // Conversion runs before the request exists. If one session throws here, nothing of the batch
    // is sent, and the error reaches the awaiting caller without passing normalizeError.
    for (const auto& s : sessions) body.sessions.push_back(uploadRecord(s));
    // The task gets a name before it is awaited, so no temporaries live across the co_await. The
    // ok() call only checks the answer; its body is ignored.
    QCoro::Task<void> call = expectOutcome(m_api.uploadAgentSessions({.body = {std::move(body)}}),
                                           [](const UploadAgentSessions::Output& out) { (void)out.ok(); });
    co_await std::move(call);
}

QCoro::Task<std::vector<QuorvelAPI::RepositoryLinkResponse>> QuorvelClient::listRepositoryLinks() const
{
    // The query flag is fixed to true; callers have no way to turn it off.
    return expectOutcome(m_api.listRepositoryLinks({.query = {.includeNoProject = true}}),
                         [](const ListRepositoryLinks::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::linkRepository(QString identity, QString name, std::optional<QString> projectId,
                                                bool noProject, QString workspaceId,
                                                std::optional<std::vector<BranchRule>> branchRules) const
{
    // The workspace goes into the path and everything else into the body. branchRules is not moved
    // because the converter takes it by const reference and copies the rules into new records.
    return expectOutcome(
        m_api.linkRepository({.path = {std::move(workspaceId)},
                              .body = {repositoryLinkRequest(std::move(identity), std::move(name),
                                                             std::move(projectId), noProject, branchRules)}}),
        [](const LinkRepository::Output& out) { (void)out.noContent(); });
}

QCoro::Task<std::vector<QString>> QuorvelClient::listIgnoredRepositories() const
{
    return expectOutcome(m_api.listIgnoredRepositories({}),
                         [](const ListIgnoredRepositories::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::ignoreRepository(QString hash) const
{
    // The hash is put into the path as given; nothing here computes it from a repository's
    // identity.
    return expectOutcome(m_api.ignoreRepository({.path = {std::move(hash)}}),
                         [](const IgnoreRepository::Output& out) { (void)out.noContent(); });
}

QCoro::Task<void> QuorvelClient::unignoreRepository(QString hash) const
{
    return expectOutcome(m_api.unignoreRepository({.path = {std::move(hash)}}),
                         [](const UnignoreRepository::Output& out) { (void)out.noContent(); });
}

QCoro::Task<std::vector<QString>> QuorvelClient::listSplitSuggestionDismissals() const
{
    return expectOutcome(m_api.listSplitSuggestionDismissals({}),
                         [](const ListSplitSuggestionDismissals::Output& out) { return out.ok().body.json(); });
}

QCoro::Task<void> QuorvelClient::dismissSplitSuggestion(QString entryId, QString workspaceId) const
{
    // Both ids are strings and the parameters run in the opposite order to the path fields, so
    // swapped arguments would still compile. The designators keep the mapping visible.
    return expectOutcome(
        m_api.dismissSplitSuggestion({.path = {.workspaceId = std::move(workspaceId), .entryId = std::move(entryId)}}),
        [](const DismissSplitSuggestion::Output& out) { (void)out.noContent(); });
}

} // namespace QuorvelKit
