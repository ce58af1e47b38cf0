/*
 * Turns the server's list of pending proposals into the app's own records, and gathers the
 * findings on each one under its id. Each response passes through small converters for its
 * proposed fields and its original entry, which share one rule for splits. The proposals keep the
 * server's order.
 */
#include "Proposals/ServerProposals.h"

#include "Records/AgentProposalResponse.h"

namespace QuorvelKit {

namespace {

// Fewer than two shares give an empty list, because the app's records hold either no shares or at
// least two. The single share's values are dropped here; callers take project, task and billable
// flag from the enclosing record.
std::vector<SplitPart> parts(const std::vector<QuorvelAPI::TimeShareResponse>& shares)
{
    std::vector<SplitPart> result;
    if (shares.size() < 2) return result;
    result.reserve(shares.size());
    for (const auto& s : shares)
        result.push_back(SplitPart{.projectId = s.projectId,
                                   .taskId = s.taskId,
                                   .isBillable = s.isBillable,
                                   .percent = qint64(s.percent),
                                   .description = s.description});
    return result;
}

EntryRequest snapshotRequest(const QuorvelAPI::ProposedEntrySnapshotResponse& snapshot)
{
    // The tag list is not filled in, so a request built from a snapshot has no tags.
    EntryDetails details;
    details.description = snapshot.description;
    details.projectId = snapshot.projectId;
    details.taskId = snapshot.taskId;
    details.isBillable = snapshot.isBillable;
    details.shares = parts(snapshot.shares);
    return EntryRequest{.details = std::move(details),
                        .start = snapshot.start,
                        .stop = snapshot.stop,
                        .describeParts = std::nullopt};
}

AgentProposal::Fields proposedFields(const QuorvelAPI::ProposedFieldsResponse& fields)
{
    // Absent values stay absent, which later means that the entry keeps what it has.
    AgentProposal::Fields result{.start = fields.start, .stop = fields.stop, .description = fields.description};
    if (fields.work)
        result.work = AgentProposal::Work{.projectId = fields.work->projectId,
                                          .taskId = fields.work->taskId,
                                          .isBillable = fields.work->isBillable,
                                          .shares = parts(fields.work->shares)};
    return result;
}

} // namespace

size_t qHash(const ServerProposals& proposals, size_t seed)
{
    // Each result seeds the next step, so the order of the proposals, and of the issues under an
    // id, affects the hash.
    seed = qHashRange(proposals.pending.begin(), proposals.pending.end(), seed);
    for (const auto& [id, issues] : proposals.issues) {
        seed = qHash(id, seed);
        seed = qHashRange(issues.begin(), issues.end(), seed);
    }
    return seed;
}

ServerProposals ServerProposals::fromPending(const std::vector<QuorvelAPI::AgentProposalResponse>& pending)
{
    ServerProposals result;
    result.pending.reserve(pending.size());
    for (const auto& p : pending) {
        AgentProposal proposal{.id = p.id,
                               .workspaceId = p.workspaceId,
                               .entryId = p.entryId,
                               .original = std::nullopt,
                               .fields = proposedFields(p.fields),
                               .reason = p.reason,
                               .client = p.client,
                               .proposedAt = p.proposedAt};
        if (p.original) proposal.original = snapshotRequest(*p.original);
        result.pending.push_back(std::move(proposal));

        // Blocking messages come before warnings, each in the server's order: one blocking message
        // and two warnings give three issues flagged true, false, false.
        std::vector<AgentProposals::Issue> issues;
        issues.reserve(p.blocking.size() + p.warnings.size());
        for (const auto& text : p.blocking) issues.push_back({.message = text, .blocking = true});
        for (const auto& text : p.warnings) issues.push_back({.message = text, .blocking = false});
        // An id gets an entry even when it has no issues. If an id came twice, the later issues
        // would replace the earlier ones, while both proposals would stay in the list. The key is
        // read from the response, as `proposal` has already been moved from.
        result.issues[p.id] = std::move(issues);
    }
    return result;
}

} // namespace QuorvelKit
