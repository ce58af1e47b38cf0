// The reports screen rendered offscreen over a signed-in app model on the
// stateful stand-in: its realistic states as PNGs, the menus as a user
// opens them, and a new user's way through filters, a saved report and an
// export.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/QuorvelPluginImport.h"
#include "qml/VisibleItems.h"
#include "support/LoadedView.h"
#include "support/TestSavePanel.h"

#include "Kit/NameSheet/NameSheetModel.h"
#include "Kit/Notices/Notices.h"
#include "Reports/DetailedReportView/DetailedReportViewModel.h"
#include "Reports/DetailedReportView/WeeklyReportViewModel.h"
#include "Reports/ReportFilters/ReportFiltersModel.h"
#include "Reports/ReportsState.h"
#include "Reports/ReportsViewModel.h"
#include "Reports/SummaryReportView/GroupTableModel.h"
#include "standin/StandinReports.h"
#include "standin/StandinSavedReports.h"
#include "support/Paths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace AppModelTesting;
using QuorvelStandin::Answer;
using QuorvelStandin::StandinCatalog;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;
using QuorvelTest::findVisibleItem;
using QuorvelTest::optionRow;

const QByteArray summaryPath = "/api/workspaces/w1/reports/summary";

// Keeps the report state for the whole test, while each view is a local of its test and so is
// destroyed before the state it points to.
class ReportsScreen : public AppModelHarness {
protected:
    // The role decides what the screen offers: an admin reads "Time tracked in Work", a member
    // "Your time in Work" and gets no member menu.
    void seed(const QString& role = QStringLiteral("admin"))
    {
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), role}});
        auto& lists = server.catalog();
        lists.setClients(workspace, {StandinCatalog::client("c1", "Acme Inc"), StandinCatalog::client("c2", "Globex")});
        // Two projects have a client and "Internal tools" has none, so the data covers both cases.
        lists.setProjects(workspace,
                          {StandinCatalog::project("p1", "Website redesign", {{"clientId", "c1"}, {"color", "#0B83D9"}}),
                           StandinCatalog::project("p2", "Internal tools", {{"color", "#9E5BD9"}}),
                           StandinCatalog::project("p3", "Support", {{"clientId", "c2"}, {"color", "#2DA608"}})});
        lists.setTags(workspace, {QJsonObject{{"id", "g1"}, {"name", "review"}}, QJsonObject{{"id", "g2"}, {"name", "call"}}});
        server.reports().setGroups(workspace, {QJsonObject{{"id", "grp1"}, {"name", "Design"}, {"memberIds", QJsonArray{"u2"}}}});
        server.savedReports();
        // These calls reach the harness's overload for time entries. The function above would hide
        // it by name, which is why the using-declaration below brings it back.
        seed(QStringLiteral("e1"), QStringLiteral("Standup"), 0, 30);
        seed(QStringLiteral("e2"), QStringLiteral("Review"), 40, 100);
    }
    using AppModelHarness::seed;

    void signIn()
    {
        // The sign-in is stored before the model is made and goes online, so the model starts out
        // with an account.
        storeSignIn();
        model = makeModel();
        startOnline();
    }

    std::unique_ptr<LoadedView> load(QSize size = QSize(1000, 600))
    {
        auto* tracker = model->tracker();
        // The view gets only a plain pointer to this state, and the fixture's shared pointer keeps
        // it alive. Tests read the same object to see what a click changed.
        state = Quorvel::reportsState(*model, *tracker);
        auto view = std::make_unique<LoadedView>(
            QStringLiteral("qrc:/Quorvel/Reports/ReportsView.qml"),
            QuorvelTest::Environment{model.get()},
            QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(tracker))},
                        {QStringLiteral("reportsState"), QVariant::fromValue(static_cast<QObject*>(state.get()))},
                        {QStringLiteral("workspaceName"), QStringLiteral("Work")}},
            size);
        // ASSERT macros cannot be used in a function that returns a value, so a failed load is
        // only recorded here. Callers find out through a null view model.
        EXPECT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(view->show());
        return view;
    }

    static Quorvel::ReportsViewModel* viewModel(const LoadedView& view)
    {
        // Null when the QML failed to load or the property holds another type, so tests assert the
        // result before using it.
        return view.root() ? view.root()->property("viewModel").value<Quorvel::ReportsViewModel*>() : nullptr;
    }
    static Quorvel::ReportFiltersModel* filters(const LoadedView& view)
    {
        // Looks once without waiting, so the filter strip must already be showing, or the result
        // is null.
        QQuickItem* strip = findVisibleItem(view.window()->contentItem(), QStringLiteral("filters"));
        return strip ? strip->property("filters").value<Quorvel::ReportFiltersModel*>() : nullptr;
    }
    static QQuickItem* waitForItem(const LoadedView& view, const QString& name)
    {
        QQuickItem* found = nullptr;
        // Polls for up to 10 seconds and then returns null, leaving the caller to fail with its
        // own message.
        runUntil([&] { return (found = findVisibleItem(view.window()->contentItem(), name)) != nullptr; }, 10000);
        return found;
    }
    // Waits until an item that just appeared (in a menu that is opening)
    // is laid out, fully opaque and has kept its place for a while, so that
    // a click lands on it.
    static bool settle(QQuickItem* item)
    {
        // No laid-out centre is expected here, so the first position measured counts as a move and
        // starts the clock afresh.
        QPointF last(-1, -1);
        QElapsedTimer still;
        still.start();
        return runUntil([&] {
            if (item->width() <= 0 || item->height() <= 0) return false;
            // Opacity multiplies down the tree: an opaque item in a half-faded popup is still half
            // faded, so every ancestor is checked.
            for (QQuickItem* p = item; p; p = p->parentItem())
                if (p->opacity() < 1) return false;
            // Measured in the scene, so a moving parent counts as movement too.
            const QPointF now = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            if (now != last) {
                last = now;
                still.restart();
            }
            // An item that becomes opaque at (200, 80) restarts the clock. If it shifts to (200,
            // 90) 30 ms later, the clock restarts, and the item settles 60 ms after that. Time
            // spent fading does not count, since the position is not read until the fade ends.
            return still.elapsed() >= 60;
        }, 10000);
    }
    static void click(const LoadedView& view, const QString& name)
    {
        QQuickItem* item = waitForItem(view, name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        // The centre is taken only after this, because a click aimed at an item still moving could
        // land beside it.
        ASSERT_TRUE(settle(item)) << name.toStdString();
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(item));
    }
    static QString labelOf(const LoadedView& view, const QString& button)
    {
        QQuickItem* item = findVisibleItem(view.window()->contentItem(), button);
        // Does not wait: a button that is not visible gives an empty string, the same as an empty
        // label.
        return item ? item->property("label").toString() : QString();
    }
    static void expectNoWarnings(const LoadedView& view)
    {
        EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
    }
    QString noticeText() const
    {
        // Empty when no notice is showing, so callers can poll it without a null check.
        return model->notices()->current() ? model->notices()->current()->text() : QString();
    }
    void waitForReport(Quorvel::ReportsViewModel* reports)
    {
        // Needs both a report to show and no load under way. Where the report must match filters
        // that were just set, tests also wait for isUpToDate.
        ASSERT_TRUE(runUntil([&] { return reports->hasReport() && !reports->loading(); }, 10000));
    }

    // The body of the last request of a report route.
    QJsonObject lastBody(const QByteArray& path) const
    {
        const QList<QuorvelStandin::RecordedRequest> requests = server.requests();
        // Goes from the newest request back, so earlier loads of the same route do not matter.
        // With no match the object is empty, and looking up a key in it gives an empty string or
        // zero.
        for (auto it = requests.crbegin(); it != requests.crend(); ++it)
            if (it->path == path) return QJsonDocument::fromJson(it->body).object();
        return {};
    }
    // Counts POST requests only, while lastBody matches by path alone.
    int requestsTo(const QByteArray& path) const { return server.requestCount("POST", path); }
    // Opens an item of a combo box by its text.
    static void pick(const LoadedView& view, const QString& menu, const QString& text)
    {
        QQuickItem* box = waitForItem(view, menu);
        ASSERT_NE(box, nullptr) << menu.toStdString();
        // The combo box is a QML control, so its count and texts are reached by name through the
        // meta-object system.
        const int index = box->property("count").toInt();
        int found = -1;
        for (int i = 0; i < index; ++i) {
            QString itemText;
            QMetaObject::invokeMethod(box, "textAt", Q_RETURN_ARG(QString, itemText), Q_ARG(int, i));
            if (itemText == text) found = i;
        }
        // Checked before the list opens, so a missing option fails with its name instead of
        // running into a timeout.
        ASSERT_GE(found, 0) << text.toStdString();
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(box));
        QObject* popup = box->property("popup").value<QObject*>();
        ASSERT_NE(popup, nullptr);
        QQuickItem* popupItem = nullptr;
        // The list creates its rows as it opens, so the row is searched for on each pass. "opened"
        // turns true only when the opening transition has ended.
        ASSERT_TRUE(runUntil([&] {
            popupItem = findDelegate(popup->property("contentItem").value<QQuickItem*>(), text);
            return popupItem != nullptr && popup->property("opened").toBool();
        }));
        // The list may still be placing its rows when it reports itself open.
        ASSERT_TRUE(settle(popupItem));
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(popupItem));
    }
    // A visible button of an open combo box's list, by its text.
    static QQuickItem* findDelegate(QQuickItem* from, const QString& text)
    {
        if (!from || !from->isVisible()) return nullptr;
        // Compared by class name, because the C++ class belongs to Qt's private headers. This also
        // passes over plain text items with the same words.
        if (from->inherits("QQuickAbstractButton") && from->property("text").toString() == text) return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = findDelegate(child, text)) return found;
        return nullptr;
    }
    void setFixture(const QByteArray& tab, const QString& file)
    {
        // Replaces the tab's answer from the next request on, whatever that request asks for, so
        // tests call it before the load it is meant for.
        server.savedReports().setReport(tab, Answer::json(200, QuorvelTest::readFixture(QStringLiteral("reports/") + file)));
    }

    std::shared_ptr<Quorvel::ReportsState> state;
};

} // namespace

