#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The answer to accepting an invitation.
struct AcceptedInvitationResponse {
    QString workspaceId; // the workspace the invitation opened

    static constexpr auto fields()
    {
        return std::tuple{field("workspaceId", &AcceptedInvitationResponse::workspaceId)};
    }
    QUORVEL_RECORD(AcceptedInvitationResponse)
};

} // namespace QuorvelAPI
