#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The project and task that a bulk change gives its entries. Held in a
// std::optional: absent keeps the entries' project; present with neither
// field ({}) takes project and task away.
struct ProjectChoice {
    std::optional<QString> projectId;
    std::optional<QString> taskId;

    static constexpr auto fields()
    {
        using S = ProjectChoice;
        return std::tuple{field("projectId", &S::projectId), field("taskId", &S::taskId)};
    }
    QUORVEL_RECORD(ProjectChoice)
};

} // namespace QuorvelAPI