TEST_F(ReportsScreen, FiltersSetAndASavedReportSelected)
{
    seed();
    signIn();
    auto view = load();
    auto* reports = viewModel(*view);
    ASSERT_NE(reports, nullptr);
    waitForReport(reports);
    // The seeded role is admin, so the subtitle speaks of the whole workspace.
    EXPECT_EQ(reports->subtitle(), QStringLiteral("Time tracked in Work"));

    // "This week" carries the check mark while the period is unset.
    click(*view, QStringLiteral("rangeMenu"));
    QQuickItem* thisWeek = waitForItem(*view, QStringLiteral("menuItem:period:thisWeek"));
    ASSERT_NE(thisWeek, nullptr);
    EXPECT_TRUE(thisWeek->property("marked").toBool());
    QQuickItem* today = findVisibleItem(view->window()->contentItem(), QStringLiteral("menuItem:period:today"));
    ASSERT_NE(today, nullptr);
    EXPECT_FALSE(today->property("marked").toBool());
    // Closes the menu, so that it does not cover the strip in the picture saved below.
    QTest::keyClick(view->window(), Qt::Key_Escape);

    Quorvel::ReportFiltersModel* strip = filters(*view);
    ASSERT_NE(strip, nullptr);
    // Set directly on the filters model, because this test is about how the result looks. Choosing
    // filters by mouse and keyboard has its own test.
    strip->chooseProjects({QStringLiteral("p1"), QStringLiteral("p3")});
    strip->chooseBillable(QStringLiteral("yes"));
    strip->setDescription(QStringLiteral("review"));
    strip->chooseRounding(QStringLiteral("nearest"));
    QuorvelTest::waitFor(reports->saveReport(QStringLiteral("Monthly"), std::nullopt));
    EXPECT_EQ(labelOf(*view, QStringLiteral("savedReportsMenu")), QStringLiteral("Monthly"));
    waitForReport(reports);
    // The picture must show the report for the new filters, not an earlier one dimmed while its
    // replacement loads.
    ASSERT_TRUE(runUntil([&] { return reports->isUpToDate() && !reports->dimmed(); }));
    EXPECT_NE(findVisibleItem(view->window()->contentItem(), QStringLiteral("clearFilters")), nullptr);
    expectNoWarnings(*view);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("reports-filters-monthly")).isEmpty());
}

