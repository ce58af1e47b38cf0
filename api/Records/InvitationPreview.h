/*
 * Pairs the invited address, the workspace and organization names, the inviter and the status with
 * their JSON keys. Unlike InvitationResponse it has no id, role or expiry time.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/InvitationStatus.h"

namespace QuorvelAPI {

// An invitation as the invited person sees it before accepting.
struct InvitationPreview {
    QString email;
    QString workspaceName;
    QString organizationName;
    QString invitedBy;
    // Starts as pending, the first enumerator, until a status is set.
    InvitationStatus status{};

    static constexpr auto fields()
    {
        using S = InvitationPreview;
        return std::tuple{field("email", &S::email),
                          field("workspaceName", &S::workspaceName),
                          field("organizationName", &S::organizationName),
                          field("invitedBy", &S::invitedBy),
                          field("status", &S::status)};
    }
    QUORVEL_RECORD(InvitationPreview)
};

} // namespace QuorvelAPI
