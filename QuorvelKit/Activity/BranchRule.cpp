#include "Activity/BranchRule.h"

#include "Records/RepositoryLinkResponse.h"

namespace QuorvelKit {

BranchRule BranchRule::fromDto(const QuorvelAPI::BranchRuleDto& dto)
{
    return BranchRule{.pattern = dto.pattern, .projectId = dto.projectId, .taskId = dto.taskId};
}

QuorvelAPI::BranchRuleDto BranchRule::dto() const
{
    return QuorvelAPI::BranchRuleDto{.pattern = pattern, .projectId = projectId, .taskId = taskId};
}

std::vector<BranchRule> rules(const QuorvelAPI::RepositoryLinkResponse& link)
{
    std::vector<BranchRule> result;
    result.reserve(link.branchRules.size());
    for (const auto& dto : link.branchRules) result.push_back(BranchRule::fromDto(dto));
    return result;
}

} // namespace QuorvelKit
