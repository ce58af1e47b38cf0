#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The tokens of a desktop sign-in: a bearer token for the following requests
// and a refresh token that gets new tokens.
struct AuthTokensResponse {
    QString accessToken;
    Instant accessTokenExpiresAt;
    QString refreshToken;
    Instant refreshTokenExpiresAt;

    static constexpr auto fields()
    {
        using S = AuthTokensResponse;
        return std::tuple{field("accessToken", &S::accessToken), field("accessTokenExpiresAt", &S::accessTokenExpiresAt),
                          field("refreshToken", &S::refreshToken),
                          field("refreshTokenExpiresAt", &S::refreshTokenExpiresAt)};
    }
    QUORVEL_RECORD(AuthTokensResponse)
};

} // namespace QuorvelAPI
