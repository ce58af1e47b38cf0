/*
 * Holds one share with every member optional, whereas TimeShareResponse has a plain isBillable and
 * percent.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One share of an entry's time in a request body.
struct TimeShareRequest {
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    // An explicit false here, or a percent of 0 below, stays distinct from a value that was never
    // set.
    std::optional<bool> isBillable;
    std::optional<qint32> percent;
    std::optional<QString> description;

    static constexpr auto fields()
    {
        using S = TimeShareRequest;
        return std::tuple{field("projectId", &S::projectId), field("taskId", &S::taskId),
                          field("isBillable", &S::isBillable), field("percent", &S::percent),
                          field("description", &S::description)};
    }
    QUORVEL_RECORD(TimeShareRequest)
};

} // namespace QuorvelAPI
