#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The access token of the web sign-in operations; no refresh token.
struct AccessTokenResponse {
    QString accessToken;
    Instant accessTokenExpiresAt;

    static constexpr auto fields()
    {
        using S = AccessTokenResponse;
        return std::tuple{field("accessToken", &S::accessToken),
                          field("accessTokenExpiresAt", &S::accessTokenExpiresAt)};
    }
    QUORVEL_RECORD(AccessTokenResponse)
};

} // namespace QuorvelAPI
