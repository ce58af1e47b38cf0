#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The first half of a native passkey sign-in.
struct NativePasskeyOptionsResponse {
    QString optionsJson; // a JSON document carried as text, never parsed
    QString challengeToken;

    static constexpr auto fields()
    {
        using S = NativePasskeyOptionsResponse;
        return std::tuple{field("optionsJson", &S::optionsJson),
                          field("challengeToken", &S::challengeToken)};
    }
    QUORVEL_RECORD(NativePasskeyOptionsResponse)
};

} // namespace QuorvelAPI
