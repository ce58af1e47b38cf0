// The signed-in main window against the stateful stand-in: the sidebar with
// its groups, the workspace switcher and the running timer, the toolbar's
// sync status, a notice at the bottom edge, the new-workspace sheet, and a
// workspace switch that rebuilds the detail column.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "support/LoadedView.h"

#include "Entries/EntryDetails.h"
#include "Kit/Notices/Notices.h"
#include "LoginItem.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitAdvisor/SplitOffers.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;
using QuorvelStandin::StandinCatalog;

// A null item gives an empty string, so comparing with an expected text fails the test instead of
// crashing it. An isEmpty() check on the result therefore also covers a missing item.
QString itemText(QObject* item) { return item ? item->property("text").toString() : QString(); }

// Server data, stored defaults and seeded entries must be in place before open(), because the
// model and the window load from them there. A test then acts through clicks, through the model or
// directly on the server, and reads the outcome from items found by name.
class MainViewScreenTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        // The calendar test's second timer refers to this project by its id, p1.
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}})});
        storeSignIn();
    }
    void TearDown() override
    {
        // The view was loaded on references to the model and the desktop, so it is destroyed
        // first, while both still exist.
        view.reset();
        WithAppDesktop::TearDown();
    }

    // The window over a started model, once the main view shows with a loaded tracker.
    void open()
    {
        // The order matters: the window takes the model and the desktop by reference, so both are
        // made before it. The assertions below need a void function, and a failing one leaves
        // open() itself, not the test that called it.
        model = makeModel();
        openDesktop();
        view = QuorvelTest::loadMainWindow(*model, *desktop);
        ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        ASSERT_NE(waitFor(QStringLiteral("MainView")), nullptr);
        // tracker() is tested for null before its state is read, because this condition is polled
        // from the moment the window shows.
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
    }

    // Looks the name up again and again until it is found or the limit of 10000 runs out; then the
    // result is null, which callers assert on. Being found does not mean being shown, so tests
    // that click or measure wait for visibility separately.
    template <typename T = QQuickItem>
    T* waitFor(const QString& name)
    {
        T* found = nullptr;
        runUntil([&] { return (found = view->find<T>(name)) != nullptr; }, 10000);
        return found;
    }
    // False for a missing item as well as for a hidden one, so waiting for !visibleItem() accepts
    // either way of going away.
    bool visibleItem(const QString& name)
    {
        auto* item = view->find<QQuickItem>(name);
        return item && item->isVisible();
    }
    // The click goes to the window at the item's centre, not to the item itself. The item must
    // therefore be laid out and uncovered there, or something else receives the press.
    void click(QQuickItem* item) { QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item)); }
    // Stands last in each test, so that it also covers what the earlier steps caused. The joined
    // warnings are printed when it fails.
    void expectNoWarnings() { EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString(); }

    std::unique_ptr<LoadedView> view;
};

