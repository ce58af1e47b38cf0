#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The agent proposals to withdraw.
struct WithdrawAgentProposalsRequest {
    std::vector<QString> ids;

    static constexpr auto fields() { return std::tuple{field("ids", &WithdrawAgentProposalsRequest::ids)}; }
    QUORVEL_RECORD(WithdrawAgentProposalsRequest)
};

} // namespace QuorvelAPI
