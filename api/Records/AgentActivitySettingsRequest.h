#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The whole agent-activity setting; both fields are always sent.
struct AgentActivitySettingsRequest {
    bool sync{};
    bool titles{};

    static constexpr auto fields()
    {
        using S = AgentActivitySettingsRequest;
        return std::tuple{field("sync", &S::sync),
                          field("titles", &S::titles)};
    }
    QUORVEL_RECORD(AgentActivitySettingsRequest)
};

} // namespace QuorvelAPI
