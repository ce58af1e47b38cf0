// The reports screen's actions against the real facade on the stand-in:
// tabs, periods, ranges and groupings as single writes of the settings,
// the menus' items, saved reports and export through a save panel.
#include "integration/AuthHarness.h"
#include "integration/EventLoopWait.h"
#include "standin/StandinAuth.h"
#include "standin/StandinFaults.h"
#include "standin/StandinSavedReports.h"

#include "Connection/ExportFormat.h"
#include "Connection/QuorvelClient.h"
#include "Kit/NameSheet/NameSheetModel.h"
#include "Kit/Notices/Notices.h"
#include "Records/WorkspaceSummary.h"
#include "Reports/ReportsState.h"
#include "Reports/ReportsViewModel.h"
#include "Support/UserDefaults.h"
#include "Workspace/Tracker.h"
#include "support/ReportPrinters.h"
#include "support/TestSavePanel.h"
#include "support/TimeEntries.h"

#include <QFile>
#include <QScopeGuard>

#include <sys/stat.h>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Quorvel;
using QuorvelAPI::ReportGrouping;
using QuorvelAPI::WorkspaceRole;
using QuorvelKit::DayRange;
using QuorvelKit::ExportFormat;
using QuorvelKit::ReportPeriod;
using QuorvelKit::ReportSettings;
using QuorvelKit::ReportTab;
using QuorvelStandin::Answer;
using QuorvelTest::TestSavePanel;
using QuorvelTest::processEventsUntil;

namespace {

// Serves as the list's own path (GET to list, POST to save) and, with "/s1" added, as the path of
// one report (PUT, DELETE). Faults are set per method, so a test can fail the one and let the
// other through.
const QByteArray savedReportsPath = "/api/workspaces/w1/reports/saved";
const QByteArray exportPath = "/api/workspaces/w1/reports/summary/export";

class ReportsActions : public QuorvelTest::AuthHarness {
protected:
    // The base comes first because server and session are its own. The sign-in is waited for
    // before the client is built on the session.
    void SetUp() override
    {
        AuthHarness::SetUp();
        // The stateful sign-in: the stand-in's routes check its own tokens.
        server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("pw"));
        QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw")));
        client = std::make_shared<QuorvelKit::QuorvelClient>(session.get(), transport);
        server.savedReports();
        // Drops the requests made by signing in, so a test's counts start from zero.
        server.clearRequests();
    }
    void TearDown() override
    {
        // From the user to the used: the model was handed the tracker's raw pointer and the
        // client, and the client the session's raw pointer. All three have to go before the base
        // tears down the session.
        model.reset();
        tracker.reset();
        client.reset();
        AuthHarness::TearDown();
    }

    // The screen's model for workspace "w1" on Wednesday 16 December 2026.
    void open(ReportSettings settings = {})
    {
        // The role is admin for every test here. Calling open() again within a test replaces
        // tracker, state and model but keeps the same defaults and notices.
        tracker = std::make_unique<QuorvelKit::Tracker>(
            client, nullptr, nullptr, QuorvelAPI::WorkspaceSummary{"w1", "o1", "Work", WorkspaceRole::admin},
            QuorvelTest::userTime());
        // Pins today, which every expected range rests on: 16 December 2026 is a Wednesday, so
        // this week is 14 to 20 December and last week 7 to 13.
        tracker->setClock([] { return QuorvelTest::at(2026, 12, 16, 10, 0); });
        state = std::make_shared<ReportsState>(QStringLiteral("w1"), defaults);
        // Replaces whatever the new state read back from the shared defaults, so a second open()
        // starts from exactly the settings passed in.
        state->setSettings(std::move(settings));
        model = std::make_unique<ReportsViewModel>(state, tracker.get(), client);
        model->setNotices(&notices);
    }

