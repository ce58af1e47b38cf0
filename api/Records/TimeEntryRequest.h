/*
 * Carries an edit to a time entry as nine optional members, so a caller sets just what is to
 * change. A default-built request has them all unset and names no change.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/TimeShareRequest.h"

namespace QuorvelAPI {

// The body that changes a time entry; absent fields are not written.
struct TimeEntryRequest {
    std::optional<QString> description;
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    // A present but empty list is not absent, so it is still written; leave the member unset to
    // keep tags out of the body.
    std::optional<std::vector<QString>> tagIds;
    std::optional<bool> isBillable;
    std::optional<std::vector<TimeShareRequest>> shares;
    std::optional<bool> describeParts;
    std::optional<Instant> start;
    std::optional<Instant> stop;

    static constexpr auto fields()
    {
        using S = TimeEntryRequest;
        return std::tuple{field("description", &S::description),
                          field("projectId", &S::projectId),
                          field("taskId", &S::taskId),
                          field("tagIds", &S::tagIds),
                          field("isBillable", &S::isBillable),
                          field("shares", &S::shares),
                          field("describeParts", &S::describeParts),
                          field("start", &S::start),
                          field("stop", &S::stop)};
    }
    QUORVEL_RECORD(TimeEntryRequest)
};

} // namespace QuorvelAPI
