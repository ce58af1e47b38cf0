#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace QuorvelAPI {
struct BranchRuleDto;
struct RepositoryLinkResponse;
} // namespace QuorvelAPI

class QJsonObject;

namespace QuorvelKit {

class TextSet;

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

    // The wildcard match of one branch name: the pattern trimmed of space
    // separators and tabs (not line breaks), both lower-cased, compared as
    // UTF-16 units over the whole name; `*` stands for any run of units. An
    // empty pattern matches nothing.
    static bool matches(QStringView pattern, QStringView branch);
    bool matches(QStringView branch) const { return matches(pattern, branch); }
    // Every branch of a set that is not empty matches.
    bool matches(const TextSet& branches) const;

    // {"pattern", "projectId", "taskId" only with a task}. Reading fails
    // without a text "pattern" or "projectId"; a missing or null "taskId" is
    // no task, other keys are ignored.
    QJsonObject json() const;
    static std::optional<BranchRule> fromJson(const QJsonObject& object);

    // Field by field, to and from the server's record.
    static BranchRule fromDto(const QuorvelAPI::BranchRuleDto& dto);
    QuorvelAPI::BranchRuleDto dto() const;
};

// The branch rules of a pulled link, in order.
std::vector<BranchRule> rules(const QuorvelAPI::RepositoryLinkResponse& link);

} // namespace QuorvelKit
