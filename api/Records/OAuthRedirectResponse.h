#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Where the user's browser goes after the consent.
struct OAuthRedirectResponse {
    QString redirectUrl;

    static constexpr auto fields() { return std::tuple{field("redirectUrl", &OAuthRedirectResponse::redirectUrl)}; }
    QUORVEL_RECORD(OAuthRedirectResponse)
};

} // namespace QuorvelAPI
