#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The web client's passkey sign-in; no challenge token.
struct PasskeyLoginRequest {
    QString credentialJson; // a JSON document carried as text, never parsed
    std::optional<QString> deviceName;

    static constexpr auto fields()
    {
        using S = PasskeyLoginRequest;
        return std::tuple{field("credentialJson", &S::credentialJson),
                          field("deviceName", &S::deviceName)};
    }
    QUORVEL_RECORD(PasskeyLoginRequest)
};

} // namespace QuorvelAPI