// Follows one window through four sections: calendar from the stored setting, timer through the
// sidebar timer, then reports and projects through their rows.
TEST_F(MainViewScreenTest, TheCalendarSectionWithARunningTimerWhileOffline)
{
    defaults->setValue(QStringLiteral("section"), QStringLiteral("calendar"));
    // This entry has an end, from minute 5 to 20, so nothing runs until the test starts a timer
    // itself.
    seed(QStringLiteral("e0"), QStringLiteral("Homepage copy"), 5, 20);
    open();
    EXPECT_EQ(view->window()->title(), QStringLiteral("Calendar"));
    EXPECT_NE(view->find<QQuickItem>(QStringLiteral("heading:Track")), nullptr);
    EXPECT_NE(view->find<QQuickItem>(QStringLiteral("heading:Analyze")), nullptr);
    EXPECT_NE(view->find<QQuickItem>(QStringLiteral("heading:Manage")), nullptr);
    EXPECT_EQ(itemText(view->find<QQuickItem>(QStringLiteral("workspaceName"))), QStringLiteral("Work"));
    ASSERT_NE(waitFor(QStringLiteral("CalendarView")), nullptr);

    // Two starts the server never hears of: the second one runs.
    reachability->report(false);
    // Reporting no connection sets what the app believes, and dropping the POST makes sure a start
    // sent anyway is lost. Both starts thus stay in the outbox.
    server.faults().drop("POST", entriesPath);
    auto first = model->startTimer(QuorvelKit::EntryDetails{.description = QStringLiteral("Draft")});
    auto second = model->startTimer(
        QuorvelKit::EntryDetails{.description = QStringLiteral("Site redesign"), .projectId = QStringLiteral("p1")});
    // One pending change for each start. The status text in the next step must show this same
    // count.
    ASSERT_TRUE(runUntil([&] { return model->account()->outbox().pendingCount() == 2; }));
    ASSERT_TRUE(runUntil([&] { return itemText(view->find<QQuickItem>(QStringLiteral("statusText"))) == QStringLiteral("Offline · 2 waiting"); }));
    ASSERT_TRUE(runUntil([&] { return visibleItem(QStringLiteral("SidebarTimer")); }));
    EXPECT_EQ(itemText(view->find<QQuickItem>(QStringLiteral("timerDescription"))), QStringLiteral("Site redesign"));
    // The running time itself is not compared; the check asks just that the item exists and shows
    // something.
    EXPECT_FALSE(itemText(view->find<QQuickItem>(QStringLiteral("timerElapsed"))).isEmpty());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("main-window-calendar")).isEmpty());

    // The timer's own section hides the sidebar timer; choosing a row writes "section".
    click(view->find<QQuickItem>(QStringLiteral("openTimer")));
    // Read straight after the click, so the section has to change within the click's own handling.
    // The sidebar timer may follow later and is waited for.
    EXPECT_EQ(model->section(), Quorvel::AppSection::timer);
    ASSERT_TRUE(runUntil([&] { return !visibleItem(QStringLiteral("SidebarTimer")); }));
    // The timer's subtitle names the running entry; the window's title stays the section's name.
    auto* mainViewModel = view->find<QObject>(QStringLiteral("mainViewModel"));
    // The same pointer is read again after each change of section below, so this object has to
    // outlive the section views.
    ASSERT_NE(mainViewModel, nullptr);
    ASSERT_TRUE(runUntil([&] { return mainViewModel->property("subtitle").toString() == QStringLiteral("Running: Site redesign"); }))
        << mainViewModel->property("subtitle").toString().toStdString();
    EXPECT_EQ(view->window()->title(), QStringLiteral("Timer"));
    click(view->find<QQuickItem>(QStringLiteral("section:reports")));
    // This is the key the test filled with "calendar" before opening, so a chosen row becomes the
    // section the next start reads.
    EXPECT_EQ(defaults->value(QStringLiteral("section")), QVariant(QStringLiteral("reports")));
    ASSERT_NE(waitFor(QStringLiteral("ReportsView")), nullptr);
    // Either wording passes; both end with the workspace's name.
    ASSERT_TRUE(runUntil([&] { return mainViewModel->property("subtitle").toString() == QStringLiteral("Your time in Work")
                                      || mainViewModel->property("subtitle").toString() == QStringLiteral("Time tracked in Work"); }));
    EXPECT_EQ(view->window()->title(), QStringLiteral("Reports"));
    click(view->find<QQuickItem>(QStringLiteral("section:projects")));
    ASSERT_NE(waitFor(QStringLiteral("ProjectsView")), nullptr);
    ASSERT_TRUE(runUntil([&] { return mainViewModel->property("subtitle").toString()
                                      == QStringLiteral("Group your time by project, and by task within a project"); }));
    EXPECT_EQ(view->window()->title(), QStringLiteral("Projects"));
    expectNoWarnings();
}