    // Gives an empty string when there is no notice, so a test that means "no notice at all" has
    // to ask notices.current() itself.
    QString noticeText() const { return notices.current() ? notices.current()->text() : QString(); }
    bool noticeIsError() const { return notices.current() && notices.current()->isError(); }
    void seedMonthly(const QString& parameters = QStringLiteral(R"({"tab":"detailed","q":"Monthly work"})"))
    {
        server.savedReports().setSavedReports(
            "w1", {QuorvelStandin::StandinSavedReports::savedReport("s1", "Monthly", "detailed", parameters)});
        state->setSavedReports(QuorvelTest::waitFor(client->listSavedReports(QStringLiteral("w1"))));
    }

    std::shared_ptr<QuorvelKit::QuorvelClient> client;
    std::shared_ptr<QuorvelKit::MemoryUserDefaults> defaults = std::make_shared<QuorvelKit::MemoryUserDefaults>();
    // Declared before the model, which keeps a pointer to it, so that it is destroyed later.
    Notices notices;
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    std::shared_ptr<ReportsState> state;
    std::unique_ptr<ReportsViewModel> model;
};

} // namespace

// ---- Settings ----

TEST_F(ReportsActions, EachActionWritesTheSettingsOnce)
{
    // Starts with custom days and a page, so that what an action drops and what it keeps both
    // show.
    open(ReportSettings{.period = ReportPeriod::custom,
                        .from = QStringLiteral("2026-12-01"),
                        .to = QStringLiteral("2026-12-03"),
                        .page = 3});
    // Attached after open(), whose own setSettings() would otherwise be counted.
    QSignalSpy writes(state.get(), &ReportsState::settingsChanged);

    model->selectTab(ReportTab::detailed);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(state->settings().tab, ReportTab::detailed);
    // A new tab starts without a page, since page 3 of one report says nothing about another. The
    // custom days stay, as the range is shared by the tabs.
    EXPECT_EQ(state->settings().page, std::nullopt);
    EXPECT_EQ(state->settings().from, QStringLiteral("2026-12-01"));

    state->setSettings(ReportSettings{.period = ReportPeriod::custom, .from = QStringLiteral("2026-12-01"),
                                      .to = QStringLiteral("2026-12-03"), .page = 2});
    // Putting the settings back was a write too; it must not count towards the action under test.
    writes.clear();
    model->selectPeriod(ReportPeriod::lastWeek);
    EXPECT_EQ(writes.count(), 1);
    // Compares the whole value: the one write sets the period and also drops from, to and page.
    // Days left behind would make the settings differ here.
    EXPECT_EQ(state->settings(), ReportSettings{.period = ReportPeriod::lastWeek});
    EXPECT_EQ(model->currentRange(), (DayRange{{2026, 12, 7}, {2026, 12, 13}}));
}

TEST_F(ReportsActions, StepsAndPicksWriteCustomDays)
{
    open(ReportSettings{.page = 2});
    // With no period set the range is this week, 14 to 20 December. One step back moves it by its
    // seven days to 7 to 13, written as custom days, and the page is dropped with it.
    model->stepRange(-1);
    EXPECT_EQ(state->settings(), (ReportSettings{.period = ReportPeriod::custom,
                                                 .from = QStringLiteral("2026-12-07"),
                                                 .to = QStringLiteral("2026-12-13")}));
    // Steps now start from the custom days just written: 7 to 13 becomes 14 to 20, then 21 to 27
    // December. Stepping back onto this week does not stop the next step.
    model->stepRange(1);
    model->stepRange(1);
    EXPECT_EQ(model->currentRange(), (DayRange{{2026, 12, 21}, {2026, 12, 27}}));

    model->setChoosingRange(true);
    // Picking days both writes them and closes the chooser, so the caller need not reset
    // choosingRange().
    model->pickRange(DayRange{{2026, 3, 3}, {2026, 3, 10}});
    EXPECT_FALSE(model->choosingRange());
    EXPECT_EQ(state->settings().from, QStringLiteral("2026-03-03"));
    EXPECT_EQ(state->settings().to, QStringLiteral("2026-03-10"));
    // Both days lie in the same month, so month and year are written once, after the second day.
    EXPECT_EQ(model->rangeLabel(), QStringLiteral("3 – 10 Mar 2026"));
}

