// The reports screen's model made for the app model: its kept state, the
// data revision it follows, and reports the stateful stand-in computes from
// the user's entries.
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
    EXPECT_EQ(ReportsViewModel::forApp(*model), nullptr); // no workspace open yet

    seed(QStringLiteral("e1"), QStringLiteral("Standup"), 0, 30);
    storeSignIn();
    startOnline();
    const std::unique_ptr<ReportsViewModel> reports = ReportsViewModel::forApp(*model);
    ASSERT_TRUE(reports);
    EXPECT_EQ(reports->revision(), model->dataRevision());
    EXPECT_EQ(&reports->state(),
              model->keptStates().value(QStringLiteral("ReportsState|") + userId() + QStringLiteral("|w1")).get());

    reports->shown();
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