// The conflict is made by changing the entry in the server's store while the app has it running.
// The app's own stop is then based on a version the server no longer holds.
TEST_F(MainViewScreenTest, AStopRefusedForAnotherVersionShowsTheConflictsButton)
{
    seed(QStringLiteral("e0"), QStringLiteral("Homepage copy"), 5, std::nullopt);
    open();
    ASSERT_TRUE(runUntil([&] { return model->tracker()->running().has_value(); }));

    // Stopped and renamed on another device meanwhile.
    QJsonObject elsewhere;
    // Starts from the server's own copy, so the id and the other fields stay as they are and just
    // the stop and the description differ.
    for (const QJsonObject& entry : server.timeEntries().entries(workspace))
        if (entry.value(QLatin1String("id")).toString() == QStringLiteral("e0")) elsewhere = entry;
    elsewhere.insert(QStringLiteral("stop"), isoText(minute(45)));
    elsewhere.insert(QStringLiteral("description"), QStringLiteral("Homepage copy (edited)"));
    server.timeEntries().put(workspace, elsewhere);
    auto stopped = model->stopTimer(now);
    ASSERT_TRUE(runUntil([&] { return model->account()->outbox().conflicts().size() == 1; }));

    QQuickItem* button = waitFor(QStringLiteral("conflictsButton"));
    ASSERT_NE(button, nullptr);
    // The button can be found before it shows, and a click needs it on screen.
    ASSERT_TRUE(runUntil([&] { return button->isVisible(); }));
    EXPECT_EQ(itemText(button), QStringLiteral("1 change to review"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("sync-conflicts")).isEmpty());

    click(button);
    QObject* popover = waitFor<QObject>(QStringLiteral("conflictsPopover"));
    // "opened" turns true when the popover has finished coming in. After Escape the test waits on
    // "visible" instead, which stays true until it has finished leaving.
    ASSERT_TRUE(runUntil([&] { return popover->property("opened").toBool(); }));
    EXPECT_NE(view->find<QQuickItem>(QStringLiteral("EntryConflicts")), nullptr);
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !popover->property("visible").toBool(); }));
    expectNoWarnings();
}

TEST_F(MainViewScreenTest, ANoticeStandsAtTheBottomEdge)
{
    open();
    // The action does nothing because the test does not press "Undo"; it just gives the notice a
    // button to show.
    model->notices()->show(QStringLiteral("Timer stopped"), Quorvel::Notice::Kind::success,
                           Quorvel::Notice::Action{QStringLiteral("Undo"), [] {}});
    QQuickItem* notice = waitFor(QStringLiteral("NoticeView"));
    ASSERT_NE(notice, nullptr);
    QQuickItem* slot = view->find<QQuickItem>(QStringLiteral("noticeSlot"));
    // The place is measured once the notice has fully faded in, so a movement on the way cannot
    // spoil the numbers.
    ASSERT_TRUE(runUntil([&] { return slot->childItems().first()->opacity() == 1.0; }));
    const QPointF bottom = notice->mapToScene(QPointF(0, notice->height()));
    // The notice's lower edge belongs 20 above the bottom of the window's content. With content
    // 800 high, 779 to 781 passes.
    EXPECT_NEAR(bottom.y(), view->window()->contentItem()->height() - 20, 1.0);
    EXPECT_EQ(itemText(view->find<QQuickItem>(QStringLiteral("noticeText"))), QStringLiteral("Timer stopped"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("main-window-notice")).isEmpty());

    click(view->find<QQuickItem>(QStringLiteral("noticeDismiss")));
    EXPECT_FALSE(model->notices()->hasNotice());
    expectNoWarnings();
}

