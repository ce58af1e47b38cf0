#pragma once

#include "Coding/Record.h"
#include "Records/BranchRuleDto.h"

namespace QuorvelAPI {

// A repository link as the server holds it; no `projectId` for a link to no
// project.
struct RepositoryLinkResponse {
    QString identity;
    QString name;
    std::optional<QString> projectId;
    std::optional<QString> workspaceId;
    std::vector<BranchRuleDto> branchRules;

    static constexpr auto fields()
    {
        using S = RepositoryLinkResponse;
        return std::tuple{field("identity", &S::identity), field("name", &S::name), field("projectId", &S::projectId),
                          field("workspaceId", &S::workspaceId), field("branchRules", &S::branchRules)};
    }
    QUORVEL_RECORD(RepositoryLinkResponse)
};

} // namespace QuorvelAPI
