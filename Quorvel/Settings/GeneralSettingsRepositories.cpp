// The linked and ignored repositories of the General tab: their rows, worked
// out from the split advisor and the open workspace's catalog, and their
// actions.
#include "Settings/GeneralSettingsModel.h"

#include "Activity/ActivityRepository.h"
#include "Catalog/Pickers/ProjectPickerModel.h"
#include "Kit/VariantValue.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/UnicodeText.h"
#include "Workspace/Catalog.h"
#include "Workspace/NumericNameCollator.h"
#include "Workspace/Tracker.h"

#include <QCollator>
#include <QVariantMap>

#include <algorithm>

#include <algorithm>

namespace Quorvel {

namespace {

// Computed roles for the two row lists. Each functor turns a row into a value that is not stored
// as a plain field, so QML reads it like any other role.
struct HasProject {
    bool operator()(const LinkedRepositoryRow& row) const { return row.hasProject(); }
};

// Flattens a missing name to an empty string. The text alone can't tell a nameless row from one
// whose name is empty, so it is paired with the hasName role.
struct IgnoredName {
    QString operator()(const IgnoredRepositoryRow& row) const { return row.name.value_or(QString()); }
};

struct IgnoredHasName {
    bool operator()(const IgnoredRepositoryRow& row) const { return row.name.has_value(); }
};

} // namespace

// The row's id is exposed as "key". That is the value the actions below take as their key
// argument, so the two must stay the same string.
LinkedRepositoryList::LinkedRepositoryList(QObject* parent)
    : IdListModel({role<&LinkedRepositoryRow::id>("key"), role<&LinkedRepositoryRow::name>("name"),
                   role<&LinkedRepositoryRow::identity>("identity"),
                   role<&LinkedRepositoryRow::projectId>("projectId"),
                   role<&LinkedRepositoryRow::projectName>("projectName"),
                   role<&LinkedRepositoryRow::projectColor>("projectColor"),
                   role<&LinkedRepositoryRow::summary>("summary"),
                   role<&LinkedRepositoryRow::ruleCount>("ruleCount"), role("hasProject", HasProject{})},
                  parent)
{
}

// The id appears here as "hash", the fingerprint that stopIgnoring() takes.
IgnoredRepositoryList::IgnoredRepositoryList(QObject* parent)
    : IdListModel({role<&IgnoredRepositoryRow::id>("hash"), role("name", IgnoredName{}),
                   role("hasName", IgnoredHasName{})},
                  parent)
{
}

QString GeneralSettingsModel::ruleSummary(const std::vector<QuorvelKit::BranchRule>& rules,
                                          const std::function<std::optional<QString>(const QString&)>& projectName)
{
    QStringList parts;
    for (const QuorvelKit::BranchRule& rule : rules)
        parts.append(rule.pattern + QStringLiteral(" \u2192 ")
                     + projectName(rule.projectId).value_or(QStringLiteral("a project")));
    return parts.join(QStringLiteral(" \u00B7 "));
}

const std::vector<LinkedRepositoryRow>& GeneralSettingsModel::linkedRows() const { return m_linked->rows(); }

const std::vector<IgnoredRepositoryRow>& GeneralSettingsModel::ignoredRows() const { return m_ignored->rows(); }

// Builds both lists from scratch and swaps them in at the end. If the desktop, its advisor, the
// app or its tracker is absent, the new lists stay empty and so the old rows are cleared.
void GeneralSettingsModel::rebuildRepositories()
{
    std::vector<LinkedRepositoryRow> linked;
    std::vector<IgnoredRepositoryRow> ignored;
    const SplitAdvisor* advisor = m_desktop ? m_desktop->splits() : nullptr;
    const QuorvelKit::Tracker* tracker = m_app ? m_app->tracker() : nullptr;
    if (advisor && tracker) {
        const QuorvelKit::Catalog& catalog = tracker->catalog();
        auto projectName = [&](const QString& id) -> std::optional<QString> {
            if (const auto* project = catalog.project(id)) return project->name;
            return std::nullopt;
        };
        auto rowOf = [&](const QString& identity, const QString& projectId) {
            const QuorvelKit::ActivityRepository repository = advisor->repository(identity);
            LinkedRepositoryRow row;
            row.id = repository.key;
            row.name = repository.name;
            row.identity = repository.identity.value_or(QString());
            row.projectId = projectId;
            if (const auto* project = catalog.project(projectId)) {
                row.projectName = project->name;
                row.projectColor = project->color;
            }
            // Rules are looked up by identity, not by key. Without an entry, the summary stays
            // empty and the count 0.
            const auto rules = advisor->rules().find(row.identity);
            if (rules != advisor->rules().end()) {
                row.summary = ruleSummary(rules->second, projectName);
                row.ruleCount = int(rules->second.size());
            }
            return row;
        };
        // A link whose project the catalog doesn't have gets no row. Since repositoryOf() searches
        // the rows, the actions that go through it do nothing for such a repository either.
        for (const auto& [identity, projectId] : advisor->chosen())
            if (catalog.project(projectId)) linked.push_back(rowOf(identity, projectId));
        for (const QString& identity : advisor->noProject()) linked.push_back(rowOf(identity, QString()));
        const QCollator names = QuorvelKit::numericNameCollator();
        // The sort is stable, so repositories with equal names stay in the order added above:
        // those with a project first, then those set to none.
        std::stable_sort(linked.begin(), linked.end(), [&](const auto& a, const auto& b) {
            return names.compare(a.name, b.name) < 0;
        });

        for (const QString& hash : advisor->ignoredHashes()) {
            const auto name = advisor->ignoredNames().find(hash);
            ignored.push_back({hash, name == advisor->ignoredNames().end() ? std::nullopt
                                                                          : std::optional(name->second)});
        }
        // By name in code point order after NFC, the nameless last; then by
        // fingerprint.
        std::stable_sort(ignored.begin(), ignored.end(), [](const auto& a, const auto& b) {
            // When just one of the two has a name, that one sorts first. Past this line both have
            // a name or neither does.
            if (a.name.has_value() != b.name.has_value()) return a.name.has_value();
            if (a.name && *a.name != *b.name) {
                const auto order = QuorvelKit::UnicodeText::compare(*a.name, *b.name);
                // Two names can differ as strings yet compare equal after NFC, such as "é" as one
                // code point and as "e" plus a combining accent. Those fall through to the
                // fingerprint, which keeps the order consistent.
                if (order != 0) return order < 0;
            }
            return QuorvelKit::UnicodeText::compare(a.id, b.id) < 0;
        });
    }
    // Taken before the rows are replaced, so that the comparison below can tell whether the set of
    // sections changed and signal only then.
    const QStringList before = sections();
    m_linked->setRows(std::move(linked));
    m_ignored->setRows(std::move(ignored));
    if (sections() != before) emit sectionsChanged();
    // The open branch-rules sheet names its repository afresh.
    emit branchRulesChanged();
}

// Resolves a row's key to the advisor's current repository value. The key must belong to a row now
// in the linked list; an unknown key or a missing advisor gives nullopt, which callers treat as
// nothing to do.
std::optional<QuorvelKit::ActivityRepository> GeneralSettingsModel::repositoryOf(const QString& key) const
{
    const SplitAdvisor* advisor = m_desktop ? m_desktop->splits() : nullptr;
    if (!advisor) return std::nullopt;
    for (const LinkedRepositoryRow& row : m_linked->rows())
        if (row.id == key) return advisor->repository(row.identity);
    return std::nullopt;
}

QString GeneralSettingsModel::projectPlaceholder(const QString& name) const
{
    return QStringLiteral("Which project is ") + name + QStringLiteral(" for?");
}

void GeneralSettingsModel::attachLinkPicker(ProjectPickerModel* picker, const QString& key)
{
    if (!picker) return;
    // The callback holds the key by value and the model through a QPointer, so a late answer is
    // dropped if the model has been destroyed.
    picker->setOnChange([self = QPointer(this), key](std::optional<QString> projectId, std::optional<QString>) {
        if (self) self->chooseProject(key, idValue(projectId));
    });
}

// Links the repository to a project, or sets it to no project when the id is null, invalid or
// empty. A choice that matches the current state returns early, without a call that would change
// anything.
void GeneralSettingsModel::chooseProject(const QString& key, const QVariant& projectId)
{
    const auto repository = repositoryOf(key);
    if (!repository || !m_desktop) return;
    // Not null here: repositoryOf() returns a value only when the advisor exists.
    SplitAdvisor* advisor = m_desktop->splits();
    const std::optional<QString> identity = repository->identity;
    if (projectId.isNull() || !projectId.isValid() || projectId.toString().isEmpty()) {
        if (identity && advisor->noProject().count(*identity)) return;
        m_desktop->unlinkRepository(*repository);
        return;
    }
    const QString chosen = projectId.toString();
    if (identity) {
        const auto current = advisor->chosen().find(*identity);
        if (current != advisor->chosen().end() && current->second == chosen) return;
    }
    advisor->linkRepository(*repository, chosen);
}

void GeneralSettingsModel::unlink(const QString& key)
{
    // Only a repository linked to a project can be unlinked.
    const auto row = std::find_if(m_linked->rows().begin(), m_linked->rows().end(),
                                  [&key](const LinkedRepositoryRow& r) { return r.id == key; });
    // A row already set to no project stops here, as does a key with no row.
    if (row == m_linked->rows().end() || !row->hasProject()) return;
    const auto repository = repositoryOf(key);
    if (repository && m_desktop) m_desktop->unlinkRepository(*repository);
}

void GeneralSettingsModel::ignore(const QString& key)
{
    const auto repository = repositoryOf(key);
    if (repository && m_desktop) m_desktop->ignoreRepository(*repository);
}

// Only the key is stored, and an unknown key leaves an open sheet as it was.
void GeneralSettingsModel::editBranchRules(const QString& key)
{
    if (!repositoryOf(key)) return;
    m_branchRules = key;
    emit branchRulesChanged();
}

void GeneralSettingsModel::closeBranchRules()
{
    if (!m_branchRules) return;
    m_branchRules.reset();
    emit branchRulesChanged();
}

// Leaves the row list itself alone; the ignored rows are replaced in rebuildRepositories().
void GeneralSettingsModel::stopIgnoring(const QString& hash)
{
    if (m_desktop && m_desktop->splits()) m_desktop->splits()->unignoreRepository(hash);
}

} // namespace Quorvel
