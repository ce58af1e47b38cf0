#pragma once

#include "Activity/BranchRule.h"
#include "Coding/Instant.h"
#include "Support/TextSet.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace QuorvelAPI {
struct ProjectResponse;
struct TimeEntryResponse;
} // namespace QuorvelAPI

namespace QuorvelKit {

struct ActivityRepository;
struct ActivityDay;

// The user's links of repositories to projects, keyed by repository identity:
// chosen projects, learned projects, branch rules in priority order, and the
// repositories marked as belonging to no project.
struct RepositoryLinks {
    QHash<QString, QString> chosen;
    QHash<QString, QString> learned;
    QHash<QString, std::vector<BranchRule>> rules;
    TextSet noProject;

    friend bool operator==(const RepositoryLinks&, const RepositoryLinks&) = default;

    // Where a repository's work goes. Only branch rules give a task.
    struct Placement {
        QString projectId;
        std::optional<QString> taskId;

        friend bool operator==(const Placement&, const Placement&) = default;
        friend size_t qHash(const Placement& p, size_t seed = 0)
        {
            return qHashMulti(seed, p.projectId, p.taskId.has_value(), p.taskId.value_or(QString()));
        }
    };

    // The links joined with the workspace's projects.
    struct Matcher;

    Matcher matcher(const std::vector<QuorvelAPI::ProjectResponse>& projects) const;

    // Lower-cased (root locale, full mapping), then only the characters whose
    // first code point is a letter or a number: "My-API_v2" → "myapiv2".
    static QString normalizedName(QStringView name);
    // The number of characters (grapheme clusters) of `text`.
    static qsizetype characterCount(QStringView text);

    // Per repository identity, the project its time was clearly tracked on
    // in the unsplit entries with a project: at least `minSeconds` and a share
    // of at least `minShare`, both of the entry and of the repository.
    static QHash<QString, QString> learn(const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                         const std::vector<ActivityDay>& days, QuorvelAPI::Instant now,
                                         double minSeconds, double minShare);
};

// The links joined with the workspace's projects; archived projects are
// never an answer.
struct RepositoryLinks::Matcher {
    struct Name {
        QString projectId;
        QString name;         // normalized
        qsizetype characters; // grapheme clusters of `name`
    };

    RepositoryLinks links;
    QSet<QString> active;    // ids of the projects not archived
    std::vector<Name> names; // the active projects, in the given order

    Matcher(RepositoryLinks links, const std::vector<QuorvelAPI::ProjectResponse>& projects);

    // The project a repository most likely belongs to; branch rules play no part.
    std::optional<QString> guess(const ActivityRepository& repository) const;
    // Where the repository's work on `branches` goes: a rule, the
    // no-project mark, the chosen link, the learned link, the name.
    std::optional<Placement> place(const ActivityRepository& repository, const TextSet& branches) const;

private:
    std::optional<QString> activeLink(const QHash<QString, QString>& map, const QString& identity) const;
    std::optional<QString> nameMatch(const QString& repositoryName) const;
};

} // namespace QuorvelKit
