// The summary tab's models: the grouping menus and their picks, the empty
// text and chart title, and the breakdown table's open groups, bars and
// shares.
#include "Reports/SummaryReportView/GroupTableModel.h"
#include "Reports/SummaryReportView/SummaryReportViewModel.h"

#include "Reports/ReportCharts/DonutModel.h"
#include "Reports/ReportCharts/TimeChartModel.h"

#include "Coding/Record.h"
#include "Records/SummaryReport.h"
#include "Records/WorkspaceSummary.h"
#include "Reports/ReportsState.h"
#include "Support/UserDefaults.h"
#include "Workspace/Tracker.h"

#include "support/Paths.h"
#include "support/TimeEntries.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelAPI::ReportGrouping;
using QuorvelAPI::SummaryGroup;
using QuorvelAPI::SummaryReport;
using QuorvelKit::ReportSettings;
using G = ReportGrouping;

namespace {

// The key "none" marks the time without a project and gets that name. Other keys give names such
// as "Group a", which the labels are checked against.
SummaryGroup groupOf(const QString& key, qint64 seconds, std::vector<SummaryGroup> subs = {})
{
    SummaryGroup g;
    g.key = key;
    g.name = key == u"none" ? QStringLiteral("No project") : QStringLiteral("Group ") + key;
    g.seconds = seconds;
    g.subGroups = std::move(subs);
    return g;
}

// The total is passed in and not added up from the groups, so a test can pair groups that have
// time with a total of nought.
SummaryReport reportOf(std::vector<SummaryGroup> groups, qint64 total)
{
    SummaryReport r;
    r.currency = QStringLiteral("EUR");
    r.totals.seconds = total;
    r.groups = std::move(groups);
    return r;
}

class SummaryModels : public ::testing::Test {
protected:
    // The tests create their models as locals and hand them pointers to these two members. The
    // fixture outlives the test body, so the pointers hold for as long as the models do.
    SummaryModels()
        : tracker(nullptr, nullptr, nullptr,
                  QuorvelAPI::WorkspaceSummary{"w1", "o1", "Work", QuorvelAPI::WorkspaceRole::admin},
                  QuorvelTest::userTime())
        , state(QStringLiteral("w1"), std::make_shared<QuorvelKit::MemoryUserDefaults>())
    {
    }

    QuorvelKit::Tracker tracker;
    ReportsState state;
};

} // namespace

