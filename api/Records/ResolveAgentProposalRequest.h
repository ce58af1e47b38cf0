#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The user's answer to a proposal that is not simply added: "saved" (with
// the entry saved for it) or "discarded".
struct ResolveAgentProposalRequest {
    QString outcome;
    std::optional<QString> entryId;

    static constexpr auto fields()
    {
        using S = ResolveAgentProposalRequest;
        return std::tuple{field("outcome", &S::outcome), field("entryId", &S::entryId)};
    }
    QUORVEL_RECORD(ResolveAgentProposalRequest)
};

} // namespace QuorvelAPI
