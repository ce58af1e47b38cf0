#pragma once

#include "Coding/Record.h"
#include "Records/AgentRepositoryDto.h"

namespace QuorvelAPI {

// A project, or a repository that no project is linked to. Nothing checks
// that exactly one is present.
struct SplitTargetResponse {
    std::optional<QString> projectId;
    std::optional<AgentRepositoryDto> repository;

    static constexpr auto fields()
    {
        using S = SplitTargetResponse;
        return std::tuple{field("projectId", &S::projectId), field("repository", &S::repository)};
    }
    QUORVEL_RECORD(SplitTargetResponse)
};

} // namespace QuorvelAPI