TEST_F(ReportsScreen, TheWeeklyTabWithItsRangePicker)
{
    seed();
    signIn();
    auto view = load();
    auto* reports = viewModel(*view);
    ASSERT_NE(reports, nullptr);
    click(*view, QStringLiteral("tab-Weekly"));
    // The tab changes within the click, so only the report itself has to be waited for.
    ASSERT_TRUE(reports->isWeekly());
    waitForReport(reports);

    click(*view, QStringLiteral("rangeMenu"));
    ASSERT_NE(waitForItem(*view, QStringLiteral("menuItem:customRange")), nullptr);
    QQuickItem* custom = findVisibleItem(view->window()->contentItem(), QStringLiteral("menuItem:customRange"));
    EXPECT_EQ(custom->property("text").toString(), QStringLiteral("Choose a Week…"));
    EXPECT_NE(findVisibleItem(view->window()->contentItem(), QStringLiteral("menuItem:period:thisWeek")), nullptr);
    EXPECT_NE(findVisibleItem(view->window()->contentItem(), QStringLiteral("menuItem:period:lastWeek")), nullptr);
    // An item that is absent proves something only in an open menu, and the custom range item
    // found above shows that it is open. The weekly tab offers whole weeks only, so neither a day
    // nor a month may appear.
    EXPECT_EQ(findVisibleItem(view->window()->contentItem(), QStringLiteral("menuItem:period:today")), nullptr);
    EXPECT_EQ(findVisibleItem(view->window()->contentItem(), QStringLiteral("menuItem:period:thisMonth")), nullptr);
    // The arrows' help names the step, which is a week on this tab.
    EXPECT_EQ(reports->previousHelp(), QStringLiteral("Previous week"));
    EXPECT_EQ(reports->nextHelp(), QStringLiteral("Next week"));
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(custom));
    ASSERT_TRUE(reports->choosingRange());
    QQuickItem* picker = waitForItem(*view, QStringLiteral("RangePicker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_NE(findVisibleItem(view->window()->contentItem(), QStringLiteral("weekCalendar")), nullptr);
    // One calendar is enough to pick a week, so the second one, for an end date, must not show.
    EXPECT_EQ(findVisibleItem(view->window()->contentItem(), QStringLiteral("toCalendar")), nullptr);
    expectNoWarnings(*view);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("reports-weekly-range-picker")).isEmpty());

    // A day of another week, then "Show": the range follows and the popover goes.
    const QString day = reports->currentRange().from.plusDays(-3).description();
    // The calendar names its days by date, and the same text is compared with the settings below.
    // With a range starting on the 9th, this clicks the 6th.
    click(*view, QStringLiteral("day-") + day);
    click(*view, QStringLiteral("show"));
    ASSERT_TRUE(runUntil([&] { return !reports->choosingRange(); }));
    // The settings keep the day that was clicked, not the first day of its week.
    EXPECT_EQ(state->settings().from, day);
    // The popover's items can outlast the flag while it closes, so their going is awaited
    // separately.
    ASSERT_TRUE(runUntil([&] { return findVisibleItem(view->window()->contentItem(), QStringLiteral("RangePicker")) == nullptr; }));
}

