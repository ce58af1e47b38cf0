#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A member of a project, with the member's own rate on it.
struct ProjectMemberResponse {
    QString userId;
    QString fullName;
    QString email;
    bool isManager{};
    std::optional<double> hourlyRate;

    static constexpr auto fields()
    {
        using S = ProjectMemberResponse;
        return std::tuple{field("userId", &S::userId), field("fullName", &S::fullName), field("email", &S::email),
                          field("isManager", &S::isManager), field("hourlyRate", &S::hourlyRate)};
    }
    QUORVEL_RECORD(ProjectMemberResponse)
};

} // namespace QuorvelAPI
