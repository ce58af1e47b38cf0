#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Hands back the refresh token that is to stop working.
struct LogoutRequest {
    QString refreshToken;

    static constexpr auto fields() { return std::tuple{field("refreshToken", &LogoutRequest::refreshToken)}; }
    QUORVEL_RECORD(LogoutRequest)
};

} // namespace QuorvelAPI
