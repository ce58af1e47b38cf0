#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The proposals that the server withdrew.
struct WithdrawAgentProposalsResponse {
    std::vector<QString> withdrawn;

    static constexpr auto fields()
    {
        return std::tuple{field("withdrawn", &WithdrawAgentProposalsResponse::withdrawn)};
    }
    QUORVEL_RECORD(WithdrawAgentProposalsResponse)
};

} // namespace QuorvelAPI
