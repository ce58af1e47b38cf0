/*
 * Describes one member of a workspace, with identity, role, joining time and two optional amounts,
 * each bound to its JSON key.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/WorkspaceRole.h"

namespace QuorvelAPI {

// A member of a workspace.
struct MemberResponse {
    QString userId;
    QString fullName;
    QString email;
    WorkspaceRole role{};
    Instant joinedAt;
    // Absent differs from 0.0 for both amounts, so test for a value before calculating with them.
    std::optional<double> hourlyRate;
    std::optional<double> laborCost;

    static constexpr auto fields()
    {
        using S = MemberResponse;
        return std::tuple{field("userId", &S::userId),
                          field("fullName", &S::fullName),
                          field("email", &S::email),
                          field("role", &S::role),
                          field("joinedAt", &S::joinedAt),
                          field("hourlyRate", &S::hourlyRate),
                          field("laborCost", &S::laborCost)};
    }
    QUORVEL_RECORD(MemberResponse)
};

} // namespace QuorvelAPI
