#pragma once

#include "Coding/Record.h"
#include "Records/AgentRepositoryDto.h"
#include "Records/BranchRuleDto.h"

namespace QuorvelAPI {

// Links a repository to a project, or (noProject) to none. `noProject` keeps
// whatever it holds, false too; `branchRules` absent sends no rules at all.
struct RepositoryLinkRequest {
    AgentRepositoryDto repository;
    std::optional<QString> projectId;
    std::optional<bool> noProject;
    std::optional<std::vector<BranchRuleDto>> branchRules; // in the order they are tried

    static constexpr auto fields()
    {
        using S = RepositoryLinkRequest;
        return std::tuple{field("repository", &S::repository), field("projectId", &S::projectId),
                          field("noProject", &S::noProject), field("branchRules", &S::branchRules)};
    }
    QUORVEL_RECORD(RepositoryLinkRequest)
};

} // namespace QuorvelAPI