TEST_F(MainViewScreenTest, TheNewWorkspaceSheetChecksTheNameAndReadsCreatingWhilePending)
{
    open();
    auto* switcher = view->find<QObject>(QStringLiteral("WorkspaceSwitcher"));
    ASSERT_NE(switcher, nullptr);
    auto* switcherModel = switcher->property("switcherModel").value<QObject*>();
    ASSERT_NE(switcherModel, nullptr);
    // Setting the property opens the sheet without going through the menu. The same property
    // turning false later shows that the sheet is done.
    switcherModel->setProperty("creating", true);
    QQuickItem* create = waitFor(QStringLiteral("create"));
    ASSERT_NE(create, nullptr);
    // A width above zero means the button is laid out; before that its centre would be the wrong
    // place to click.
    ASSERT_TRUE(runUntil([&] { return create->isVisible() && create->width() > 0; }));
    click(create);
    auto* field = view->find<QQuickItem>(QStringLiteral("workspaceNameField"));
    ASSERT_NE(field, nullptr);
    QQuickItem* sheet = waitFor(QStringLiteral("NewWorkspaceSheet"));
    ASSERT_TRUE(runUntil([&] { return sheet->property("form").value<QObject*>()->property("error").toString() == QStringLiteral("Enter a name."); }));
    // Leaves time for a request sent by mistake to arrive; without it the count of zero below
    // could pass too early.
    server.settle(100);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("new-workspace-sheet")).isEmpty());
    EXPECT_EQ(server.requestCount("POST", "/api/workspaces"), 0);

    // The held request keeps the creation pending, so the button's text and its disabled state can
    // be read without racing the answer. release() lets it finish.
    server.faults().hold("POST", "/api/workspaces");
    field->forceActiveFocus();
    QuorvelTest::typeText(view->window(), QStringLiteral("Consulting"));
    click(create);
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(itemText(create), QStringLiteral("Creating…"));
    EXPECT_FALSE(create->isEnabled());
    server.release("POST", "/api/workspaces");
    ASSERT_TRUE(runUntil([&] { return !switcherModel->property("creating").toBool(); }));
    // The new workspace is in the menu.
    ASSERT_TRUE(runUntil([&] { return switcherModel->property("workspaces").toList().size() == 3; }));
    expectNoWarnings();
}

TEST_F(MainViewScreenTest, SwitchingWorkspacesRebuildsTheDetailColumn)
{
    defaults->setValue(QStringLiteral("section"), QStringLiteral("projects"));
    open();
    // A QPointer becomes null when its item is destroyed, which lets the test compare with the old
    // column and later prove that it is gone.
    QPointer<QQuickItem> before = waitFor(QStringLiteral("SectionView"));
    ASSERT_NE(before, nullptr);
    ASSERT_NE(waitFor(QStringLiteral("ProjectsView")), nullptr);
    EXPECT_EQ(before->property("workspaceId").toString(), workspace);

    auto* switcherModel = view->find<QObject>(QStringLiteral("WorkspaceSwitcher"))->property("switcherModel").value<QObject*>();
    QMetaObject::invokeMethod(switcherModel, "choose", Q_ARG(QString, QStringLiteral("w2")));
    ASSERT_TRUE(runUntil([&] {
        auto* section = view->find<QQuickItem>(QStringLiteral("SectionView"));
        // Both conditions are needed: a reused column could take on the new id, and a new column
        // might not have it yet.
        return section && section != before && section->property("workspaceId").toString() == QStringLiteral("w2");
    }));
    // The column of the first workspace is gone, not reused.
    EXPECT_TRUE(runUntil([&] { return before.isNull(); }));
    ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->workspace().id == QStringLiteral("w2"); }));
    ASSERT_TRUE(runUntil([&] { return view->find<QQuickItem>(QStringLiteral("ProjectsView")) != nullptr; }));
    EXPECT_EQ(itemText(view->find<QQuickItem>(QStringLiteral("workspaceName"))), QStringLiteral("Other"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("main-window-second-workspace")).isEmpty());
    expectNoWarnings();
}

} // namespace

