#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Ends a browser sign-in through an outside provider.
struct ExternalExchangeRequest {
    QString code; // one-time code from the callback
    QString codeVerifier; // PKCE verifier
    std::optional<QString> deviceName;

    static constexpr auto fields()
    {
        using S = ExternalExchangeRequest;
        return std::tuple{field("code", &S::code),
                          field("codeVerifier", &S::codeVerifier),
                          field("deviceName", &S::deviceName)};
    }
    QUORVEL_RECORD(ExternalExchangeRequest)
};

} // namespace QuorvelAPI
