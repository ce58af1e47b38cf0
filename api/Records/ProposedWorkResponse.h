/*
 * Groups the work side of a proposal into one value that is proposed or left out as a whole.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/TimeShareResponse.h"

namespace QuorvelAPI {

// The proposed project, task, billable flag and split.
struct ProposedWorkResponse {
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    bool isBillable{};
    // Having no shares is an empty list here, not an absent one as with the ids above.
    std::vector<TimeShareResponse> shares;

    static constexpr auto fields()
    {
        using S = ProposedWorkResponse;
        return std::tuple{field("projectId", &S::projectId), field("taskId", &S::taskId),
                          field("isBillable", &S::isBillable), field("shares", &S::shares)};
    }
    QUORVEL_RECORD(ProposedWorkResponse)
};

} // namespace QuorvelAPI