TEST_F(ReportsActions, SetGroupingWritesTwiceAndLeavesThePage)
{
    open(ReportSettings{.page = 2});
    QSignalSpy writes(state.get(), &ReportsState::settingsChanged);
    // No second grouping is written out as the text "none" rather than left unset. Grouping and
    // subgrouping are separate writes, hence two signals, and unlike a tab or period change they
    // leave page 2 in place.
    model->setGrouping(ReportGrouping::client, std::nullopt);
    EXPECT_EQ(writes.count(), 2);
    EXPECT_EQ(state->settings(), (ReportSettings{.groupBy = ReportGrouping::client, .subGroupBy = QStringLiteral("none"),
                                                 .page = 2}));
    // The same action by name: the first name has to be turned into a ReportGrouping, while the
    // second is kept as text.
    model->setGroupingNamed(QStringLiteral("user"), QStringLiteral("task"));
    EXPECT_EQ(state->settings().groupBy, ReportGrouping::user);
    EXPECT_EQ(state->settings().subGroupBy, QStringLiteral("task"));
}

TEST_F(ReportsActions, TheRangeMenuFollowsTheTab)
{
    // Flattens the menu into one string per item, so a single comparison covers order, separators
    // and the check mark. A checked item reads "This week ✓", a separator "—".
    const auto titles = [](const QVariantList& items) {
        QStringList out;
        for (const QVariant& item : items) {
            const QVariantMap map = item.toMap();
            out.append(map.value("separator").toBool() ? QStringLiteral("—")
                                                       : map.value("title").toString()
                               + (map.value("checked").toBool() ? QStringLiteral(" ✓") : QString()));
        }
        return out;
    };
    open();
    // No period has been chosen, yet "This week" is checked: an unset period counts as this week.
    EXPECT_EQ(titles(model->rangeMenuItems()),
              (QStringList{"Today", "Yesterday", "This week ✓", "Last week", "This month", "Last month", "This year",
                           "Last year", "—", "Custom Range…"}));
    EXPECT_EQ(model->previousHelp(), QStringLiteral("Previous period"));
    model->selectTab(ReportTab::weekly);
    // The part before the colon names the action, the rest its argument. The weekly tab offers
    // whole weeks only, so its menu shrinks to two periods and the chooser.
    model->perform(QStringLiteral("period:lastWeek"));
    EXPECT_EQ(titles(model->rangeMenuItems()), (QStringList{"This week", "Last week ✓", "—", "Choose a Week…"}));
    EXPECT_EQ(model->previousHelp(), QStringLiteral("Previous week"));
    EXPECT_EQ(model->nextHelp(), QStringLiteral("Next week"));
    // Only opens the chooser; the days are written later by pickRange().
    model->perform(QStringLiteral("customRange"));
    EXPECT_TRUE(model->choosingRange());
}

// ---- Saved reports ----

TEST_F(ReportsActions, SavingAsNewSelectsTheReportAndRefreshesTheList)
{
    // The weekly tab is chosen because it is not the default, so the saved kind below can only
    // come from the settings.
    open(ReportSettings{.tab = ReportTab::weekly});
    EXPECT_EQ(model->savedReportsLabel(), QStringLiteral("Saved Reports"));
    EXPECT_EQ(model->savedMenuItems().size(), 1); // "Save as New Report…" alone
    // std::nullopt in place of a report's id makes this a new report rather than a change to one.
    QuorvelTest::waitFor(model->saveReport(QStringLiteral("Monthly"), std::nullopt));
    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_EQ(state->savedReports().size(), 1u);
    EXPECT_EQ(state->savedId(), state->savedReports().front().id);
    EXPECT_EQ(state->savedReports().front().kind, QuorvelAPI::ReportKind::weekly);
    EXPECT_EQ(noticeText(), QStringLiteral("\u201CMonthly\u201D saved"));
    EXPECT_EQ(model->savedReportsLabel(), QStringLiteral("Monthly"));
    EXPECT_EQ(model->savedReportsSymbol(), QStringLiteral("bookmark.fill"));
    EXPECT_EQ(model->saveChangesTitle(), QStringLiteral("Save Changes to \u201CMonthly\u201D"));
    EXPECT_EQ(model->deleteItemTitle(), QStringLiteral("Delete \u201CMonthly\u201D…"));
}