TEST(SummaryGroupings, PicksInTheTwoMenus)
{
    using Pair = SummaryReportViewModel::Pair;
    // In both pair and picked an absent value means "Nothing". In the first row client moves from
    // second to first, and the second becomes absent because the same grouping may not stand in
    // both places.
    struct Case {
        const char* name;
        Pair pair;
        bool first; // a pick in the first menu, else the second
        std::optional<G> picked;
        Pair expected;
    };
    const Case cases[] = {
        {"the second grouping picked first goes", {G::project, G::client}, true, G::client, {G::client, std::nullopt}},
        {"another first keeps the second", {G::project, G::client}, true, G::tag, {G::tag, G::client}},
        {"without a second none comes", {G::project, std::nullopt}, true, G::user, {G::user, std::nullopt}},
        {"a second pick keeps the first", {G::project, G::client}, false, G::task, {G::project, G::task}},
        {"Nothing gives the first alone", {G::project, G::client}, false, std::nullopt, {G::project, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pick is dereferenced for the first menu only, which has no "Nothing", so a row with
        // first set must name a grouping. pickSecond() does not need the old second grouping,
        // since the pick replaces it.
        const Pair result = c.first ? SummaryReportViewModel::pickFirst(c.pair.first, c.pair.second, *c.picked)
                                    : SummaryReportViewModel::pickSecond(c.pair.first, c.picked);
        EXPECT_EQ(result, c.expected);
    }
    // The second menu offers the groupings other than the first one, in their usual order.
    EXPECT_EQ(SummaryReportViewModel::secondGroupings(G::description),
              (std::vector<G>{G::project, G::client, G::user, G::tag, G::task}));
}

TEST_F(SummaryModels, MenusFollowTheSettingsAndReportWholePairs)
{
    SummaryReportViewModel model;
    model.setTracker(&tracker);
    model.setReportsState(&state);
    // The signal carries both groupings as strings, and the view model does not write them into
    // the state itself.
    QSignalSpy grouping(&model, &SummaryReportViewModel::grouping);

    state.setSettings(ReportSettings{.groupBy = G::description});
    QStringList titles;
    for (const QVariant& item : model.secondItems()) titles.append(item.toMap().value("title").toString());
    EXPECT_EQ(titles, (QStringList{"Nothing", "Project", "Client", "Member", "Tag", "Task"}));
    // Description is the last of the six groupings, hence index 5. The second menu has "Nothing"
    // at index 0, which is where an absent sub-grouping lands.
    EXPECT_EQ(model.groupByIndex(), 5);
    EXPECT_EQ(model.secondIndex(), 0);

    state.setSettings(ReportSettings{.groupBy = G::project, .subGroupBy = QStringLiteral("client")});
    EXPECT_EQ(model.secondIndex(), 1); // "Nothing", then "Client" (the first grouping is left out)
    // Client is the second grouping at this point, so the pick clears the second and an empty
    // string is sent for it.
    model.chooseFirst(1); // Client
    // The settings still say project and client, because the pick before was only reported. That
    // is why this signal starts with project again and not with client.
    model.chooseSecond(QStringLiteral("tag"));
    model.chooseSecond(QString());
    ASSERT_EQ(grouping.size(), 3);
    EXPECT_EQ(grouping[0], (QVariantList{"client", ""}));
    EXPECT_EQ(grouping[1], (QVariantList{"project", "tag"}));
    EXPECT_EQ(grouping[2], (QVariantList{"project", ""}));

    // A stored second grouping equal to the first: no item is selected.
    state.setSettings(ReportSettings{.groupBy = G::tag, .subGroupBy = QStringLiteral("tag")});
    // The second menu leaves out the first grouping, so a stored "tag" under tag has no item to
    // point at.
    EXPECT_EQ(model.secondIndex(), -1);
}

TEST_F(SummaryModels, TitlesAndTheEmptyText)
{
    SummaryReportViewModel model;
    model.setTracker(&tracker);
    model.setReportsState(&state);
    SummaryReport weekly = reportOf({}, 0);
    // The resolution of the report decides the word in the chart title and in the accessibility
    // label.
    weekly.resolution = QuorvelAPI::ReportResolution::week;
    state.setSummary(weekly);
    EXPECT_EQ(model.chartTitle(), QStringLiteral("Time by week"));
    EXPECT_EQ(model.chart()->accessibilityLabel(), QStringLiteral("Chart of the time by week"));
    EXPECT_FALSE(model.hasGroups());
    EXPECT_EQ(model.emptyText(), QStringLiteral("No time tracked in this period."));
    // An empty list of tags is still a filter that is set, so the text changes even though no tag
    // is named.
    state.setSettings(ReportSettings{.tags = std::vector<QString>{}});
    EXPECT_EQ(model.emptyText(), QStringLiteral("No time tracked in this period with these filters."));
}

TEST_F(SummaryModels, SummaryFixtureFillsTheFiguresChartAndRing)
{
    SummaryReportViewModel model;
    model.setTracker(&tracker);
    model.setReportsState(&state);
    // The numbers below belong to this fixture, so a change to the JSON file means changing them
    // too.
    state.setSummary(QuorvelAPI::json::decodeBody<SummaryReport>(QuorvelTest::readFixture("reports/summary.json")));
    EXPECT_EQ(model.chart()->bucketCount(), 31);
    EXPECT_EQ(model.chart()->stride(), 2);
    EXPECT_TRUE(model.hasGroups());
    QStringList labels;
    for (const QVariant& figure : model.figures()) labels.append(figure.toMap().value("label").toString());
    EXPECT_EQ(labels, (QStringList{"Total", "Billable", "Amount", "Profit"}));
    EXPECT_EQ(model.donut()->slices().size(), 4);
}

TEST_F(SummaryModels, TheTableOpensGroupsAndKeepsThemAcrossReports)
{
    GroupTableModel table;
    // Qt's tester is attached before any report is set, so it watches the rows being inserted and
    // removed all through the test and fails on signals that do not fit the model.
    QAbstractItemModelTester tester(table.rows());
    table.setTracker(&tracker);
    table.setReportsState(&state);

    // No sub-groups anywhere: no "Expand all".
    state.setSummary(reportOf({groupOf("a", 3600), groupOf("b", 1800)}, 5400));
    EXPECT_FALSE(table.hasSubGroups());
    // With no group that could be opened, allOpen() is false and not true by default.
    EXPECT_FALSE(table.allOpen());

    // Group c has no sub-groups. It is there to show how the open state treats a group that cannot
    // be unfolded.
    state.setSummary(reportOf({groupOf("a", 3600, {groupOf("x", 3000), groupOf("none", 600)}),
                               groupOf("b", 1800, {groupOf("y", 1800)}), groupOf("c", 0)},
                              5400));
    EXPECT_TRUE(table.hasSubGroups());
    EXPECT_EQ(table.expandTitle(), QStringLiteral("Expand all"));
    table.toggle(QStringLiteral("a"));
    EXPECT_FALSE(table.allOpen());
    EXPECT_EQ(table.expandTitle(), QStringLiteral("Expand all"));
    // Three groups plus the two sub-rows of the open group a.
    ASSERT_EQ(table.rows()->count(), 5);
    // A sub-row's share is measured against the report total.
    EXPECT_EQ(table.rows()->row(1).id, QStringLiteral("a\nx"));
    // 3000 of 5400 seconds is 0.5556, shown as 56%. Measured against group a with its 3600 seconds
    // it would have been 83%.
    EXPECT_DOUBLE_EQ(table.rows()->row(1).share, 3000.0 / 5400);
    EXPECT_EQ(table.rows()->row(1).percent, QStringLiteral("56%"));
    // Row 2 is the last sub-row of group a, the one with the key "none".
    EXPECT_TRUE(table.rows()->row(2).endsGroup);
    EXPECT_EQ(table.rows()->row(0).disclosureLabel, QStringLiteral("Collapse Group a"));
    table.toggle(QStringLiteral("b"));
    // Groups a and b are open, and they are the ones with sub-groups. Group c is closed but does
    // not count.
    EXPECT_TRUE(table.allOpen());
    EXPECT_EQ(table.expandTitle(), QStringLiteral("Collapse all"));

    // Everything is open, so the first call collapses. The second then finds nothing open and
    // expands.
    table.expandOrCollapseAll();
    EXPECT_TRUE(table.open().isEmpty());
    table.expandOrCollapseAll();
    // "Expand all" puts in the keys of groups without sub-groups too.
    EXPECT_EQ(table.open(), (QSet<QString>{"a", "b", "c"}));

    // A new report keeps what is open.
    state.setSummary(reportOf({groupOf("a", 100, {groupOf("x", 100)})}, 100));
    // Group a is still open, so its one sub-row shows right away under the new report: two rows.
    EXPECT_EQ(table.rows()->count(), 2);
}

TEST_F(SummaryModels, ANoughtTotalGivesEmptyBarsAndNoughtPercent)
{
    GroupTableModel table;
    table.setTracker(&tracker);
    table.setReportsState(&state);
    // Group a has time while the total is nought, so a plain division would give infinity for it
    // and not a number for the other group. Both must come out as 0.
    state.setSummary(reportOf({groupOf("a", 3600), groupOf("none", 0)}, 0));
    for (const GroupTableRow& row : table.rows()->rows()) {
        EXPECT_EQ(row.share, 0);
        EXPECT_EQ(row.percent, QStringLiteral("0%"));
    }
    // The group without a project has the word "none" in place of a colour, and isNone marks it as
    // well.
    EXPECT_EQ(table.rows()->row(1).color, QStringLiteral("none"));
    EXPECT_TRUE(table.rows()->row(1).isNone);
    // 1800 of 3600 is half, and half of a width of 200 is 100. When the last argument is nought or
    // negative the width is 0, so there is no division by nought and no negative bar.
    EXPECT_EQ(GroupTableModel::barWidth(1800, 200, 3600), 100);
    EXPECT_EQ(GroupTableModel::barWidth(1800, 200, 0), 0);
    EXPECT_EQ(GroupTableModel::barWidth(1800, 200, -5), 0);
    // The groups built here carry time but no amounts, so the money columns stay hidden.
    EXPECT_FALSE(table.showMoney());
}
