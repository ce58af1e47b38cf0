/*
 * Joins the user's decision to the full authorization request it concerns, along with the chosen
 * workspace and the write permission.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/OAuthAuthorizationRequest.h"

namespace QuorvelAPI {

// The user's answer to an agent authorization request.
struct OAuthConsentRequest {
    OAuthAuthorizationRequest request;
    // Has three states: absent, false and true, so no answer can be told from a refusal.
    std::optional<bool> approve;
    std::optional<QString> workspaceId;
    std::optional<bool> allowWrite;

    static constexpr auto fields()
    {
        using S = OAuthConsentRequest;
        return std::tuple{field("request", &S::request),
                          field("approve", &S::approve),
                          field("workspaceId", &S::workspaceId),
                          field("allowWrite", &S::allowWrite)};
    }
    QUORVEL_RECORD(OAuthConsentRequest)
};

} // namespace QuorvelAPI
