/*
 * Carries the address to invite and the role to give.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/WorkspaceRole.h"

namespace QuorvelAPI {

// Invites someone into a workspace.
struct InviteRequest {
    QString email;
    // May be left out, unlike the role in InvitationResponse, which is a plain value.
    std::optional<WorkspaceRole> role;

    static constexpr auto fields()
    {
        using S = InviteRequest;
        return std::tuple{field("email", &S::email),
                          field("role", &S::role)};
    }
    QUORVEL_RECORD(InviteRequest)
};

} // namespace QuorvelAPI
