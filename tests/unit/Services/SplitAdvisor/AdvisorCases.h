/*
 * Builds the records that the split advisor's tests feed in, with fixed values where a test does
 * not care. Segments go into days and shares into split entries, while the tracker stub takes
 * entries and projects directly, so no server is needed. Entries and the stub's tracker share the
 * workspace id "w1" and have to keep doing so. The counting build stands in for the real engine:
 * it shares its counter and answer with every function it hands out, so a test can change the
 * answer or read the count after the advisor has been set up.
 */
#pragma once

// Builders for the split advisor's tests: repositories, attention segments,
// days of activity, projects, entries (plain and split) and a tracker whose
// entries and catalog the test sets.

#include "Activity/ActivityDay.h"
#include "Records/ProjectResponse.h"
#include "Records/TimeEntryResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Splitting/SplitSuggestion.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "support/AdvisorFixture.h"
#include "support/TrackerProbe.h"

#include <memory>

namespace AdvisorCases {

using QuorvelAPI::Instant;
using QuorvelKit::ActivityDay;
using QuorvelKit::ActivityRepository;
using QuorvelKit::AttentionSegment;
using QuorvelKit::DayKey;

// A git repository with the identity "origin:codehost/acme/<name>".
inline ActivityRepository repo(const QString& name)
{
    return ActivityRepository::make(QStringLiteral("origin:codehost/acme/") + name, name);
}

// Must spell the same identity as repo, since tests use it to name a repository without building
// one.
inline QString identityOf(const QString& name) { return QStringLiteral("origin:codehost/acme/") + name; }

inline AttentionSegment segment(const ActivityRepository& repository, Instant from, Instant to,
                                QuorvelKit::TextSet branches = {})
{
    AttentionSegment s;
    s.repository = repository;
    s.range = {from, to};
    s.branches = std::move(branches);
    return s;
}

// The segments are not checked against the day, so a test can file one under a day its range does
// not lie on.
inline ActivityDay activity(DayKey key, std::vector<AttentionSegment> attention)
{
    ActivityDay day;
    day.day = key;
    day.attention = std::move(attention);
    return day;
}

inline QuorvelAPI::ProjectResponse project(const QString& id, const QString& name, bool billable = false)
{
    QuorvelAPI::ProjectResponse p;
    p.id = id;
    p.name = name;
    p.isBillable = billable;
    return p;
}

// Without a stop the entry is left open. The description and version are fixed, so two entries
// differ only in what the test passes.
inline QuorvelAPI::TimeEntryResponse entry(const QString& id, Instant start, std::optional<Instant> stop,
                                           std::optional<QString> projectId = std::nullopt)
{
    QuorvelAPI::TimeEntryResponse e;
    e.id = id;
    e.workspaceId = QStringLiteral("w1");
    e.description = QStringLiteral("Work");
    e.start = start;
    e.stop = stop;
    e.projectId = std::move(projectId);
    e.version = QStringLiteral("1");
    return e;
}

inline QuorvelAPI::TimeShareResponse share(const QString& projectId, qint32 percent,
                                           std::optional<QString> taskId = std::nullopt)
{
    QuorvelAPI::TimeShareResponse s;
    s.projectId = projectId;
    s.taskId = std::move(taskId);
    s.percent = percent;
    return s;
}

// An entry split between the shares; its project is the first share's.
inline QuorvelAPI::TimeEntryResponse splitEntry(const QString& id, Instant start, std::optional<Instant> stop,
                                                std::vector<QuorvelAPI::TimeShareResponse> shares)
{
    // The list of shares must not be empty, because front is read here. The project and task are
    // taken from it before the list is moved into the entry.
    QuorvelAPI::TimeEntryResponse e = entry(id, start, stop, shares.front().projectId);
    e.taskId = shares.front().taskId;
    e.shares = std::move(shares);
    return e;
}

// A tracker without a server; the test sets its entries and projects.
struct TrackerStub {
    // The tracker is made without its first three collaborators, so only what works on local state
    // may be called on it.
    std::unique_ptr<QuorvelKit::Tracker> tracker;

    explicit TrackerStub(const QuorvelKit::UserTime& time = QuorvelTest::utcTime())
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, nullptr, nullptr,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                         QuorvelAPI::WorkspaceRole::member},
            time);
    }
    void setEntries(std::vector<QuorvelAPI::TimeEntryResponse> entries)
    {
        // Entries are put in through the test probe as if the server had sent them, while projects
        // go through the catalog's own setter.
        QuorvelTest::probe(*tracker).setServerEntries(std::move(entries));
    }
    void setProjects(std::vector<QuorvelAPI::ProjectResponse> projects)
    {
        tracker->catalog().setProjects(std::move(projects));
    }
};

using Target = QuorvelKit::SplitSuggestion::Target;
using QuorvelKit::SplitSuggestion;

// A suggestion of two project parts, strong unless told otherwise, cut in two
// stretches at `cut`.
inline SplitSuggestion twoParts(Instant start, Instant cut, Instant end, const QString& first = "p1",
                         const QString& second = "p2")
{
    SplitSuggestion s;
    s.range = {start, end};
    s.coverage = 1;
    // Both parts get 1800 seconds of attention and 50 percent whatever the range or the cut, so a
    // test that needs uneven parts has to change them afterwards. Each project gets two prompts,
    // both at the start, which makes four in all.
    for (const QString& id : {first, second}) {
        SplitSuggestion::Part part;
        part.target = Target::project(id);
        part.attention = 1800;
        part.percent = 50;
        s.parts.push_back(part);
        s.prompts.push_back({Target::project(id), start});
        s.prompts.push_back({Target::project(id), start});
    }
    // The stretches meet at the cut and together fill the range, so start, cut and end must be
    // given in that order.
    s.stretches = std::vector<SplitSuggestion::Stretch>{{Target::project(first), {start, cut}},
                                                        {Target::project(second), {cut, end}}};
    return s;
}

// The engine seam: counts calls and answers what the test holds.
struct CountingBuild {
    // Shared pointers, so copies of this struct and the functions made from it all see one counter
    // and one answer. The answer starts empty, which means no suggestion.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::shared_ptr<std::optional<SplitSuggestion>> answer = std::make_shared<std::optional<SplitSuggestion>>();

    SplitSuggestion::Build build() const
    {
        // The pointers are captured by value, which keeps them alive even if the function outlives
        // this struct. The arguments are ignored: each call adds one and returns whatever the
        // answer holds at that moment.
        return [calls = calls, answer = answer](Instant, Instant, const std::vector<ActivityDay>&,
                                                const std::optional<QString>&, const SplitSuggestion::Placement&) {
            ++*calls;
            return *answer;
        };
    }
};

} // namespace AdvisorCases
