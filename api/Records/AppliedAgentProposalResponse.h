#pragma once

#include "Coding/Record.h"
#include "Records/TimeEntryResponse.h"

namespace QuorvelAPI {

// The answer to adding a proposal as proposed: the entry it saved.
struct AppliedAgentProposalResponse {
    QString proposalId;
    TimeEntryResponse entry;

    static constexpr auto fields()
    {
        using S = AppliedAgentProposalResponse;
        return std::tuple{field("proposalId", &S::proposalId), field("entry", &S::entry)};
    }
    QUORVEL_RECORD(AppliedAgentProposalResponse)
};

} // namespace QuorvelAPI
