/*
 * Exercises how an agent repository is tied to a project: by comparing normalized names, by links
 * stored under the repository's identity, and by learning from past time entries. A
 * RepositoryLinks holds the stored links; its matcher combines them with a project list and then
 * answers place, which looks at branches, and guess, which does not. Learning is separate: it
 * overlaps time entries with agent activity and returns identity-to-project pairs in the same form
 * as the learned links.
 */
#include "Splitting/RepositoryLinks.h"

#include "Activity/ActivityDay.h"
#include "Records/ProjectResponse.h"
#include "Records/TimeEntryResponse.h"
#include "SplitCases.h"

#include <gtest/gtest.h>

namespace RepositoryLinksTests {

using namespace SplitCases;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TimeEntryResponse;
using Placement = RepositoryLinks::Placement;

namespace {

// Any archivedAt value makes the project archived for the matcher, so the moment chosen here does
// not matter.
ProjectResponse linkProject(const QString& id, const QString& name, bool archived = false)
{
    ProjectResponse p;
    p.id = id;
    p.name = name;
    if (archived) p.archivedAt = at(0);
    return p;
}

ActivityRepository named(const QString& name) { return repo(name); }

// The key under which rules, marks, choices and learned links are stored. The dereference needs a
// repository with an identity, so it must not be used for one built by folder().
QString identity(const QString& name) { return *repo(name).identity; }

} // namespace

TEST(RepositoryLinks, NormalizedNamesKeepLettersAndNumbersOfEveryScript)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"My-API_v2", "myapiv2"},
        {"billing-service", "billingservice"},
        {"  dots.and spaces!  ", "dotsandspaces"},
        {"Caf\u0065\u0301 Cr\u00E8me", "caf\u0065\u0301cr\u00E8me"}, // a combining mark stays with its letter
        {"\u0130stanbul", "i\u0307stanbul"},
        {"\u65E5\u672C-\u0661\u0662", "\u65E5\u672C\u0661\u0662"},
        {"\U0001F680 rocket", "rocket"},
    };
    for (const auto& [name, normalized] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(RepositoryLinks::normalizedName(name), normalized);
    }
    // Four code points but three characters, because the accent counts with its letter. Counting
    // code points would let accented names pass a minimum length too early.
    EXPECT_EQ(RepositoryLinks::characterCount(QStringLiteral("e\u0301ab")), 3);
}

