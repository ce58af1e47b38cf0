#pragma once

#include "Coding/Record.h"
#include "Records/AgentSessionUpload.h"

namespace QuorvelAPI {

// One batch of session summaries from this computer.
struct AgentActivityUploadRequest {
    QString deviceId;
    std::vector<AgentSessionUpload> sessions;

    static constexpr auto fields()
    {
        using S = AgentActivityUploadRequest;
        return std::tuple{field("deviceId", &S::deviceId), field("sessions", &S::sessions)};
    }
    QUORVEL_RECORD(AgentActivityUploadRequest)
};

} // namespace QuorvelAPI
