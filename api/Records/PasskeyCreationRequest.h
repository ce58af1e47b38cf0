#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Asks for the options of a new passkey.
struct PasskeyCreationRequest {
    std::optional<QString> password;

    static constexpr auto fields() { return std::tuple{field("password", &PasskeyCreationRequest::password)}; }
    QUORVEL_RECORD(PasskeyCreationRequest)
};

} // namespace QuorvelAPI
