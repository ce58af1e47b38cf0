// A repository's branches and the projects agents work in now, from the
// kept days.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "AdvisorCases.h"

#include <gtest/gtest.h>

namespace SplitAdvisorActivityTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::SplitAdvisor;
using Placement = QuorvelKit::RepositoryLinks::Placement;

namespace {

// The ids are what counts: the links and rules below point to them, and equal totals are ordered
// by them.
const std::vector<QuorvelAPI::ProjectResponse> activityProjects{project("p1", "Billing"), project("p2", "Search"),
                                                                project("p3", "Gamma")};

} // namespace

TEST(SplitAdvisorActivity, BranchesByTimeThenByName)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    const auto other = repo("other");
    // A segment counts in full for each of its branches, so the first half hour gives 30 minutes
    // to "main" and 30 to "fix". Times add up over the kept days. The three hours in the other
    // repository must not count, or "long" would appear in the list.
    advisor.keepDays({activity(marchDay(4), {segment(repo("app"), march(4, 9), march(4, 9, 30), {"main", "fix"})}),
                      activity(marchDay(5), {segment(repo("app"), march(5, 9), march(5, 9, 10), {"zeta"}),
                                             segment(repo("app"), march(5, 10), march(5, 10, 10), {"alpha"}),
                                             segment(repo("app"), march(5, 11), march(5, 11, 5), {"main"}),
                                             segment(other, march(5, 9), march(5, 12), {"main", "long"})})},
                     {}, utcTime());
    // main: 30 + 5 min; fix: 30 min; alpha and zeta: 10 min each.
    EXPECT_EQ(advisor.branches(repo("app")), (std::vector<QString>{"main", "fix", "alpha", "zeta"}));
    // A plain folder without a repository has no branches to report.
    const QuorvelKit::ActivityRepository folder(QStringLiteral("/tmp/x"), QStringLiteral("x"), std::nullopt, false,
                                                std::nullopt);
    EXPECT_TRUE(advisor.branches(folder).empty());

    // Suggestions off: the branches still answer from the kept days (no
    // context check), agents now is empty.
    f.settings->setUseAgentLogs(false);
    EXPECT_EQ(advisor.branches(repo("app")).size(), 4u);
    EXPECT_TRUE(advisor.agentsNowProjects(utcTime(), activityProjects, march(5, 11, 5), 900).empty());
}

TEST(SplitAdvisorActivity, AgentsNowSumsThePlacedWorkInTheWindow)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    advisor.linkRepository(repo("a"), "p1");
    advisor.linkRepository(repo("b"), "p2");
    // Work on "fix" goes to p3 with task t1, while the repository's other branches go to p3
    // without a task.
    advisor.setBranchRules(repo("c"), "p3", {QuorvelKit::BranchRule{"fix", "p3", QStringLiteral("t1")}});
    const QuorvelKit::ActivityRepository folder(QStringLiteral("/tmp/gamma"), QStringLiteral("gamma"), std::nullopt,
                                                false, std::nullopt);
    // Five past midnight, so the window of 900 seconds starts at 23:50 the day before. Reading
    // only the current day would lose the work in repository a.
    const Instant now = march(6, 0, 5);
    advisor.keepDays(
        {activity(marchDay(5), {segment(repo("a"), march(5, 23, 50), march(5, 23, 59))}),           // 9 min in window
         activity(marchDay(6), {segment(repo("b"), march(6, 0, 0), march(6, 0, 4)),                 // 4 min
                                segment(repo("c"), march(6, 0, 0), march(6, 0, 5), {"fix"}),         // 5 min, task t1
                                segment(repo("c"), march(6, 0, 1), march(6, 0, 5), {"main"}),        // 4 min, no task
                                segment(repo("unplaced"), march(6, 0, 0), march(6, 0, 5)),           // nowhere
                                segment(folder, march(6, 0, 0), march(6, 0, 5)),                     // not a repository
                                segment(repo("a"), march(5, 23, 0), march(5, 23, 40))})},           // before the window
        {}, utcTime());
    // Totals are kept per project and task, so p3 appears twice. The order is 9 minutes for p1, 5
    // for p3 with t1, then 4 each for p2 and p3, where the smaller project id goes first. Segments
    // that overlap in time each count in full.
    const std::vector<Placement> placed = advisor.agentsNowProjects(utcTime(), activityProjects, now, 900);
    EXPECT_EQ(placed, (std::vector<Placement>{{"p1", std::nullopt},
                                              {"p3", QStringLiteral("t1")},
                                              {"p2", std::nullopt},
                                              {"p3", std::nullopt}}));
}

TEST(SplitAdvisorActivity, EqualTotalsGoByProjectId)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    advisor.linkRepository(repo("a"), "p2");
    advisor.linkRepository(repo("b"), "p1");
    // Both repositories have the same ten minutes, and the one linked to p2 is listed first, so
    // neither time nor the order of the segments can put p1 in front.
    advisor.keepDays({activity(marchDay(5), {segment(repo("a"), march(5, 9, 50), march(5, 10)),
                                             segment(repo("b"), march(5, 9, 50), march(5, 10))})},
                     {}, utcTime());
    EXPECT_EQ(advisor.agentsNowProjects(utcTime(), activityProjects, march(5, 10), 900),
              (std::vector<Placement>{{"p1", std::nullopt}, {"p2", std::nullopt}}));
    // The window on 7 March touches no kept day; work from two days before must not be reported as
    // current.
    EXPECT_TRUE(advisor.agentsNowProjects(utcTime(), activityProjects, march(7, 10), 900).empty()) << "no kept day";
}

} // namespace SplitAdvisorActivityTests
