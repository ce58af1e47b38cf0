// The user's decisions about repositories: links to projects, branch rules,
// the no-project mark and ignoring, each stored at once and queued for the
// server; the merge of the server's links under the queue; repository values
// for identities.
#include "Services/SplitAdvisor/SplitAdvisor.h"

namespace Quorvel {

namespace {

template <typename Map>
Map without(Map map, const QString& key)
{
    map.erase(key);
    return map;
}

template <typename Map, typename Value>
Map with(Map map, const QString& key, Value value)
{
    map.insert_or_assign(key, std::move(value));
    return map;
}

} // namespace

void SplitAdvisor::linkRepository(const QuorvelKit::ActivityRepository& repository, const QString& projectId)
{
    if (!repository.identity) return;
    const QString& id = *repository.identity;
    std::optional<std::vector<QuorvelKit::BranchRule>> queuedRules;
    if (const auto queued = m_unsentLinks.find(id); queued != m_unsentLinks.end()) queuedRules = queued->second.rules;
    setChosen(with(m_chosen, id, projectId));
    setNoProject(without(m_noProject, id));
    setNames(with(m_names, id, repository.name));
    setUnsentLinks(with(m_unsentLinks, id, UnsentLink{repository.name, projectId, std::move(queuedRules), std::nullopt}));
    saveLinks();
}

void SplitAdvisor::setBranchRules(const QuorvelKit::ActivityRepository& repository, const QString& projectId,
                                  std::vector<QuorvelKit::BranchRule> rules)
{
    if (!repository.identity) return;
    const QString& id = *repository.identity;
    setChosen(with(m_chosen, id, projectId));
    setNoProject(without(m_noProject, id));
    setNames(with(m_names, id, repository.name));
    setRules(rules.empty() ? without(m_rules, id) : with(m_rules, id, rules));
    setUnsentLinks(with(m_unsentLinks, id, UnsentLink{repository.name, projectId, std::move(rules), std::nullopt}));
    saveLinks();
}

void SplitAdvisor::setLink(const QuorvelKit::ActivityRepository& repository, const std::optional<LinkChoice>& choice)
{
    if (!repository.identity) return;
    if (choice) {
        if (const LinkChoice::Project* project = choice->projectValue()) {
            setBranchRules(repository, project->projectId, project->rules);
            return;
        }
    }
    const QString& id = *repository.identity;
    std::set<QString> noProject = m_noProject;
    if (choice)
        noProject.insert(id);
    else
        noProject.erase(id);
    setNoProject(std::move(noProject));
    setChosen(without(m_chosen, id));
    setRules(without(m_rules, id));
    setNames(with(m_names, id, repository.name));
    setUnsentLinks(with(m_unsentLinks, id,
                        UnsentLink{repository.name, std::nullopt, std::nullopt,
                                   choice ? std::optional<bool>(true) : std::nullopt}));
    saveLinks();
}

std::optional<SplitAdvisor::LinkChoice> SplitAdvisor::currentLink(const QuorvelKit::ActivityRepository& repository) const
{
    if (!repository.identity) return std::nullopt;
    const QString& id = *repository.identity;
    if (m_noProject.count(id)) return LinkChoice::noProject();
    const auto chosen = m_chosen.find(id);
    if (chosen == m_chosen.end()) return std::nullopt;
    const auto rules = m_rules.find(id);
    return LinkChoice::project(chosen->second, rules == m_rules.end() ? std::vector<QuorvelKit::BranchRule>{}
                                                                      : rules->second);
}

std::optional<QString> SplitAdvisor::ignoreRepository(const QuorvelKit::ActivityRepository& repository)
{
    if (!repository.identity || !m_account) return std::nullopt;
    const QString hash = QuorvelKit::IgnoredRepositories::hash(*repository.identity, *m_account);
    setIgnoredNames(with(m_ignoredNames, hash, repository.name));
    setUnsentIgnores(with(m_unsentIgnores, hash, true));
    std::set<QString> hashes = m_ignoredHashes;
    hashes.insert(hash);
    setIgnoredHashes(std::move(hashes));
    forgetRepository(*repository.identity);
    saveIgnored();
    return hash;
}

void SplitAdvisor::unignoreRepository(const QString& hash)
{
    const auto queued = m_unsentIgnores.find(hash);
    const bool queuedTrue = queued != m_unsentIgnores.end() && queued->second;
    if (!m_ignoredHashes.count(hash) && !queuedTrue) return;
    setUnsentIgnores(with(m_unsentIgnores, hash, false));
    setIgnoredHashes(without(m_ignoredHashes, hash));
    saveIgnored();
}

void SplitAdvisor::forgetRepository(const QString& identity)
{
    setChosen(without(m_chosen, identity));
    setRules(without(m_rules, identity));
    setNoProject(without(m_noProject, identity));
    setNames(without(m_names, identity));
    setUnsentLinks(without(m_unsentLinks, identity));
    saveLinks();
}

void SplitAdvisor::applyServerLinks(std::map<QString, QString> links,
                                    std::map<QString, std::vector<QuorvelKit::BranchRule>> rules,
                                    const std::map<QString, QString>& names, std::set<QString> withoutProject)
{
    std::map<QString, QString> merged = m_names;
    for (const auto& [identity, name] : names) merged.insert_or_assign(identity, name);
    setNames(std::move(merged));

    std::erase_if(rules, [](const auto& entry) { return entry.second.empty(); });
    for (const auto& [identity, link] : m_unsentLinks) {
        if (link.projectId) {
            links.insert_or_assign(identity, *link.projectId);
            withoutProject.erase(identity);
            if (link.rules && !link.rules->empty())
                rules.insert_or_assign(identity, *link.rules);
            else if (link.rules)
                rules.erase(identity);
        } else {
            links.erase(identity);
            rules.erase(identity);
            if (link.noProject == true)
                withoutProject.insert(identity);
            else
                withoutProject.erase(identity);
        }
    }
    if (links == m_chosen && rules == m_rules && withoutProject == m_noProject) return;
    setChosen(std::move(links));
    setRules(std::move(rules));
    setNoProject(std::move(withoutProject));
    saveLinks();
}

QuorvelKit::ActivityRepository SplitAdvisor::repository(const QString& identity) const
{
    for (const auto& [day, activity] : m_keptDays)
        for (const QuorvelKit::AttentionSegment& segment : activity.attention)
            if (segment.repository.identity == identity) return segment.repository;
    if (const auto name = m_names.find(identity); name != m_names.end())
        return QuorvelKit::ActivityRepository::make(identity, name->second);
    const QStringList pieces = identity.split(u'/', Qt::SkipEmptyParts);
    return QuorvelKit::ActivityRepository::make(identity, pieces.isEmpty() ? identity : pieces.last());
}

} // namespace Quorvel
