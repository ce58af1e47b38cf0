#pragma once

// Builders for the split applier's tests: a catalog of Alpha, Beta and Gamma
// (Beta billable; each with open and done tasks), suggestions by hand, and
// workspace rules.

#include "Records/ProjectResponse.h"
#include "Records/TaskResponse.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Splitting/SplitSuggestion.h"
#include "Workspace/Catalog.h"
#include "Workspace/EntryRules.h"
#include "unit/Services/SplitAdvisor/AdvisorCases.h"

#include <utility>
#include <vector>

namespace ApplierCases {

using namespace AdvisorCases;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::SplitSuggestion;
using Target = QuorvelKit::SplitSuggestion::Target;

inline QuorvelAPI::TaskResponse task(const QString& id, const QString& projectId, bool done = false)
{
    QuorvelAPI::TaskResponse t;
    t.id = id;
    t.projectId = projectId;
    t.name = id;
    t.isDone = done;
    return t;
}

// Alpha (a1 open, a2 done), Beta (billable; b1 open), Gamma (g1 open).
inline std::vector<QuorvelAPI::ProjectResponse> projects()
{
    auto alpha = project("alpha", "Alpha");
    alpha.tasks = {task("a1", "alpha"), task("a2", "alpha", true)};
    auto beta = project("beta", "Beta", true);
    beta.tasks = {task("b1", "beta")};
    auto gamma = project("gamma", "Gamma");
    gamma.tasks = {task("g1", "gamma")};
    return {alpha, beta, gamma};
}

struct CatalogCase {
    QuorvelKit::Catalog catalog{projects()};
};

// A part on a project, or on a repository when `repository` is set.
inline SplitSuggestion::Part part(const Target& target, qint64 percent, std::optional<QString> taskId = std::nullopt)
{
    SplitSuggestion::Part p;
    p.target = target;
    p.percent = percent;
    p.taskId = std::move(taskId);
    return p;
}

// A suggestion over [start, end] with the parts and, when given, stretches
// (each a target and its start; each ends where the next starts).
inline SplitSuggestion suggestion(Instant start, Instant end, std::vector<SplitSuggestion::Part> parts,
                                  std::vector<std::pair<Target, Instant>> stretchStarts = {})
{
    SplitSuggestion s;
    s.range = {start, end};
    s.coverage = 1;
    s.parts = std::move(parts);
    if (!stretchStarts.empty()) {
        std::vector<SplitSuggestion::Stretch> stretches;
        for (std::size_t k = 0; k < stretchStarts.size(); ++k) {
            const Instant to = k + 1 < stretchStarts.size() ? stretchStarts[k + 1].second : end;
            stretches.push_back({stretchStarts[k].first, {stretchStarts[k].second, to}});
        }
        s.stretches = std::move(stretches);
    }
    return s;
}

inline QuorvelKit::EntryRules rules(bool description = false, bool projectRequired = false, bool taskRequired = false,
                                    bool tag = false)
{
    QuorvelAPI::WorkspaceSettingsResponse settings;
    settings.requireDescription = description;
    settings.requireProject = projectRequired;
    settings.requireTask = taskRequired;
    settings.requireTag = tag;
    return QuorvelKit::EntryRules{settings, false};
}

inline Instant at(qint64 hour, qint64 minute = 0) { return QuorvelTest::march(5, hour, minute); }

} // namespace ApplierCases