TEST_F(ReportsScreen, ALoadThatFailsShowsTheError)
{
    seed();
    // Set before the sign-in, so that the very first load fails and no earlier report is there to
    // show.
    server.savedReports().setReport("summary",
                                    Answer::problem(500, R"({"status":500,"title":"The report server is down."})"));
    signIn();
    auto view = load();
    auto* reports = viewModel(*view);
    ASSERT_NE(reports, nullptr);
    // Waits for the error instead of using waitForReport, which needs a report and would run into
    // its timeout here.
    ASSERT_TRUE(runUntil([&] { return reports->showsError(); }, 10000));
    ASSERT_NE(waitForItem(*view, QStringLiteral("loadError")), nullptr);
    QQuickItem* text = findVisibleItem(view->window()->contentItem(), QStringLiteral("loadErrorText"));
    ASSERT_NE(text, nullptr);
    // Compared with the view model's text, so this checks that the view passes it on, not how it
    // is worded.
    EXPECT_EQ(text->property("text").toString(), reports->loadErrorText());
    EXPECT_EQ(findVisibleItem(view->window()->contentItem(), QStringLiteral("busy")), nullptr);
    expectNoWarnings(*view);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("reports-load-error")).isEmpty());
}

TEST_F(ReportsScreen, AMemberHasNoMemberMenu)
{
    seed(QStringLiteral("member"));
    signIn();
    auto view = load();
    auto* reports = viewModel(*view);
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->subtitle(), QStringLiteral("Your time in Work"));
    // Once a neighbouring menu is visible the strip has been built, so the missing member menu
    // below is not just one that has yet to appear.
    ASSERT_NE(waitForItem(*view, QStringLiteral("projectMenu")), nullptr);
    EXPECT_EQ(findVisibleItem(view->window()->contentItem(), QStringLiteral("memberMenu")), nullptr);
    waitForReport(reports);
}

