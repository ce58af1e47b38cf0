#pragma once

#include "Coding/Record.h"
#include "Records/AgentProposalResponse.h"
#include "Records/ProposalRefusalResponse.h"

namespace QuorvelAPI {

// The answer to submitting proposals: those made, and the items refused.
struct ProposalPlanResponse {
    std::vector<AgentProposalResponse> proposals;
    std::vector<ProposalRefusalResponse> refused;

    static constexpr auto fields()
    {
        using S = ProposalPlanResponse;
        return std::tuple{field("proposals", &S::proposals), field("refused", &S::refused)};
    }
    QUORVEL_RECORD(ProposalPlanResponse)
};

} // namespace QuorvelAPI
