#pragma once

#include "Coding/Record.h"
#include "Records/AgentAccessResponse.h"

namespace QuorvelAPI {

// A signed-in session of one of the user's devices or agents.
struct SessionResponse {
    QString id;
    std::optional<QString> deviceName;
    Instant signedInAt;
    Instant lastActiveAt;
    bool isCurrent{}; // the session that made the request
    std::optional<AgentAccessResponse> agent; // present for a coding agent's session

    static constexpr auto fields()
    {
        using S = SessionResponse;
        return std::tuple{field("id", &S::id),
                          field("deviceName", &S::deviceName),
                          field("signedInAt", &S::signedInAt),
                          field("lastActiveAt", &S::lastActiveAt),
                          field("isCurrent", &S::isCurrent),
                          field("agent", &S::agent)};
    }
    QUORVEL_RECORD(SessionResponse)
};

} // namespace QuorvelAPI