TEST_F(ReportsScreen, ANewUserNarrowsSavesAndExportsAReport)
{
    seed();
    signIn();
    auto view = load();
    auto* reports = viewModel(*view);
    ASSERT_NE(reports, nullptr);
    waitForReport(reports);

    // "Last week" from the range menu.
    click(*view, QStringLiteral("rangeMenu"));
    click(*view, QStringLiteral("menuItem:period:lastWeek"));
    // The choice reaches the settings within the click, and only the report for it arrives later.
    ASSERT_EQ(state->settings().period, QuorvelKit::ReportPeriod::lastWeek);
    waitForReport(reports);

    // A project from the project menu.
    click(*view, QStringLiteral("projectMenu"));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(runUntil([&] { return (row = optionRow(view->window()->contentItem(), QStringLiteral("p1"))) != nullptr; }));
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(row));
    // Exactly one project is chosen, as the filter started out empty.
    ASSERT_EQ(state->settings().projects, std::vector<QString>{QStringLiteral("p1")});
    QTest::keyClick(view->window(), Qt::Key_Escape);
    // The project's own request has to be over before the count below starts, or it would be
    // counted as one caused by typing.
    ASSERT_TRUE(runUntil([&] { return !reports->loading() && reports->isUpToDate(); }, 10000));

    // Typing a description sends one request, after the pause.
    click(*view, QStringLiteral("descriptionField"));
    server.clearRequests();
    // One key event carries the word: a slow frame between two letters must not
    // count as the pause.
    QTest::sendKeyEvent(QTest::Click, view->window(), Qt::Key_unknown, QStringLiteral("review"), {});
    // The text is in the settings at once, while the request waits for the pause. That is why the
    // next step waits until the report is up to date before counting.
    ASSERT_EQ(state->settings().q, QStringLiteral("review"));
    ASSERT_TRUE(runUntil([&] { return !reports->loading() && reports->isUpToDate(); }, 10000));
    // Exactly one: none would mean the text was not sent, and two that the pause did not hold the
    // request back.
    EXPECT_EQ(server.requestCount("POST", summaryPath), 1);

    // "Save as New Report…" named "Monthly".
    click(*view, QStringLiteral("savedReportsMenu"));
    click(*view, QStringLiteral("menuItem:saveAsNew"));
    ASSERT_TRUE(runUntil([&] { return reports->naming(); }));
    QQuickItem* field = waitForItem(*view, QStringLiteral("nameField"));
    ASSERT_NE(field, nullptr);
    // Keys go to whichever item has the focus, so typing before the field has it would lose
    // letters.
    ASSERT_TRUE(runUntil([&] { return field->hasActiveFocus(); }));
    QuorvelTest::typeText(view->window(), QStringLiteral("Monthly"));
    QTest::keyClick(view->window(), Qt::Key_Return);
    // The menu takes the new name only once the server has answered the save, so the label is
    // polled.
    ASSERT_TRUE(runUntil([&] { return labelOf(*view, QStringLiteral("savedReportsMenu")) == QStringLiteral("Monthly"); }));
    EXPECT_EQ(noticeText(), QStringLiteral("\u201CMonthly\u201D saved"));

    // An export to CSV through the save panel.
    QTemporaryDir folder;
    // The temporary folder is deleted with everything in it when the test ends, so the file must
    // be read before then.
    const QString path = folder.filePath(QStringLiteral("last-week.csv"));
    const QByteArray body = "Project,Seconds\r\nWebsite redesign,3600\r\n";
    server.savedReports().setExport("summary", Answer::text(200, body, "text/csv; charset=utf-8"));
    // Stands in for the system's save dialog, which a test could not operate, and is given the
    // path that is read back below.
    reports->setSavePanel(std::make_shared<QuorvelTest::TestSavePanel>(path));
    // The sheet has gone, with its modal overlay.
    ASSERT_TRUE(runUntil([&] { return findVisibleItem(view->window()->contentItem(), QStringLiteral("nameField")) == nullptr; }));
    click(*view, QStringLiteral("exportMenu"));
    click(*view, QStringLiteral("menuItem:export:csv"));
    ASSERT_TRUE(runUntil([&] { return noticeText() == QStringLiteral("Report exported"); }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte by byte, so the line endings (CR LF) must come through unchanged as well.
    EXPECT_EQ(file.readAll(), body);
    // The name of the running export must be cleared when it ends.
    EXPECT_TRUE(reports->exportingName().isEmpty());
    expectNoWarnings(*view);
}

TEST_F(ReportsScreen, TheSummaryWithItsChartRingAndAnOpenGroup)
{
    seed();
    // Comes before the sign-in, so the first report loaded is already this one.
    setFixture("summary", QStringLiteral("summary.json"));
    signIn();
    // Taller than the default 600, because rows below the chart are clicked here without
    // scrolling.
    auto view = load(QSize(1000, 1000));
    auto* reports = viewModel(*view);
    ASSERT_NE(reports, nullptr);
    waitForReport(reports);

    QQuickItem* chart = waitForItem(*view, QStringLiteral("TimeChart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->property("chart").value<QObject*>()->property("accessibilityLabel").toString(),
              QStringLiteral("Chart of the time by day"));
    QQuickItem* chartCard = findVisibleItem(view->window()->contentItem(), QStringLiteral("chartCard"));
    ASSERT_NE(chartCard, nullptr);
    EXPECT_EQ(chartCard->property("title").toString(), QStringLiteral("Time by day"));
    EXPECT_NE(findVisibleItem(view->window()->contentItem(), QStringLiteral("Donut")), nullptr);
    EXPECT_NE(findVisibleItem(view->window()->contentItem(), QStringLiteral("amountHeader")), nullptr);
    EXPECT_NE(findVisibleItem(view->window()->contentItem(), QStringLiteral("figure-Profit")), nullptr);

    // One group opened.
    QQuickItem* website = waitForItem(*view, QStringLiteral("groupRow-p1"));
    ASSERT_NE(website, nullptr);
    // The search starts at this group's row, so the arrow of another group cannot be taken by
    // mistake.
    QQuickItem* disclosure = findVisibleItem(website, QStringLiteral("disclosure"));
    ASSERT_NE(disclosure, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(disclosure));
    // The sub-row appears only once its group is open, so finding it proves that the click took
    // effect.
    ASSERT_NE(waitForItem(*view, QStringLiteral("subRow-u1")), nullptr);
    expectNoWarnings(*view);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("reports-summary")).isEmpty());

    // "Then by" Client asks for the client sub-grouping.
    pick(*view, QStringLiteral("thenByMenu"), QStringLiteral("Client"));
    // The request follows the choice after a moment, and until then the last body is still that of
    // the earlier load, so it is polled.
    ASSERT_TRUE(runUntil([&] { return lastBody(summaryPath).value("subGroupBy").toString() == "client"; }, 10000));
    EXPECT_EQ(state->settings().subGroupBy, QStringLiteral("client"));
}

