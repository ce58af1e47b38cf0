#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The body that adds or changes a member of a project.
struct ProjectMemberRequest {
    std::optional<bool> isManager;
    std::optional<double> hourlyRate;
    std::optional<QString> hourlyRateFrom; // day as text

    static constexpr auto fields()
    {
        using S = ProjectMemberRequest;
        return std::tuple{field("isManager", &S::isManager), field("hourlyRate", &S::hourlyRate),
                          field("hourlyRateFrom", &S::hourlyRateFrom)};
    }
    QUORVEL_RECORD(ProjectMemberRequest)
};

} // namespace QuorvelAPI
