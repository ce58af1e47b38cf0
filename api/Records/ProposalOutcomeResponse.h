#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// How a proposal ended. `outcome` is the server's text, any text.
struct ProposalOutcomeResponse {
    QString proposalId;
    QString outcome;
    std::optional<QString> entryId; // the entry that came of it
    Instant at;

    static constexpr auto fields()
    {
        using S = ProposalOutcomeResponse;
        return std::tuple{field("proposalId", &S::proposalId), field("outcome", &S::outcome),
                          field("entryId", &S::entryId), field("at", &S::at)};
    }
    QUORVEL_RECORD(ProposalOutcomeResponse)
};

} // namespace QuorvelAPI
