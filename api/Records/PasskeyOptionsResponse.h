#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Passkey registration or sign-in options.
struct PasskeyOptionsResponse {
    QString optionsJson; // a JSON document carried as text, never parsed

    static constexpr auto fields() { return std::tuple{field("optionsJson", &PasskeyOptionsResponse::optionsJson)}; }
    QUORVEL_RECORD(PasskeyOptionsResponse)
};

} // namespace QuorvelAPI
