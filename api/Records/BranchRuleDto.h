#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Time on branches matching `pattern` goes to a project and task.
struct BranchRuleDto {
    QString pattern;
    QString projectId;
    std::optional<QString> taskId;

    static constexpr auto fields()
    {
        using S = BranchRuleDto;
        return std::tuple{field("pattern", &S::pattern), field("projectId", &S::projectId),
                          field("taskId", &S::taskId)};
    }
    QUORVEL_RECORD(BranchRuleDto)
};

} // namespace QuorvelAPI
