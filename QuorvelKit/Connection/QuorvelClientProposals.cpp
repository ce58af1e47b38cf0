/*
 * Lists a workspace's pending agent proposals and applies, resolves or reopens single ones.
 * Marking as saved and discarding share one operation, resolveAgentProposal, and differ only in
 * the outcome text and the entryId they send. Requests about a single proposal carry both its id
 * and the workspace id in the path.
 */
#include "Connection/QuorvelClient.h"

#include "Connection/QuorvelClientCall.h"
#include "Operations/AgentProposalOperations.h"
#include "Proposals/ServerProposals.h"

namespace QuorvelKit {

using namespace QuorvelAPI;
using namespace QuorvelAPI::Operations;
using facade::expectOutcome;

QCoro::Task<ServerProposals> QuorvelClient::listAgentProposals(QString workspaceId) const
{
    return expectOutcome(m_api.listAgentProposals({.path = {std::move(workspaceId)}}),
                         [](const ListAgentProposals::Output& out) {
                             // Only the pending part of the reply is used; fromPending builds the
                             // result from it.
                             return ServerProposals::fromPending(out.ok().body.json().pending);
                         });
}

// Returns the time entry taken out of the reply, so the caller needs no second request to get it.
QCoro::Task<TimeEntryResponse> QuorvelClient::applyAgentProposal(QString proposalId, QString workspaceId) const
{
    return expectOutcome(
        m_api.applyAgentProposal({.path = {.workspaceId = std::move(workspaceId), .proposalId = std::move(proposalId)}}),
        [](const ApplyAgentProposal::Output& out) { return out.ok().body.json().entry; });
}

QCoro::Task<void> QuorvelClient::markAgentProposalSaved(QString proposalId, std::optional<QString> entryId,
                                                        QString workspaceId) const
{
    // An entryId of nullopt is passed on as it is; the outcome is still saved.
    return expectOutcome(
        m_api.resolveAgentProposal(
            {.path = {.workspaceId = std::move(workspaceId), .proposalId = std::move(proposalId)},
             .body = {{.outcome = QStringLiteral("saved"), .entryId = std::move(entryId)}}}),
        [](const ResolveAgentProposal::Output& out) { (void)out.noContent(); });
}

QCoro::Task<void> QuorvelClient::discardAgentProposal(QString proposalId, QString workspaceId) const
{
    // A discarded proposal has no time entry to point to, hence the fixed nullopt.
    return expectOutcome(
        m_api.resolveAgentProposal(
            {.path = {.workspaceId = std::move(workspaceId), .proposalId = std::move(proposalId)},
             .body = {{.outcome = QStringLiteral("discarded"), .entryId = std::nullopt}}}),
        [](const ResolveAgentProposal::Output& out) { (void)out.noContent(); });
}

QCoro::Task<void> QuorvelClient::reopenAgentProposal(QString proposalId, QString workspaceId) const
{
    return expectOutcome(
        m_api.reopenAgentProposal({.path = {.workspaceId = std::move(workspaceId), .proposalId = std::move(proposalId)}}),
        [](const ReopenAgentProposal::Output& out) { (void)out.noContent(); });
}

} // namespace QuorvelKit