TEST(RepositoryLinks, NameMatchPrefersExactThenOneContainingName)
{
    struct Case {
        const char* name;
        std::vector<ProjectResponse> projects;
        QString repository;
        std::optional<QString> expected;
    };
    // Names are compared in normalized form. "billing-service" becomes "billingservice", which
    // contains both "billing" and "service", so two live candidates give no answer; with Service
    // archived, Billing is the single one left. "web" lies inside "webapp" but is too short to
    // count as contained, though it still matches "Web!" exactly. Two characters are too few even
    // for an exact match.
    const std::vector<Case> cases{
        {"two characters never match", {linkProject("p", "ab"), linkProject("q", "abc-tools")}, "ab", std::nullopt},
        {"exact wins over containing", {linkProject("gw", "API Gateway"), linkProject("api", "API")}, "API", "api"},
        {"one containing name",
         {linkProject("bill", "Billing"), linkProject("desk", "Service Desk"), linkProject("old", "Billing Old")},
         "billing-service",
         "bill"},
        {"short project names match only exactly", {linkProject("web", "web")}, "webapp", std::nullopt},
        {"short project names match exactly", {linkProject("web", "Web!")}, "web", "web"},
        {"a repository name inside a project name", {linkProject("p", "Acme Platform")}, "platform", "p"},
        {"two containing names",
         {linkProject("bill", "Billing"), linkProject("svc", "Service")},
         "billing-service",
         std::nullopt},
        {"archived projects are no candidates",
         {linkProject("bill", "Billing"), linkProject("svc", "Service", true)},
         "billing-service",
         "bill"},
        {"no projects", {}, "billing", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The links are a temporary that is gone after this statement, so the matcher must not
        // refer back into them. Being empty, they also leave place nothing but the name, which is
        // why it has to agree with guess and carry no task.
        const RepositoryLinks::Matcher matcher = RepositoryLinks{}.matcher(c.projects);
        EXPECT_EQ(matcher.guess(named(c.repository)), c.expected);
        const std::optional<Placement> placed = matcher.place(named(c.repository), {"main"});
        EXPECT_EQ(placed, c.expected ? std::optional<Placement>(Placement{*c.expected, std::nullopt}) : std::nullopt);
    }
}

TEST(RepositoryLinks, PlacementTriesRulesMarksChoicesLearningAndNames)
{
    const std::vector<ProjectResponse> projects{linkProject("billing", "Billing"), linkProject("web", "Web Shop"),
                                                linkProject("old", "Old Things", true),
                                                linkProject("ops", "Operations")};
    const QString billing = identity("billing");
    RepositoryLinks links;
    // Order matters, as the first rule that matches and has a live project wins. For release/1.0
    // the first rule points to the archived "old" and is passed over, the second gives "ops" with
    // "t1", and the star rule is not reached.
    links.rules[billing] = {BranchRule{"release/*", "old", "t0"}, BranchRule{"release/*", "ops", "t1"},
                            BranchRule{"*", "web", std::nullopt}};
    // The mark ends the search without a project. It has to come before the name step, or this
    // repository would land on the project "Billing" after all.
    links.noProject.insert(billing);
    // The archived choice must not block the search: "api" moves on to its learned link and gets
    // "web".
    links.chosen[identity("api")] = "old";
    links.learned[identity("api")] = "web";
    links.chosen[identity("site")] = "web";
    links.rules[identity("site")] = {BranchRule{"main", "ops", std::nullopt}};
    const RepositoryLinks::Matcher matcher = links.matcher(projects);
    EXPECT_EQ(matcher.active, (QSet<QString>{"billing", "web", "ops"}));

    ActivityRepository noIdentity = folder("billing");
    struct Case {
        const char* name;
        ActivityRepository repository;
        TextSet branches;
        std::optional<Placement> expected;
    };
    // For "site" the set main and dev does not satisfy the rule "main", since a rule needs all
    // branches to match, so the choice "web" applies. The folder named "billing" has no identity,
    // so neither the rules nor the mark stored for the repository of that name reach it, and its
    // name decides.
    const std::vector<Case> cases{
        {"an archived rule is skipped", named("billing"), {"release/1.0"}, Placement{"ops", "t1"}},
        {"a rule before the no-project mark", named("billing"), {"main"}, Placement{"web", std::nullopt}},
        {"no rule for an empty branch set; then the mark", named("billing"), {}, std::nullopt},
        {"an archived choice gives way to the learned link", named("api"), {"main"}, Placement{"web", std::nullopt}},
        {"a rule before the choice", named("site"), {"main"}, Placement{"ops", std::nullopt}},
        {"the choice when no rule applies", named("site"), {"main", "dev"}, Placement{"web", std::nullopt}},
        {"without identity: the name only", noIdentity, {"release/1.0"}, Placement{"billing", std::nullopt}},
        {"no link: the name", named("operations"), {}, Placement{"ops", std::nullopt}},
        {"nothing", named("misc"), {"main"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matcher.place(c.repository, c.branches), c.expected);
    }

    // guess ignores rules.
    EXPECT_EQ(matcher.guess(named("billing")), std::nullopt);
    EXPECT_EQ(matcher.guess(named("api")), "web");
    // With branch main, place gives "ops" for this repository through its rule; guess skips rules
    // and returns the choice.
    EXPECT_EQ(matcher.guess(named("site")), "web");
    EXPECT_EQ(matcher.guess(noIdentity), "billing");

    // With no live projects, stored links are worth nothing, as each target has to be in the
    // active set. The project list is a temporary here, so the matcher must not keep a reference
    // to it.
    const RepositoryLinks::Matcher empty = links.matcher({});
    for (const Case& c : cases) {
        EXPECT_EQ(empty.place(c.repository, c.branches), std::nullopt) << c.name;
        EXPECT_EQ(empty.guess(c.repository), std::nullopt) << c.name;
    }
}

namespace {

// Builds an entry whose shares, if any, all name the same project. No stop means the entry is
// still running; no shares is the plain, unsplit form.
TimeEntryResponse tracked(const std::optional<QString>& project, Instant start, std::optional<Instant> stop,
                          int shares = 0)
{
    TimeEntryResponse e;
    e.id = "e";
    e.projectId = project;
    e.start = start;
    e.stop = stop;
    // Integer division: two shares get 50 each, but three would get 33 and add up to 99.
    for (int i = 0; i < shares; ++i) e.shares.push_back({project, std::nullopt, false, 100 / shares, {}});
    return e;
}

} // namespace

TEST(RepositoryLinks, LearnsTheProjectARepositoryWasClearlyTrackedOn)
{
    const ActivityRepository r = repo("r");
    const ActivityRepository s = repo("s");
    // r works 08:00–08:20 (1200 s) and 10:00–10:15 (900 s).
    const std::vector<ActivityDay> days{day({segment(r, at(8), at(8, 20)), segment(r, at(10), at(10, 15))})};
    const Instant now = at(12);
    struct Case {
        const char* name;
        std::vector<TimeEntryResponse> entries;
        QHash<QString, QString> learned;
    };
    // What counts is the overlap of entry and agent work, not the entry's length: A runs 08:00 to
    // 08:30 but earns the 1200 s up to 08:20. Both limits are inclusive. Against 800 s on B, A
    // holds 1200 of 2000, exactly 0.6, and is learned; against 900 s it holds 1200 of 2100, about
    // 0.57, and is not.
    const std::vector<Case> cases{
        {"1200 s on A against 800 s on B",
         {tracked("A", at(8), at(8, 30)), tracked("B", at(10), at(10, 13, 20))},
         {{*r.identity, "A"}}},
        {"1200 s on A against 900 s on B", {tracked("A", at(8), at(8, 30)), tracked("B", at(10), at(10, 15))}, {}},
        {"1199 s", {tracked("A", at(8), after(at(8), 1199))}, {}},
        {"a split entry", {tracked("A", at(8), at(8, 30), 2)}, {}},
        {"a one-share entry", {tracked("A", at(8), at(8, 30), 1)}, {{*r.identity, "A"}}},
        {"no project", {tracked(std::nullopt, at(8), at(8, 30))}, {}},
        {"a running entry counts up to now", {tracked("A", at(7, 50), std::nullopt)}, {{*r.identity, "A"}}},
        {"a stop before the start", {tracked("A", at(8, 30), at(8))}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RepositoryLinks::learn(c.entries, days, now, 1200, 0.6), c.learned);
    }
    // The same running entry with now at 08:19:59 overlaps 1199 s, one short of the minimum, so
    // now really is the end used for it.
    EXPECT_EQ(RepositoryLinks::learn({tracked("A", at(7, 50), std::nullopt)}, days, after(at(8), 1199), 1200, 0.6),
              (QHash<QString, QString>{}));
    EXPECT_TRUE(RepositoryLinks::learn({}, days, now, 1200, 0.6).isEmpty());
    EXPECT_TRUE(RepositoryLinks::learn({tracked("A", at(8), at(9))}, {}, now, 1200, 0.6).isEmpty());

    // Per entry: the top repository must hold 60 % of the entry's agent time.
    const std::vector<ActivityDay> shared{day({segment(r, at(9), after(at(9), 60)), segment(s, after(at(9), 60), after(at(9), 100)),
                                               segment(folder("notes"), at(9, 5), at(9, 30))})};
    // Here r and s have 50 s each, a share of 0.5. In the set above r has 60 of 100 s, which just
    // reaches 0.6; the 25 minutes in the folder have no identity and must stay out of the total,
    // or r would fall far below the limit.
    const std::vector<ActivityDay> even{day({segment(r, at(9), after(at(9), 50)), segment(s, after(at(9), 50), after(at(9), 100))})};
    const TimeEntryResponse entry = tracked("A", at(9), at(10));
    // A minimum of 0 s takes the time limit out of play, so the share alone must cause the
    // refusal.
    EXPECT_TRUE(RepositoryLinks::learn({entry}, even, now, 0, 0.6).isEmpty());
    EXPECT_EQ(RepositoryLinks::learn({entry}, shared, now, 60, 0.6), (QHash<QString, QString>{{*r.identity, "A"}}));
    EXPECT_TRUE(RepositoryLinks::learn({entry}, shared, now, 60.5, 0.6).isEmpty()); // 60 s, not the entry's hour
}

} // namespace RepositoryLinksTests
