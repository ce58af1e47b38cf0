/*
 * Holds a member update in which every value is optional, so a default-built request carries no
 * change at all.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/WorkspaceRole.h"

namespace QuorvelAPI {

// Changes a member's role and rates.
struct UpdateMemberRequest {
    std::optional<WorkspaceRole> role;
    std::optional<double> hourlyRate;
    // This is text, not an Instant. The struct allows it without an hourlyRate, so the caller must
    // keep the pair consistent.
    std::optional<QString> hourlyRateFrom;
    std::optional<double> laborCost;
    std::optional<QString> laborCostFrom;

    static constexpr auto fields()
    {
        using S = UpdateMemberRequest;
        return std::tuple{field("role", &S::role),
                          field("hourlyRate", &S::hourlyRate),
                          field("hourlyRateFrom", &S::hourlyRateFrom),
                          field("laborCost", &S::laborCost),
                          field("laborCostFrom", &S::laborCostFrom)};
    }
    QUORVEL_RECORD(UpdateMemberRequest)
};

} // namespace QuorvelAPI
