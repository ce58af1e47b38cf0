// The reports screen's model with the app model and its tracker as inputs:
// its kept state, the data revision it follows, and reports the stateful
// stand-in computes from the user's entries.
#include "integration/Services/AppModel/AppModelHarness.h"

#include "Records/SummaryReport.h"
#include "Reports/ReportsState.h"
#include "Reports/ReportsViewModel.h"
#include "standin/StandinReports.h"

using namespace AppModelTesting;
using Quorvel::ReportsState;
using Quorvel::ReportsViewModel;

namespace {

class ReportsForTheAppModel : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.reports();
    }
};

} // namespace

TEST_F(ReportsForTheAppModel, TheOpenWorkspacesReportFollowsTheDataRevision)
{
    model = makeModel();
    const auto reports = std::make_unique<ReportsViewModel>();
    reports->setApp(model.get());
    reports->setTracker(model->tracker());
    EXPECT_EQ(reports->boundState(), nullptr); // no workspace open yet
    reports->shown();

    seed(QStringLiteral("e1"), QStringLiteral("Standup"), 0, 30);
    storeSignIn();
    startOnline();
    reports->setTracker(model->tracker());
    ASSERT_NE(reports->boundState(), nullptr);
    EXPECT_EQ(reports->revision(), model->dataRevision());
    EXPECT_EQ(reports->boundState(),
              model->keptStates().value(QStringLiteral("ReportsState|") + userId() + QStringLiteral("|w1")).get());

    // Shown before its inputs were whole, it loads once they are.
    ASSERT_TRUE(runUntil([&] { return reports->state().summary() && !reports->loading(); }));
    EXPECT_EQ(reports->state().summary()->totals.seconds, 1800);
    EXPECT_EQ(reports->currentRange(), (QuorvelKit::DayRange{{2030, 1, 7}, {2030, 1, 13}}));

    // An entry made elsewhere shows after the next refresh of the account's data.
    seed(QStringLiteral("e2"), QStringLiteral("Review"), 40, 100);
    const int before = server.requestCount("POST", "/api/workspaces/w1/reports/summary");
    QuorvelTest::waitFor(model->refreshNow());
    EXPECT_EQ(reports->revision(), model->dataRevision());
    ASSERT_TRUE(runUntil([&] { return reports->state().summary()->totals.seconds == 1800 + 3600; }));
    EXPECT_EQ(server.requestCount("POST", "/api/workspaces/w1/reports/summary"), before + 1);
    EXPECT_TRUE(reports->isUpToDate());
}

TEST_F(ReportsForTheAppModel, WithoutItsTrackerTheModelShowsNothingAndLoadsNothing)
{
    seed(QStringLiteral("e1"), QStringLiteral("Standup"), 0, 30);
    storeSignIn();
    model = makeModel();
    startOnline();
    const auto reports = std::make_unique<ReportsViewModel>();
    reports->setApp(model.get());
    reports->setTracker(model->tracker());
    reports->shown();
    ASSERT_TRUE(runUntil([&] { return reports->state().summary() && !reports->loading(); }));
    const ReportsState* kept = reports->boundState();

    // The view's tracker goes: the screen drops the state and fetches nothing more.
    int changes = 0;
    QObject::connect(reports.get(), &ReportsViewModel::stateChanged, [&] { ++changes; });
    reports->setTracker(nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(reports->boundState(), nullptr);
    EXPECT_FALSE(reports->hasReport());
    EXPECT_EQ(reports->subtitle(), QString());
    const int before = server.requestCount("POST", "/api/workspaces/w1/reports/summary");
    reports->stepRange(-1);
    reports->retry();
    QuorvelTest::waitFor(model->refreshNow());
    EXPECT_EQ(server.requestCount("POST", "/api/workspaces/w1/reports/summary"), before);

    // It comes back: the same kept state, its report at once, and the step made meanwhile did not touch it.
    reports->setTracker(model->tracker());
    EXPECT_EQ(reports->boundState(), kept);
    EXPECT_TRUE(reports->hasReport());
    EXPECT_EQ(reports->currentRange(), (QuorvelKit::DayRange{{2030, 1, 7}, {2030, 1, 13}}));
}
