#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The second half of a native passkey sign-in.
struct NativePasskeyLoginRequest {
    QString challengeToken; // as the options gave it
    QString credentialJson; // a JSON document carried as text, never parsed
    std::optional<QString> deviceName;

    static constexpr auto fields()
    {
        using S = NativePasskeyLoginRequest;
        return std::tuple{field("challengeToken", &S::challengeToken),
                          field("credentialJson", &S::credentialJson),
                          field("deviceName", &S::deviceName)};
    }
    QUORVEL_RECORD(NativePasskeyLoginRequest)
};

} // namespace QuorvelAPI
