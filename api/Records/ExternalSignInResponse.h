#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The tokens of a browser sign-in through an outside provider.
struct ExternalSignInResponse {
    QString accessToken;
    Instant accessTokenExpiresAt;
    QString refreshToken;
    Instant refreshTokenExpiresAt;
    bool newAccount{}; // true when this sign-in created the account

    static constexpr auto fields()
    {
        using S = ExternalSignInResponse;
        return std::tuple{field("accessToken", &S::accessToken),
                          field("accessTokenExpiresAt", &S::accessTokenExpiresAt),
                          field("refreshToken", &S::refreshToken),
                          field("refreshTokenExpiresAt", &S::refreshTokenExpiresAt),
                          field("newAccount", &S::newAccount)};
    }
    QUORVEL_RECORD(ExternalSignInResponse)
};

} // namespace QuorvelAPI
