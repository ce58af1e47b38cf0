#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Saves a new passkey.
struct SavePasskeyRequest {
    QString credentialJson; // a JSON document carried as text, never parsed
    QString name;

    static constexpr auto fields()
    {
        using S = SavePasskeyRequest;
        return std::tuple{field("credentialJson", &S::credentialJson),
                          field("name", &S::name)};
    }
    QUORVEL_RECORD(SavePasskeyRequest)
};

} // namespace QuorvelAPI
