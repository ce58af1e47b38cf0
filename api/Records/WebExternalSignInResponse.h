#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The web client's tokens after a browser sign-in through an outside provider.
struct WebExternalSignInResponse {
    QString accessToken;
    Instant accessTokenExpiresAt;
    bool newAccount{};
    std::optional<QString> returnTo;

    static constexpr auto fields()
    {
        using S = WebExternalSignInResponse;
        return std::tuple{field("accessToken", &S::accessToken),
                          field("accessTokenExpiresAt", &S::accessTokenExpiresAt),
                          field("newAccount", &S::newAccount),
                          field("returnTo", &S::returnTo)};
    }
    QUORVEL_RECORD(WebExternalSignInResponse)
};

} // namespace QuorvelAPI
