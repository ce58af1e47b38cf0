// The weekly grid's model: the "Rows" menu and its write, day headers,
// cells, colours and the empty message.
#include "Reports/DetailedReportView/WeeklyReportViewModel.h"

#include "Coding/Record.h"
#include "Records/WeeklyReport.h"
#include "Records/WorkspaceSummary.h"
#include "Reports/ReportsState.h"
#include "Support/ProjectColors.h"
#include "Support/UserDefaults.h"
#include "Workspace/Tracker.h"

#include "support/Paths.h"
#include "support/ReportPrinters.h"
#include "support/TimeEntries.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace WeeklyReportViewModelTests {

using namespace Quorvel;
using QuorvelAPI::ReportGrouping;
using QuorvelKit::Durations::Format;
using QuorvelKit::ReportSettings;

namespace {

class WeeklyModel : public ::testing::Test {
protected:
    // An admin's workspace is used for every test of this fixture. GoogleTest builds a new fixture
    // for each test, so a grouping or report set in one does not reach the next.
    WeeklyModel()
        : tracker(nullptr, nullptr, nullptr,
                  QuorvelAPI::WorkspaceSummary{"w1", "o1", "Work", QuorvelAPI::WorkspaceRole::admin},
                  QuorvelTest::userTime())
        , state(QStringLiteral("w1"), std::make_shared<QuorvelKit::MemoryUserDefaults>())
    {
        model.setTracker(&tracker);
        model.setReportsState(&state);
    }

    // The model holds pointers to the tracker and the state, so it is declared last: it is then
    // built after them and destroyed before them.
    QuorvelKit::Tracker tracker;
    ReportsState state;
    WeeklyReportViewModel model;
};

} // namespace

TEST(WeeklyRules, GroupingHeadersAndCells)
{
    // Project is the fallback for a missing grouping and also for description, which settings can
    // hold but the weekly grid does not offer. A grouping the grid does offer, such as tag, is
    // kept.
    EXPECT_EQ(WeeklyReportViewModel::effectiveGrouping({}), ReportGrouping::project);
    EXPECT_EQ(WeeklyReportViewModel::effectiveGrouping(ReportSettings{.groupBy = ReportGrouping::description}),
              ReportGrouping::project);
    EXPECT_EQ(WeeklyReportViewModel::effectiveGrouping(ReportSettings{.groupBy = ReportGrouping::tag}),
              ReportGrouping::tag);
    // A key that reads as a day becomes its weekday and number. Text that is no day comes back
    // unchanged, so the column keeps a header.
    EXPECT_EQ(WeeklyReportViewModel::dayHeader(QStringLiteral("2026-12-14")), QStringLiteral("Mon 14"));
    EXPECT_EQ(WeeklyReportViewModel::dayHeader(QStringLiteral("next Monday")), QStringLiteral("next Monday"));
    struct Case {
        qint64 seconds;
        Format format;
        const char* text;
    };
    // Zero and negative times share the dash, and one second is the smallest value that gets a
    // figure. 5400 seconds is 5400 / 3600 = 1.50 hours as a decimal and 1:30 as hours and minutes.
    const Case cases[] = {
        {0, Format::hms, "\u2013"},      {-60, Format::hms, "\u2013"},  {1, Format::hms, "0:00:01"},
        {5400, Format::decimal, "1.50 h"}, {5400, Format::hm, "1:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(WeeklyReportViewModel::cellText(c.seconds, c.format), QString::fromUtf8(c.text));
    }
}

TEST_F(WeeklyModel, TheRowsMenuWritesTheGroupingOnly)
{
    EXPECT_EQ(model.groupingTitles(), (QStringList{"Project", "Client", "Member", "Tag", "Task"}));
    // Page 2 is there to prove that it survives: unlike a new sort in the detailed table, a new
    // grouping leaves the page alone. Description has no entry in the menu, so the index falls
    // back to 0.
    state.setSettings(ReportSettings{.groupBy = ReportGrouping::description, .page = 2});
    EXPECT_EQ(model.groupingIndex(), 0);
    EXPECT_EQ(model.groupingTitle(), QStringLiteral("Project"));
    model.chooseGrouping(1);
    EXPECT_EQ(state.settings(), (ReportSettings{.groupBy = ReportGrouping::client, .page = 2}));
    EXPECT_EQ(model.groupingTitle(), QStringLiteral("Client"));
}

TEST_F(WeeklyModel, TheFixturesLinesAndTotals)
{
    QAbstractItemModelTester tester(model.lines());
    state.setWeekly(QuorvelAPI::json::decodeBody<QuorvelAPI::WeeklyReport>(QuorvelTest::readFixture("reports/weekly.json")));
    EXPECT_TRUE(model.showsAmount());
    // One column for the name, seven for the days, one for the line's total and one for the
    // amount.
    EXPECT_EQ(model.columnCount(), 10);
    EXPECT_EQ(model.dayHeaders().first(), QStringLiteral("Mon 14"));
    ASSERT_EQ(model.lines()->count(), 4);
    const WeeklyGridLine& first = model.lines()->row(0);
    // A first line without a colour of its own takes the palette's first.
    EXPECT_EQ(first.color, QuorvelKit::ProjectColors::all().front());
    // Cells and dimmed flags run side by side, so the same index gives a day's text and whether it
    // is drawn faintly.
    EXPECT_EQ(first.cells.at(2), QStringLiteral("\u2013"));
    EXPECT_TRUE(first.dimmed.at(2).toBool());
    // The line for time without a group keeps "none" as its colour instead of taking one from the
    // palette. Its missing amount shows the longer em dash, where a day without time shows an en
    // dash.
    const WeeklyGridLine& none = model.lines()->row(3);
    EXPECT_TRUE(none.isNone);
    EXPECT_EQ(none.color, QStringLiteral("none"));
    EXPECT_EQ(none.amount, QStringLiteral("\u2014"));
    // Header, 4 lines and the totals line of 10 cells each, and a divider
    // after the header and each line.
    EXPECT_EQ(model.gridCells().size(), 6 * 10 + 5);
    EXPECT_FALSE(model.isEmpty());
}

TEST_F(WeeklyModel, TheEmptyMessageFollowsTheFilters)
{
    QuorvelAPI::WeeklyReport empty;
    // The report has a day but no lines, which is enough to count as empty. The day totals match
    // the days by position, so both lists need the same length.
    empty.days = {QStringLiteral("2026-12-14")};
    empty.dayTotals = {0};
    state.setWeekly(empty);
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.emptyText(), QStringLiteral("No time tracked this week."));
    // Setting the search at all switches the wording, just as an empty tag list does in the
    // detailed table.
    state.setSettings(ReportSettings{.q = QString()});
    EXPECT_EQ(model.emptyText(), QStringLiteral("No time tracked this week with these filters."));
    // One cell for the one day: a total of 0 seconds is drawn as the same dash as an empty cell.
    EXPECT_EQ(model.totalCells(), QStringList{QStringLiteral("\u2013")});
    EXPECT_FALSE(model.showsAmount());
    // Name, one day and total make three; the amount column is gone because the report carries no
    // amount.
    EXPECT_EQ(model.columnCount(), 3);
}

} // namespace WeeklyReportViewModelTests
