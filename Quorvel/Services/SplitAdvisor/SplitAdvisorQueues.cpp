// The queues the activity sync sends and empties, the dismissal of a
// suggestion, the merges of what the sync pulls back, and the day review's
// put-offs and dismissed untracked stretches.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "AgentLogs/RepositoryIdentity.h"
#include "Records/RepositoryLinkResponse.h"
#include "Services/Review/ReviewItem.h"
#include "Support/UserDefaults.h"

#include <algorithm>
#include <iterator>

namespace Quorvel {

namespace {

const QString putOffKey = QStringLiteral("reviewPutOff");

} // namespace

// ---- Queues ----

void SplitAdvisor::removeUnsentIgnore(const QString& hash)
{
    std::map<QString, bool> ignores = m_unsentIgnores;
    ignores.erase(hash);
    setUnsentIgnores(std::move(ignores));
}

void SplitAdvisor::removeUnsentLink(const QString& identity)
{
    std::map<QString, UnsentLink> links = m_unsentLinks;
    links.erase(identity);
    setUnsentLinks(std::move(links));
}

void SplitAdvisor::removeUnsentDismissal(const QString& entryId)
{
    std::map<QString, QString> dismissals = m_unsentDismissals;
    dismissals.erase(entryId);
    setUnsentDismissals(std::move(dismissals));
    saveUnsentDismissals();
}

void SplitAdvisor::forgetUnsentDismissal(const QString& entryId) { removeUnsentDismissal(entryId); }

void SplitAdvisor::dismissSuggestion(const QString& entryId, const QString& workspaceId)
{
    clearOffers(entryId);
    markDismissed({entryId});
    std::map<QString, QString> dismissals = m_unsentDismissals;
    dismissals.insert_or_assign(entryId, workspaceId);
    setUnsentDismissals(std::move(dismissals));
    saveUnsentDismissals();
}

// ---- Pulled lists ----

void SplitAdvisor::applyPulledIgnores(const std::vector<QString>& hashes)
{
    std::set<QString> result(hashes.begin(), hashes.end());
    for (const auto& [hash, ignore] : m_unsentIgnores) {
        if (ignore)
            result.insert(hash);
        else
            result.erase(hash);
    }
    if (result == m_ignoredHashes) return;
    if (!m_account) return;

    std::set<QString> fresh;
    std::set_difference(result.begin(), result.end(), m_ignoredHashes.begin(), m_ignoredHashes.end(),
                        std::inserter(fresh, fresh.end()));
    if (!fresh.empty()) {
        std::set<QString> candidates;
        for (const auto& [identity, name] : m_names) candidates.insert(identity);
        for (const auto& [day, activity] : m_keptDays)
            for (const QuorvelKit::AttentionSegment& segment : activity.attention)
                if (segment.repository.identity) candidates.insert(*segment.repository.identity);
        for (const QString& identity : candidates) {
            const QString hash = QuorvelKit::IgnoredRepositories::hash(identity, *m_account);
            if (!fresh.count(hash)) continue;
            if (!m_ignoredNames.count(hash)) {
                const auto named = m_names.find(identity);
                const QString name = named != m_names.end() ? named->second : repository(identity).name;
                std::map<QString, QString> names = m_ignoredNames;
                names.emplace(hash, name);
                setIgnoredNames(std::move(names));
            }
            forgetRepository(identity);
        }
    }
    setIgnoredHashes(std::move(result));
    saveIgnored();
}

void SplitAdvisor::applyPulledLinks(const std::vector<QuorvelAPI::RepositoryLinkResponse>& links,
                                    const std::optional<QString>& workspaceId)
{
    const QuorvelKit::IgnoredRepositories ignored = ignoring();
    // The server holds each repository by its hash for this account (rows
    // sent before links were hashed hold the identity itself): a row is
    // laid on the repository here that it names, and one for a repository
    // not seen on this computer stays under its hash until it is.
    const std::map<QString, QString> local = localIdentities();
    const auto localOf = [&](const QString& pulled) {
        const auto found = local.find(pulled);
        return found != local.end() ? found->second : pulled;
    };
    // One row per repository. The list spans every workspace of the user: the
    // open workspace's row wins, else the first, so that a repository linked
    // in two workspaces is placed by the project this workspace knows.
    std::vector<QString> order;
    std::map<QString, const QuorvelAPI::RepositoryLinkResponse*> rows;
    for (const QuorvelAPI::RepositoryLinkResponse& link : links) {
        const QString identity = localOf(link.identity);
        if (ignored.hashes.contains(link.identity)
            || (!QuorvelKit::RepositoryIdentity::isHash(identity) && ignored.contains(identity)))
            continue;
        const auto found = rows.find(identity);
        if (found == rows.end()) {
            rows.emplace(identity, &link);
            order.push_back(identity);
            continue;
        }
        const bool heldIsOpen = workspaceId && found->second->workspaceId == workspaceId;
        if (!heldIsOpen && workspaceId && link.workspaceId == workspaceId) found->second = &link;
    }

    std::map<QString, QString> chosen;
    std::map<QString, std::vector<QuorvelKit::BranchRule>> rules;
    std::map<QString, QString> names;
    std::set<QString> withoutProject;
    for (const QString& identity : order) {
        const QuorvelAPI::RepositoryLinkResponse& link = *rows.at(identity);
        if (link.projectId)
            chosen.emplace(identity, *link.projectId);
        else
            withoutProject.insert(identity);
        std::vector<QuorvelKit::BranchRule> list;
        list.reserve(link.branchRules.size());
        for (const QuorvelAPI::BranchRuleDto& dto : link.branchRules) list.push_back(QuorvelKit::BranchRule::fromDto(dto));
        rules.emplace(identity, std::move(list));
        names.emplace(identity, link.name);
    }
    applyServerLinks(std::move(chosen), std::move(rules), names, std::move(withoutProject));
}

std::map<QString, QString> SplitAdvisor::localIdentities() const
{
    std::set<QString> known;
    const auto add = [&](const QString& identity) {
        if (!QuorvelKit::RepositoryIdentity::isHash(identity)) known.insert(identity);
    };
    for (const auto& [identity, value] : m_names) add(identity);
    for (const auto& [identity, value] : m_chosen) add(identity);
    for (const auto& [identity, value] : m_rules) add(identity);
    for (const QString& identity : m_noProject) add(identity);
    for (const auto& [identity, value] : m_unsentLinks) add(identity);
    for (const auto& [identity, value] : m_learned) add(identity);
    for (const auto& [day, activity] : m_keptDays)
        for (const QuorvelKit::AttentionSegment& segment : activity.attention)
            if (segment.repository.identity) add(*segment.repository.identity);

    std::map<QString, QString> local;
    for (const QString& identity : known) {
        local.emplace(identity, identity);
        if (m_account) local.emplace(QuorvelKit::RepositoryIdentity::hash(identity, *m_account), identity);
    }
    return local;
}

void SplitAdvisor::adoptHashedLinks()
{
    if (!m_account) return;
    const auto hashed = [](const QString& key) { return QuorvelKit::RepositoryIdentity::isHash(key); };
    const bool any = std::any_of(m_chosen.begin(), m_chosen.end(), [&](const auto& e) { return hashed(e.first); })
                     || std::any_of(m_rules.begin(), m_rules.end(), [&](const auto& e) { return hashed(e.first); })
                     || std::any_of(m_noProject.begin(), m_noProject.end(), hashed)
                     || std::any_of(m_names.begin(), m_names.end(), [&](const auto& e) { return hashed(e.first); })
                     || std::any_of(m_unsentLinks.begin(), m_unsentLinks.end(),
                                    [&](const auto& e) { return hashed(e.first); });
    if (!any) return;

    std::map<QString, QString> seen; // hash → identity of a repository in the kept days
    for (const auto& [day, activity] : m_keptDays)
        for (const QuorvelKit::AttentionSegment& segment : activity.attention)
            if (segment.repository.identity && !hashed(*segment.repository.identity))
                seen.emplace(QuorvelKit::RepositoryIdentity::hash(*segment.repository.identity, *m_account),
                             *segment.repository.identity);
    // Moves a hash's entry to its repository's identity; what this computer
    // chose for the identity itself wins over what was pulled for the hash.
    const auto rekeyed = [&](auto map) {
        for (const auto& [hash, identity] : seen) {
            const auto node = map.extract(hash);
            if (!node.empty() && !map.count(identity)) map.emplace(identity, std::move(node.mapped()));
        }
        return map;
    };
    std::set<QString> withoutProject = m_noProject;
    bool changed = false;
    for (const auto& [hash, identity] : seen) {
        if (!withoutProject.erase(hash)) continue;
        changed = true;
        if (!m_chosen.count(identity)) withoutProject.insert(identity);
    }
    std::map<QString, QString> chosen = rekeyed(m_chosen);
    std::map<QString, std::vector<QuorvelKit::BranchRule>> rules = rekeyed(m_rules);
    std::map<QString, QString> names = rekeyed(m_names);
    std::map<QString, UnsentLink> unsent = rekeyed(m_unsentLinks);
    changed = changed || chosen != m_chosen || rules != m_rules || names != m_names || unsent != m_unsentLinks;
    if (!changed) return;
    setNames(std::move(names));
    setUnsentLinks(std::move(unsent));
    setChosen(std::move(chosen));
    setRules(std::move(rules));
    setNoProject(std::move(withoutProject));
    saveLinks();
}

// ---- Put-offs and dismissed stretches ----

void SplitAdvisor::putOff(const ReviewItem& item)
{
    const QString id = item.id();
    if (m_putOff.insert(id).second) emit putOffChanged();
    appendToStoredList(putOffKey, {id});
}

void SplitAdvisor::bringBack(const ReviewItem& item)
{
    const QString id = item.id();
    if (m_putOff.erase(id)) emit putOffChanged();
    QStringList stored = m_defaults->stringListValue(putOffKey).value_or(QStringList{});
    stored.removeAll(id);
    m_defaults->setStringList(putOffKey, stored);
}

} // namespace Quorvel