TEST_F(ReportsActions, ASaveWhoseListRefreshFailsStillSelectsTheReport)
{
    open();
    // Saving posts to this same path, but the fault covers GET alone: the report is saved and only
    // the reading of the list afterwards fails.
    server.faults().failWith("GET", savedReportsPath, Answer::problem(500, R"({"status":500,"title":"Down"})"));
    QuorvelTest::waitFor(model->saveReport(QStringLiteral("Monthly"), std::nullopt));
    EXPECT_TRUE(state->savedId().has_value());
    EXPECT_TRUE(state->savedReports().empty());
    EXPECT_EQ(noticeText(), QStringLiteral("\u201CMonthly\u201D saved"));
    // The id is set but no report in the list carries it, so there is no name to show: the label
    // falls back to the general one and the title for saving changes is empty.
    EXPECT_EQ(model->savedReportsLabel(), QStringLiteral("Saved Reports"));
    EXPECT_EQ(model->saveChangesTitle(), QString());
}

TEST_F(ReportsActions, AFailedSaveShowsTheErrorAndTheSheetKeepsIt)
{
    open();
    model->startNaming();
    ASSERT_TRUE(model->naming());
    NameSheetModel* sheet = model->nameSheet();
    EXPECT_EQ(sheet->title(), QStringLiteral("Save report"));
    EXPECT_EQ(sheet->placeholder(), QStringLiteral("e.g. Monthly billing"));
    // The answer has both a title and a message for the field "name". The sheet has to show the
    // field's message, "Taken.", and not "Invalid".
    server.faults().failWith("POST", savedReportsPath,
                             Answer::problem(400, R"({"status":400,"title":"Invalid","errors":{"name":["Taken."]}})"));
    sheet->setName(QStringLiteral("Monthly"));
    // Only starts the request; the result is there once saving() is false again.
    sheet->save();
    ASSERT_TRUE(processEventsUntil([&] { return !sheet->saving(); }));
    EXPECT_EQ(sheet->error(), QStringLiteral("Taken."));
    EXPECT_TRUE(noticeIsError());
    EXPECT_FALSE(state->savedId().has_value());
    // The sheet stays open after the failure so that the user can try again with the name typed.
    EXPECT_TRUE(model->naming());

    server.faults().clearAll();
    // The name is not set again: the label below reads "Monthly" only if the sheet kept it through
    // the failure.
    sheet->save();
    ASSERT_TRUE(processEventsUntil([&] { return !model->naming(); }));
    EXPECT_EQ(model->savedReportsLabel(), QStringLiteral("Monthly"));
}

TEST_F(ReportsActions, SaveChangesKeepsTheNameAndSendsTheTabShownNow)
{
    open();
    seedMonthly();
    model->openSavedReportWithId(QStringLiteral("s1"));
    EXPECT_EQ(state->settings().q, QStringLiteral("Monthly work"));
    // The report was saved as "detailed". Moving to another tab first tells the tab shown now from
    // the kind stored.
    model->selectTab(ReportTab::summary);
    // Forgets the list request made by seedMonthly().
    server.clearRequests();
    model->saveChanges();
    // saveChanges() is not awaited here, so its notice serves as the sign that it has finished.
    ASSERT_TRUE(processEventsUntil([&] { return noticeText() == QStringLiteral("\u201CMonthly\u201D saved"); }));
    const auto sent = requestsTo(savedReportsPath + "/s1");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front().method, "PUT");
    const QJsonObject body = QuorvelTest::bodyObject(sent.front());
    EXPECT_EQ(body.value("name").toString(), QStringLiteral("Monthly"));
    EXPECT_EQ(body.value("kind").toString(), QStringLiteral("summary"));
    // The state's own list has to carry the new kind too, not only the request.
    EXPECT_EQ(state->savedReports().front().kind, QuorvelAPI::ReportKind::summary);
}

