/*
 * Describes one workspace invitation, with fields() binding each member to its JSON key.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/WorkspaceRole.h"

namespace QuorvelAPI {

// An invitation into a workspace.
struct InvitationResponse {
    QString id;
    QString email;
    WorkspaceRole role{};
    Instant expiresAt;
    // A value of its own, not derived here from expiresAt, so code that builds or changes a record
    // by hand must set both.
    bool isExpired{};
    QString invitedBy;

    static constexpr auto fields()
    {
        using S = InvitationResponse;
        return std::tuple{field("id", &S::id),
                          field("email", &S::email),
                          field("role", &S::role),
                          field("expiresAt", &S::expiresAt),
                          field("isExpired", &S::isExpired),
                          field("invitedBy", &S::invitedBy)};
    }
    QUORVEL_RECORD(InvitationResponse)
};

} // namespace QuorvelAPI
