#pragma once

#include "Coding/Record.h"
#include "Records/ProjectProfitability.h"

namespace QuorvelAPI {

// The workspace's profitability report, one entry per project.
struct ProfitabilityResponse {
    QString currency; // of every amount in the response
    std::vector<ProjectProfitability> projects;

    static constexpr auto fields()
    {
        using S = ProfitabilityResponse;
        return std::tuple{field("currency", &S::currency), field("projects", &S::projects)};
    }
    QUORVEL_RECORD(ProfitabilityResponse)
};

} // namespace QuorvelAPI
