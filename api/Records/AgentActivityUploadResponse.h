#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// How many sessions of a batch the server saved.
struct AgentActivityUploadResponse {
    qint32 saved{};

    static constexpr auto fields() { return std::tuple{field("saved", &AgentActivityUploadResponse::saved)}; }
    QUORVEL_RECORD(AgentActivityUploadResponse)
};

} // namespace QuorvelAPI
