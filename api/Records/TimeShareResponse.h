#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One share of an entry's time as the server reports it.
struct TimeShareResponse {
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    bool isBillable{};
    qint32 percent{}; // whole percent of the entry's time
    std::optional<QString> description;

    static constexpr auto fields()
    {
        using S = TimeShareResponse;
        return std::tuple{field("projectId", &S::projectId), field("taskId", &S::taskId),
                          field("isBillable", &S::isBillable), field("percent", &S::percent),
                          field("description", &S::description)};
    }
    QUORVEL_RECORD(TimeShareResponse)
};

} // namespace QuorvelAPI
