/*
 * Carries one project's latest activity time and a number of seconds, with a field table that
 * pairs each member with its key.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Recent agent activity on one project.
struct AgentsNowResponse {
    QString projectId;
    Instant lastAt;
    qint64 seconds{};

    static constexpr auto fields()
    {
        using S = AgentsNowResponse;
        return std::tuple{field("projectId", &S::projectId), field("lastAt", &S::lastAt),
                          field("seconds", &S::seconds)};
    }
    QUORVEL_RECORD(AgentsNowResponse)
};

} // namespace QuorvelAPI