TEST_F(ReportsActions, DeletingKeepsTheSettings)
{
    open();
    seedMonthly();
    model->openSavedReportWithId(QStringLiteral("s1"));
    // A copy, taken before the deletion, so that it can't change along with the state.
    const ReportSettings opened = state->settings();
    // Only raises the question. confirmDelete() closes it at once and starts the request, whose
    // success clears the saved id.
    model->perform(QStringLiteral("delete"));
    EXPECT_TRUE(model->confirmingDelete());
    EXPECT_EQ(model->deleteQuestion(), QStringLiteral("Delete \u201CMonthly\u201D?"));
    model->confirmDelete();
    EXPECT_FALSE(model->confirmingDelete());
    ASSERT_TRUE(processEventsUntil([&] { return !state->savedId(); }));
    EXPECT_EQ(noticeText(), QStringLiteral("\u201CMonthly\u201D deleted"));
    EXPECT_TRUE(state->savedReports().empty());
    EXPECT_EQ(state->settings(), opened);
    EXPECT_EQ(model->savedReportsSymbol(), QStringLiteral("bookmark"));
}

TEST_F(ReportsActions, AFailedDeleteChangesNothing)
{
    open();
    seedMonthly();
    model->openSavedReportWithId(QStringLiteral("s1"));
    server.faults().failWith("DELETE", savedReportsPath + "/s1", Answer::problem(403, R"({"status":403,"title":"Not yours."})"));
    // Calls the deletion directly, without the question, so that its end can be awaited.
    QuorvelTest::waitFor(model->deleteSavedReport());
    EXPECT_EQ(state->savedId(), QStringLiteral("s1"));
    EXPECT_EQ(state->savedReports().size(), 1u);
    EXPECT_TRUE(noticeIsError());
}

TEST_F(ReportsActions, ParametersThatDoNotReadOpenAsTheEmptySettings)
{
    // Starts on the weekly tab so that falling back to empty settings is a visible change. Keeping
    // the settings before would leave the tab at weekly.
    open(ReportSettings{.tab = ReportTab::weekly});
    seedMonthly(QStringLiteral("not json"));
    model->openSavedReport(state->savedReports().front());
    // The report's stored kind, "detailed", does not set the tab either: the settings come from
    // the parameters alone. The report still counts as the selected one.
    EXPECT_EQ(state->settings(), ReportSettings{});
    EXPECT_EQ(state->savedId(), QStringLiteral("s1"));
    EXPECT_EQ(model->savedReportsLabel(), QStringLiteral("Monthly"));
}

// ---- Export ----

TEST_F(ReportsActions, AnExportIsWrittenWhereThePanelSays)
{
    // With 022 an ordinary new file gets 0666 less 022, that is 0644, readable by all. The check
    // on permissions can then pass only if the export narrows them itself. The guard puts the old
    // mask back on every way out, a failed ASSERT included.
    const mode_t umask = ::umask(022);
    const auto restore = qScopeGuard([umask] { ::umask(umask); });
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.csv"));
    server.savedReports().setExport("summary", Answer::text(200, "Project,Seconds\r\nWebsite,3600\r\n", "text/csv"));
    // An unset tab and an explicit summary tab must give the same name and the same export. The
    // second round also writes over the file left by the first.
    for (const ReportSettings& settings : {ReportSettings{}, ReportSettings{.tab = ReportTab::summary}}) {
        open(settings);
        auto panel = std::make_shared<TestSavePanel>(path);
        model->setSavePanel(panel);
        QuorvelTest::waitFor(model->saveExport(ExportFormat::csv));
        EXPECT_EQ(panel->proposedName, QStringLiteral("quorvel-summary-2026-12-14-to-2026-12-20.csv"));
        EXPECT_EQ(panel->extension, QStringLiteral("csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Compared byte for byte, so a changed line ending would show.
        EXPECT_EQ(file.readAll(), QByteArray("Project,Seconds\r\nWebsite,3600\r\n"));
        // The workspace's time is the user's alone, whatever the umask, also over a file readable by all.
        EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Opens the file to everyone before the next round, whose export then has to replace a
        // 0644 file and still end at owner only.
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther));
        EXPECT_EQ(noticeText(), QStringLiteral("Report exported"));
        EXPECT_EQ(model->exportingName(), QString());
    }
}

