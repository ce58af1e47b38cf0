#pragma once

#include "Coding/Record.h"
#include "Records/TimeShareResponse.h"

namespace QuorvelAPI {

// The entry as it stood when a change of it was proposed; no `stop` while
// it ran.
struct ProposedEntrySnapshotResponse {
    Instant start;
    std::optional<Instant> stop;
    QString description;
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    bool isBillable{};
    std::vector<TimeShareResponse> shares;

    static constexpr auto fields()
    {
        using S = ProposedEntrySnapshotResponse;
        return std::tuple{field("start", &S::start),         field("stop", &S::stop),
                          field("description", &S::description), field("projectId", &S::projectId),
                          field("taskId", &S::taskId),       field("isBillable", &S::isBillable),
                          field("shares", &S::shares)};
    }
    QUORVEL_RECORD(ProposedEntrySnapshotResponse)
};

} // namespace QuorvelAPI
