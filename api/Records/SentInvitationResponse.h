/*
 * Joins a nested invitation record with its link and a mail flag, and fields() gives each of the
 * three its key.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/InvitationResponse.h"

namespace QuorvelAPI {

// The answer to sending or resending an invitation.
struct SentInvitationResponse {
    InvitationResponse invitation;
    QString inviteUrl;
    // The braces start it at false, so a default-built record claims no sent mail.
    bool emailSent{};

    static constexpr auto fields()
    {
        using S = SentInvitationResponse;
        return std::tuple{field("invitation", &S::invitation),
                          field("inviteUrl", &S::inviteUrl),
                          field("emailSent", &S::emailSent)};
    }
    QUORVEL_RECORD(SentInvitationResponse)
};

} // namespace QuorvelAPI
