#pragma once

#include "Coding/Record.h"
#include "Records/ProposedEntrySnapshotResponse.h"
#include "Records/ProposedFieldsResponse.h"
#include "Records/TimeEntryRequest.h"

namespace QuorvelAPI {

// A proposal waiting for the user's answer: a new entry, or (with
// `entryId`) a change of an existing one.
struct AgentProposalResponse {
    QString id;
    QString workspaceId;
    std::optional<QString> entryId;
    std::optional<ProposedEntrySnapshotResponse> original;
    ProposedFieldsResponse fields;
    QString reason;
    std::optional<QString> client; // the proposing agent's name
    Instant proposedAt;
    Instant expiresAt;
    std::optional<TimeEntryRequest> saves; // what adding it as proposed saves
    std::vector<QString> blocking;         // problems that stop adding it
    std::vector<QString> warnings;

    // Named fieldTable: `fields` is a member here.
    static constexpr auto fieldTable()
    {
        using S = AgentProposalResponse;
        return std::tuple{field("id", &S::id),
                          field("workspaceId", &S::workspaceId),
                          field("entryId", &S::entryId),
                          field("original", &S::original),
                          field("fields", &S::fields),
                          field("reason", &S::reason),
                          field("client", &S::client),
                          field("proposedAt", &S::proposedAt),
                          field("expiresAt", &S::expiresAt),
                          field("saves", &S::saves),
                          field("blocking", &S::blocking),
                          field("warnings", &S::warnings)};
    }
    QUORVEL_RECORD(AgentProposalResponse)
};

} // namespace QuorvelAPI
