#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

namespace QuorvelAPI {
struct BranchRuleDto;
struct RepositoryLinkResponse;
} // namespace QuorvelAPI

namespace QuorvelKit {

// Work on branches matching `pattern` goes to a project and, optionally, a
// task. An absent task differs from every present one, the empty one too.
struct BranchRule {
    QString pattern;
    QString projectId;
    std::optional<QString> taskId;

    friend bool operator==(const BranchRule&, const BranchRule&) = default;
    friend size_t qHash(const BranchRule& r, size_t seed = 0)
    {
        return qHashMulti(seed, r.pattern, r.projectId, r.taskId.has_value(), r.taskId.value_or(QString()));
    }

    // Field by field, to and from the server's record.
    static BranchRule fromDto(const QuorvelAPI::BranchRuleDto& dto);
    QuorvelAPI::BranchRuleDto dto() const;
};

// The branch rules of a pulled link, in order.
std::vector<BranchRule> rules(const QuorvelAPI::RepositoryLinkResponse& link);

} // namespace QuorvelKit
