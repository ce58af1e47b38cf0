/*
 * Builds small in-memory calendar data: a catalog of three projects, time entries, shares and two
 * kinds of split suggestion. The ids given to the builders are stored as they come, so an entry or
 * part can name a project the catalog lacks. A suggestion cut by time goes through the percent
 * builder first, then has its percents overwritten and its stretches added.
 */
#pragma once

// A workspace catalog, entries and split suggestions for the calendar's
// entry blocks and split previews, shared by their unit and screen tests.

#include "Records/ProjectResponse.h"
#include "Records/TaskResponse.h"
#include "Records/TimeEntryResponse.h"
#include "Splitting/SplitSuggestion.h"
#include "Workspace/Catalog.h"

#include <memory>
#include <optional>

namespace QuorvelTest::CalendarPieces {

using QuorvelAPI::Instant;
using QuorvelKit::SplitSuggestion;

inline QuorvelAPI::ProjectResponse project(const QString& id, const QString& name, const QString& color)
{
    QuorvelAPI::ProjectResponse p;
    p.id = id;
    p.name = name;
    p.color = color;
    return p;
}

// Acme (blue, with the task "Design"), Website (green) and Internal (orange).
inline std::unique_ptr<QuorvelKit::Catalog> catalog()
{
    QuorvelAPI::ProjectResponse acme = project(QStringLiteral("acme"), QStringLiteral("Acme"), QStringLiteral("#4A90D9"));
    QuorvelAPI::TaskResponse design;
    design.id = QStringLiteral("design");
    // The task names its project by id as well as sitting in its task list, so both must agree.
    design.projectId = acme.id;
    design.name = QStringLiteral("Design");
    acme.tasks.push_back(design);
    return std::make_unique<QuorvelKit::Catalog>(QuorvelKit::Catalog::ProjectList{
        acme, project(QStringLiteral("web"), QStringLiteral("Website"), QStringLiteral("#3FA34D")),
        project(QStringLiteral("internal"), QStringLiteral("Internal"), QStringLiteral("#E8833A"))});
}

inline QuorvelAPI::TimeEntryResponse entry(const QString& id, const QString& description,
                                           std::optional<QString> projectId, Instant start,
                                           std::optional<Instant> stop)
{
    QuorvelAPI::TimeEntryResponse e;
    e.id = id;
    e.workspaceId = QStringLiteral("w1");
    e.description = description;
    e.projectId = std::move(projectId);
    e.start = start;
    e.stop = stop;
    e.version = QStringLiteral("1");
    return e;
}

inline QuorvelAPI::TimeShareResponse share(const QString& projectId, qint32 percent)
{
    QuorvelAPI::TimeShareResponse s;
    s.projectId = projectId;
    s.percent = percent;
    return s;
}

inline SplitSuggestion::Part part(const QString& projectId, qint64 percent,
                                  std::optional<QString> taskId = std::nullopt)
{
    SplitSuggestion::Part p;
    p.target = SplitSuggestion::Target::project(projectId);
    p.percent = percent;
    p.taskId = std::move(taskId);
    p.attention = 3600;
    return p;
}

// A strong suggestion by percent over the range.
inline SplitSuggestion byPercent(std::vector<SplitSuggestion::Part> parts, Instant start, Instant end)
{
    // The percents are kept as given; nothing here makes them add up to 100, so the caller chooses
    // fitting ones.
    SplitSuggestion s;
    s.parts = std::move(parts);
    s.range = QuorvelKit::DateInterval{start, end};
    s.coverage = 1;
    // Each part gets two prompts, both at the range's start: parts A and B give A, A, B, B.
    for (const SplitSuggestion::Part& p : s.parts) {
        s.prompts.push_back(SplitSuggestion::Prompt{p.target, start});
        s.prompts.push_back(SplitSuggestion::Prompt{p.target, start});
    }
    return s;
}

// A suggestion cut at moments in time: one stretch per (project, start, end).
inline SplitSuggestion byTime(const std::vector<std::tuple<QString, Instant, Instant>>& stretches)
{
    std::vector<SplitSuggestion::Part> parts;
    std::vector<SplitSuggestion::Stretch> cut;
    for (const auto& [projectId, from, to] : stretches) {
        cut.push_back(SplitSuggestion::Stretch{SplitSuggestion::Target::project(projectId),
                                                QuorvelKit::DateInterval{from, to}});
        // A project that comes back keeps its one part: stretches for acme, web, acme make three
        // stretches but two parts, in order of first appearance.
        const bool known = std::any_of(parts.begin(), parts.end(), [&](const SplitSuggestion::Part& p) {
            return p.target == cut.back().target;
        });
        if (!known) parts.push_back(part(projectId, 0));
    }
    // The list must not be empty and must be in time order, since the range runs from the first
    // stretch's start to the last one's end.
    SplitSuggestion s = byPercent(std::move(parts), std::get<1>(stretches.front()), std::get<2>(stretches.back()));
    // The split is even over the projects, however long their stretches are.
    const qint64 each = 100 / qint64(s.parts.size());
    for (SplitSuggestion::Part& p : s.parts) p.percent = each;
    // The first part takes what the integer division leaves over, so the sum stays 100: three
    // projects get 34, 33 and 33.
    s.parts.front().percent += 100 - each * qint64(s.parts.size());
    s.stretches = std::move(cut);
    return s;
}

} // namespace QuorvelTest::CalendarPieces
