/*
 * Decides which branches a rule covers and carries rules between the settings JSON, the server's
 * record and this value. The wildcard match on one name does the real work: the set form calls it
 * for each branch and stops at the first miss. The JSON and record conversions keep "no task"
 * apart from a task whose text is empty. Nothing here holds state, so calls may come in any order.
 */
#include "Activity/BranchRule.h"

#include "Records/RepositoryLinkResponse.h"
#include "Support/TextSet.h"
#include "Support/UnicodeCharacters.h"

#include <QJsonObject>
#include <QJsonValue>

namespace QuorvelKit {

namespace {

// Space separators and the tab; line breaks are not white space here.
bool isPatternSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QStringView trimmedPattern(QStringView pattern)
{
    qsizetype from = 0;
    qsizetype to = pattern.size();
    while (from < to && isPatternSpace(pattern[from])) ++from;
    while (to > from && isPatternSpace(pattern[to - 1])) --to;
    return pattern.sliced(from, to - from);
}

} // namespace

bool BranchRule::matches(QStringView rawPattern, QStringView rawBranch)
{
    // Only the pattern is trimmed; a space at either end of the branch name has to be matched.
    const QString pattern = UnicodeCharacters::lowercased(trimmedPattern(rawPattern));
    if (pattern.isEmpty()) return false;
    const QString name = UnicodeCharacters::lowercased(rawBranch);
    const qsizetype pn = pattern.size();
    const qsizetype tn = name.size();
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype star = -1;
    qsizetype mark = 0;
    // On a mismatch the latest star takes one more unit and matching resumes just behind it. With
    // "a*c" and "abcc", the star first takes nothing, then "b"; "c" matches, but a unit is left
    // over, so the star grows to "bc" and the last "c" ends both texts.
    while (t < tn) {
        if (p < pn && pattern[p] == u'*') {
            star = p++;
            mark = t;
        } else if (p < pn && pattern[p] == name[t]) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pn && pattern[p] == u'*') ++p;
    return p == pn;
}

bool BranchRule::matches(const TextSet& branches) const
{
    // Without this, the loop would run zero times and an empty set would match every rule.
    if (branches.isEmpty()) return false;
    const QStringView own = pattern;
    for (const QString& branch : branches) {
        if (!matches(own, branch)) return false;
    }
    return true;
}

QJsonObject BranchRule::json() const
{
    QJsonObject object{{QStringLiteral("pattern"), pattern}, {QStringLiteral("projectId"), projectId}};
    if (taskId) object.insert(QStringLiteral("taskId"), *taskId);
    return object;
}

std::optional<BranchRule> BranchRule::fromJson(const QJsonObject& object)
{
    const QJsonValue pattern = object.value(QStringLiteral("pattern"));
    const QJsonValue projectId = object.value(QStringLiteral("projectId"));
    if (!pattern.isString() || !projectId.isString()) return std::nullopt;
    BranchRule rule{pattern.toString(), projectId.toString(), std::nullopt};
    const QJsonValue taskId = object.value(QStringLiteral("taskId"));
    if (taskId.isString()) rule.taskId = taskId.toString();
    else if (!taskId.isUndefined() && !taskId.isNull()) return std::nullopt;
    return rule;
}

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
