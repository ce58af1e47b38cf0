#pragma once

// Builders for the split engine's tests: moments on one fixed day, agent
// repositories, attention segments, activity days and counting placements.

#include "Activity/ActivityDay.h"
#include "Splitting/SplitSuggestion.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

namespace QuorvelKit {

inline void PrintTo(const SplitSuggestion::Target& target, std::ostream* os)
{
    if (const QString* project = target.projectID()) *os << "project " << project->toStdString();
    else *os << "repository " << target.repositoryValue()->name.toStdString();
}

} // namespace QuorvelKit

namespace SplitCases {

using QuorvelAPI::Instant;
using namespace QuorvelKit;
using Target = SplitSuggestion::Target;

// 2024-03-04 (UTC) at h:m:s; seconds may carry a fraction.
inline Instant at(int h, int m = 0, double s = 0)
{
    constexpr qint64 day = 1709510400LL * 1000000;
    return Instant::fromMicros(day + (qint64(h) * 3600 + qint64(m) * 60) * 1000000 + std::llround(s * 1e6));
}

inline Instant after(Instant start, double seconds) { return *start.addingSeconds(seconds); }

inline DateInterval span(Instant from, Instant to) { return DateInterval{from, to}; }

// A git repository known by its identity "origin:codehost/acme/<name>".
inline ActivityRepository repo(const QString& name)
{
    return ActivityRepository::make(QStringLiteral("origin:codehost/acme/") + name, name);
}

// A working folder outside version control.
inline ActivityRepository folder(const QString& name)
{
    return ActivityRepository(QStringLiteral("/tmp/") + name, name, std::nullopt, false, std::nullopt);
}

inline AttentionSegment segment(const ActivityRepository& repository, Instant from, Instant to,
                                std::vector<Instant> prompts = {}, TextSet branches = {})
{
    AttentionSegment s;
    s.repository = repository;
    s.range = {from, to};
    s.prompts = std::move(prompts);
    s.branches = std::move(branches);
    return s;
}

inline ActivityDay day(std::vector<AttentionSegment> attention, std::vector<DateInterval> ignored = {})
{
    ActivityDay d;
    d.attention = std::move(attention);
    d.ignored = std::move(ignored);
    return d;
}

// Places repositories by name; the rest nowhere. Counts every call per
// (repository name, branches) in `calls` when given.
struct Placing {
    QHash<QString, RepositoryLinks::Placement> byName;
    std::shared_ptr<QHash<QString, int>> calls = std::make_shared<QHash<QString, int>>();

    SplitSuggestion::Placement function() const
    {
        return [byName = byName, calls = calls](const AttentionSegment& s) -> std::optional<RepositoryLinks::Placement> {
            QStringList branches(s.branches.begin(), s.branches.end());
            branches.sort();
            ++(*calls)[s.repository.name + QLatin1Char('|') + branches.join(QLatin1Char(','))];
            const auto found = byName.constFind(s.repository.name);
            if (found == byName.constEnd()) return std::nullopt;
            return *found;
        };
    }
    int total() const
    {
        int sum = 0;
        for (int n : *calls) sum += n;
        return sum;
    }
};

inline RepositoryLinks::Placement on(const QString& project, std::optional<QString> task = std::nullopt)
{
    return RepositoryLinks::Placement{project, std::move(task)};
}

} // namespace SplitCases