TEST_F(ReportsScreen, AnEmptySummaryAndANarrowBreakdown)
{
    seed();
    // The totals are all zero, no amount is given, and buckets and groups are empty. The
    // resolution is "week", so the titles below can be told from the daily ones.
    server.savedReports().setReport(
        "summary", Answer::json(200, R"({"currency":"EUR","totals":{"seconds":0,"billableSeconds":0,"entryCount":0},
                                        "resolution":"week","buckets":[],"groups":[]})"));
    signIn();
    auto view = load();
    auto* reports = viewModel(*view);
    ASSERT_NE(reports, nullptr);
    waitForReport(reports);
    // Only the tags are named, so every other setting is handed over at its default value.
    reports->state().setSettings(QuorvelKit::ReportSettings{.tags = std::vector<QString>{}});
    QQuickItem* empty = waitForItem(*view, QStringLiteral("emptySummary"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->property("text").toString(), QStringLiteral("No time tracked in this period with these filters."));
    // The message takes the place of the breakdown, and the two must not show together.
    EXPECT_EQ(findVisibleItem(view->window()->contentItem(), QStringLiteral("breakdown")), nullptr);
    // The totals strip and the chart still show, titled by the resolution.
    QQuickItem* chartCard = findVisibleItem(view->window()->contentItem(), QStringLiteral("chartCard"));
    ASSERT_NE(chartCard, nullptr);
    // The title follows the resolution in the answer: "week" gives "Time by week", where a daily
    // report says "Time by day".
    EXPECT_EQ(chartCard->property("title").toString(), QStringLiteral("Time by week"));
    QQuickItem* chart = findVisibleItem(view->window()->contentItem(), QStringLiteral("TimeChart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->property("chart").value<QObject*>()->property("accessibilityLabel").toString(),
              QStringLiteral("Chart of the time by week"));
    EXPECT_NE(findVisibleItem(view->window()->contentItem(), QStringLiteral("figure-Total")), nullptr);
    // The answer holds no amount, so the strip shows the total time without a figure for money.
    EXPECT_EQ(findVisibleItem(view->window()->contentItem(), QStringLiteral("figure-Amount")), nullptr);
    expectNoWarnings(*view);
}

TEST_F(ReportsScreen, TheDetailedTabWideAndCompactOnItsLastPage)
{
    seed();
    setFixture("detailed", QStringLiteral("detailed-page-1.json"));
    signIn();
    auto view = load(QSize(1100, 760));
    auto* reports = viewModel(*view);
    ASSERT_NE(reports, nullptr);
    click(*view, QStringLiteral("tab-Detailed"));
    waitForReport(reports);
    auto* table = qobject_cast<Quorvel::DetailedReportViewModel*>(
        waitForItem(*view, QStringLiteral("DetailedReportView"))->property("detailed").value<QObject*>());
    ASSERT_NE(table, nullptr);
    // The first page is full with 50 rows, which makes the single row of the second page easy to
    // tell apart.
    ASSERT_TRUE(runUntil([&] { return table->rows()->count() == 50; }));

    // "Duration" asks for the longest first, on page 1.
    server.clearRequests();
    click(*view, QStringLiteral("sort-duration"));
    const QByteArray detailedPath = "/api/workspaces/w1/reports/detailed";
    // The request is recorded before its answer has been dealt with, so the end of the load is
    // awaited too.
    ASSERT_TRUE(runUntil([&] { return requestsTo(detailedPath) >= 1 && !reports->loading(); }, 10000));
    QJsonObject body = lastBody(detailedPath);
    EXPECT_EQ(body.value("sort").toString(), QStringLiteral("duration"));
    EXPECT_EQ(body.value("descending").toBool(), true);
    // A new order starts again from the first page.
    EXPECT_EQ(body.value("page").toInt(), 1);

    // "Next" asks for page 2, which the stand-in answers with the last entry.
    setFixture("detailed", QStringLiteral("detailed-page-2.json"));
    // Down to the pager at the end of the page.
    auto* scroll = waitForItem(*view, QStringLiteral("DetailedReportView"))->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(scroll, nullptr);
    // The largest scroll offset is the content height less the visible height: 3000 in a view of
    // 700 gives 2300. A click is a point in the window, so the pager has to be scrolled into it.
    scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
    click(*view, QStringLiteral("nextPage"));
    ASSERT_TRUE(runUntil([&] { return lastBody(detailedPath).value("page").toInt() == 2; }, 10000));
    // Row count and loading are checked together, so the paging checks below see the finished
    // second page.
    ASSERT_TRUE(runUntil([&] { return table->rows()->count() == 1 && !reports->loading(); }, 10000));
    EXPECT_EQ(table->pageText(), QStringLiteral("Page 2 of 2"));
    // Page 2 is the last, so there must be no way forward.
    EXPECT_FALSE(table->canGoOn());
    EXPECT_FALSE(table->compact());
    expectNoWarnings(*view);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("reports-detailed-wide")).isEmpty());

    // A narrower window turns the table compact.
    view->window()->resize(QSize(780, 760));
    // A QQuickWindow does not resize the items placed in it, so the root item is given the new
    // size as well.
    qobject_cast<QQuickItem*>(view->root())->setSize(QSizeF(780, 760));
    // The layout follows in a later pass of the event loop, so the change is awaited.
    ASSERT_TRUE(runUntil([&] { return table->compact(); }));
    ASSERT_NE(waitForItem(*view, QStringLiteral("compactHeader")), nullptr);
    expectNoWarnings(*view);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("reports-detailed-compact")).isEmpty());
}