// The offers are built by hand and given straight to the desktop's splits, so no recorded activity
// is needed. The split card comes first, then the drift card takes over the same slot.
TEST_F(MainViewScreenTest, TheSplitAndDriftCardsStandAtTheBottomEdge)
{
    server.catalog().setProjects(
        workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}}),
                              StandinCatalog::project("p2", "Docs", {{"color", "#E8833A"}, {"isBillable", true}})});
    open();
    QuorvelAPI::TimeEntryResponse entry;
    entry.id = QStringLiteral("e-card");
    entry.workspaceId = QStringLiteral("w1");
    entry.description = QStringLiteral("Fix login");
    entry.projectId = QStringLiteral("p1");
    entry.start = *QuorvelAPI::Instant::fromSeconds(1772701200); // 2026-03-05 09:00 UTC
    // 5400 seconds make the entry run from 09:00 to 10:30, so the 2700 used below is its middle,
    // 09:45.
    entry.stop = entry.start.addingSeconds(5400);
    QuorvelKit::SplitSuggestion suggestion;
    suggestion.range = {entry.start, *entry.stop};
    for (const char* p : {"p1", "p2"}) {
        QuorvelKit::SplitSuggestion::Part part;
        part.target = QuorvelKit::SplitSuggestion::Target::project(QString::fromLatin1(p));
        part.percent = 50;
        part.attention = 2400;
        suggestion.parts.push_back(part);
        // p1 gets 09:00 to 09:45 and p2 gets 09:45 to 10:30, which together fill the entry without
        // a gap. The string_view makes the comparison one of text, not of pointers.
        suggestion.pieces.push_back({part.target,
                                     std::string_view(p) == "p1"
                                         ? QuorvelKit::DateInterval{entry.start, *entry.start.addingSeconds(2700)}
                                         : QuorvelKit::DateInterval{*entry.start.addingSeconds(2700), *entry.stop},
                                     QuorvelKit::ActivityRepository("/src/x", "x", std::nullopt, false), std::nullopt});
    }
    // Built after the loop because it reads the parts by index: 0 is p1 and 1 is p2, in the loop's
    // order.
    suggestion.stretches = std::vector<QuorvelKit::SplitSuggestion::Stretch>{
        {suggestion.parts[0].target, {entry.start, *entry.start.addingSeconds(2700)}},
        {suggestion.parts[1].target, {*entry.start.addingSeconds(2700), *entry.stop}}};
    desktop->splits()->setOffer(Quorvel::SplitOffer{entry, suggestion});
    QQuickItem* card = waitFor(QStringLiteral("SplitOfferCard"));
    ASSERT_NE(card, nullptr);
    QQuickItem* slot = view->find<QQuickItem>(QStringLiteral("offerSlot"));
    ASSERT_TRUE(runUntil([&] { return slot->childItems().first()->opacity() == 1.0 && card->isVisible(); }));
    // The title is looked up inside the card, so an item of the same name elsewhere in the window
    // cannot answer for it.
    EXPECT_EQ(itemText(card->findChild<QQuickItem*>(QStringLiteral("cardTitle"))),
              QStringLiteral("\u201CFix login\u201D went to more than one project"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("main-window-split-card")).isEmpty());

    desktop->splits()->setOffer(std::nullopt);
    // Set right after the split offer is withdrawn, with no wait between, so the slot passes
    // directly from one card to the other. The drift is placed at 10:00, 3600 seconds into the
    // entry.
    desktop->splits()->setDriftOffer(Quorvel::DriftOffer{
        entry, QuorvelKit::SplitDrift::Drift::joined(QStringLiteral("p2"), *entry.start.addingSeconds(3600)), QString()});
    // The card that replaced the split card comes in again.
    auto* entrance = slot->findChild<QQuickItem*>(QStringLiteral("slotEntrance"));
    ASSERT_NE(entrance, nullptr);
    ASSERT_TRUE(runUntil([&] { return slot->property("entering").toBool(); }, 2000))
        << "the drift card took the split card's place without coming in";
    // Checked at once, before any further waiting, because the entrance goes on as soon as events
    // run again.
    EXPECT_LT(entrance->opacity(), 1.0);
    QQuickItem* drift = waitFor(QStringLiteral("DriftOfferCard"));
    ASSERT_NE(drift, nullptr);
    // Once "entering" is false the entrance must have reached full opacity, which the next check
    // reads without waiting.
    ASSERT_TRUE(runUntil([&] { return !slot->property("entering").toBool() && drift->isVisible(); }));
    EXPECT_DOUBLE_EQ(entrance->opacity(), 1.0);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("main-window-drift-card")).isEmpty());
    desktop->splits()->setDriftOffer(std::nullopt);
    expectNoWarnings();
}
