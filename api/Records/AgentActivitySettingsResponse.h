#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Whether agent activity and session titles are synced to the account.
struct AgentActivitySettingsResponse {
    bool sync{};
    bool titles{};
    std::optional<Instant> syncedSince; // start of the current syncing period

    static constexpr auto fields()
    {
        using S = AgentActivitySettingsResponse;
        return std::tuple{field("sync", &S::sync),
                          field("titles", &S::titles),
                          field("syncedSince", &S::syncedSince)};
    }
    QUORVEL_RECORD(AgentActivitySettingsResponse)
};

} // namespace QuorvelAPI