TEST_F(ReportsScreen, TheWeeklyGridScrollsSideways)
{
    seed();
    setFixture("weekly", QStringLiteral("weekly.json"));
    signIn();
    // Too narrow for the whole week's grid, so it has to scroll sideways.
    auto view = load(QSize(760, 620));
    auto* reports = viewModel(*view);
    ASSERT_NE(reports, nullptr);
    click(*view, QStringLiteral("tab-Weekly"));
    waitForReport(reports);
    QQuickItem* weekly = waitForItem(*view, QStringLiteral("WeeklyReportView"));
    ASSERT_NE(weekly, nullptr);
    // Whether the grid scrolls is known only after it has been laid out, so the property is polled
    // before the scroll bar is looked for.
    ASSERT_TRUE(runUntil([&] { return weekly->property("scrolls").toBool(); }));
    EXPECT_NE(findVisibleItem(view->window()->contentItem(), QStringLiteral("gridScrollBar")), nullptr);
    expectNoWarnings(*view);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("reports-weekly")).isEmpty());

    // "Rows" Client asks for the client grouping.
    const QByteArray weeklyPath = "/api/workspaces/w1/reports/weekly";
    pick(*view, QStringLiteral("rowsMenu"), QStringLiteral("Client"));
    // The change of grouping is read from the request body, so the fixture's answer may stay the
    // same.
    ASSERT_TRUE(runUntil([&] { return lastBody(weeklyPath).value("groupBy").toString() == "client"; }, 10000));

    // A wide window shows the grid without a scroll view.
    view->window()->resize(QSize(1300, 620));
    qobject_cast<QQuickItem*>(view->root())->setSize(QSizeF(1300, 620));
    // The same view item is asked again, so this checks that the grid stops scrolling when it gets
    // room, not just that it can start out wide.
    ASSERT_TRUE(runUntil([&] { return !weekly->property("scrolls").toBool(); }));
}
