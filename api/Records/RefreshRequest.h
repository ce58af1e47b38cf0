#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Trades a refresh token for a new pair of tokens.
struct RefreshRequest {
    QString refreshToken;

    static constexpr auto fields() { return std::tuple{field("refreshToken", &RefreshRequest::refreshToken)}; }
    QUORVEL_RECORD(RefreshRequest)
};

} // namespace QuorvelAPI
