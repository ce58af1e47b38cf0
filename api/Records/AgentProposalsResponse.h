#pragma once

#include "Coding/Record.h"
#include "Records/AgentProposalResponse.h"
#include "Records/ProposalOutcomeResponse.h"

namespace QuorvelAPI {

// The proposals that wait for the user, and how earlier ones ended.
struct AgentProposalsResponse {
    std::vector<AgentProposalResponse> pending;
    std::vector<ProposalOutcomeResponse> outcomes;

    static constexpr auto fields()
    {
        using S = AgentProposalsResponse;
        return std::tuple{field("pending", &S::pending), field("outcomes", &S::outcomes)};
    }
    QUORVEL_RECORD(AgentProposalsResponse)
};

} // namespace QuorvelAPI