TEST_F(ReportsActions, ACancelledPanelWritesNothing)
{
    QTemporaryDir folder;
    server.savedReports().setExport("summary", Answer::text(200, "x", "text/csv"));
    open();
    // A panel that answers std::nullopt stands for one the user cancelled.
    auto panel = std::make_shared<TestSavePanel>(std::nullopt);
    model->setSavePanel(panel);
    QuorvelTest::waitFor(model->saveExport(ExportFormat::pdf));
    EXPECT_EQ(panel->asked, 1);
    // The extension follows the format asked for, not the answer's content type, which is text/csv
    // here.
    EXPECT_EQ(panel->extension, QStringLiteral("pdf"));
    // Cancelling is neither a success nor an error, so there is no notice of either kind.
    EXPECT_FALSE(notices.current().has_value());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_EQ(model->exportingName(), QString());
}

TEST_F(ReportsActions, AFailedWriteShowsWhyAndLeavesNoFile)
{
    QTemporaryDir folder;
    // An ordinary file used as a folder below: no file can be created at "plain/report.csv",
    // whatever rights the test runs with.
    const QString regular = folder.filePath(QStringLiteral("plain"));
    {
        QFile file(regular);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    server.savedReports().setExport("summary", Answer::text(200, "x", "text/csv"));
    open();
    model->setSavePanel(std::make_shared<TestSavePanel>(regular + QStringLiteral("/report.csv")));
    QuorvelTest::waitFor(model->saveExport(ExportFormat::csv));
    EXPECT_TRUE(noticeIsError());
    // The reason's wording is left open; it only has to be there and not be the text for success.
    EXPECT_FALSE(noticeText().isEmpty());
    EXPECT_NE(noticeText(), QStringLiteral("Report exported"));
    // The whole folder is listed, so a partial or temporary file left by the failed write would
    // show as well.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"plain"});
    EXPECT_EQ(model->exportingName(), QString());
}

TEST_F(ReportsActions, AFailedExportShowsTheErrorAndEnds)
{
    server.savedReports().setExport("summary", Answer::problem(500, R"({"status":500,"title":"Export failed."})"));
    open();
    auto panel = std::make_shared<TestSavePanel>(QStringLiteral("/nowhere/never.csv"));
    model->setSavePanel(panel);
    QuorvelTest::waitFor(model->saveExport(ExportFormat::csv));
    // The export is fetched before the panel is shown, so a failed one never asks the user for a
    // place.
    EXPECT_EQ(panel->asked, 0);
    EXPECT_TRUE(noticeIsError());
    EXPECT_EQ(model->exportingName(), QString());
}

TEST_F(ReportsActions, TheMenuReadsExportingWhileItRuns)
{
    QTemporaryDir folder;
    server.savedReports().setExport("summary", Answer::text(200, "x", "text/csv"));
    // Keeps the export unanswered, so that the state in between can be looked at for as long as
    // needed.
    server.faults().hold("POST", exportPath);
    open();
    model->setSavePanel(std::make_shared<TestSavePanel>(folder.filePath(QStringLiteral("r.csv"))));
    EXPECT_EQ(model->exportLabel(), QStringLiteral("Export"));
    model->perform(QStringLiteral("export:xlsx"));
    // Already set when perform() returns; no event has been processed in between.
    EXPECT_EQ(model->exportingName(), QStringLiteral("xlsx"));
    EXPECT_EQ(model->exportLabel(), QStringLiteral("Exporting…"));
    model->exportAs(QStringLiteral("csv")); // the menu is disabled meanwhile
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; }));
    server.release("POST", exportPath);
    ASSERT_TRUE(processEventsUntil([&] { return model->exportingName().isEmpty(); }));
    EXPECT_EQ(model->exportLabel(), QStringLiteral("Export"));
    // One request in all: the csv export asked for meanwhile was dropped, not queued.
    EXPECT_EQ(server.requestCount("POST", exportPath), 1);
    // The file goes where the panel says, even though that name ends in .csv and the format was
    // xlsx.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("r.csv"))));
}
