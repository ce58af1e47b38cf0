// The tray panel rendered offscreen over the real app model on the stateful
// stand-in (with the desktop controller's fakes for the advisor, the inbox
// and the day review): signed out, idle with recent entries, and running a
// split entry with its offer and both prompts; its key and click wiring; and
// a new user's first timer driven through the panel alone.

#include "integration/Services/Desktop/DesktopOffersHarness.h"
#include "support/LoadedView.h"

#include "Proposals/AgentProposal.h"
#include "Timer/MenuBarTimer/MenuBarPanelModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace DesktopTesting;
using Quorvel::MenuBarPanelModel;
using QuorvelKit::SplitSuggestion;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;

class MenuBarPanelScreenTest : public DesktopOffersHarness {
protected:
    void TearDown() override
    {
        // The view was given bare pointers to the model and the desktop controller, so it has to
        // go before the harness tears down. Left to the fixture's own destructor, its bindings
        // would outlive what they read.
        view.reset();
        // Objects released with deleteLater wait for an event loop, and none runs here. A null
        // receiver delivers the pending deletions of all objects while the model is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DesktopOffersHarness::TearDown();
    }

    void put(const QString& id, const QString& description, Instant start, std::optional<Instant> stop,
             const QJsonObject& more = {})
    {
        QJsonObject e{{QStringLiteral("id"), id},
                      {QStringLiteral("description"), description},
                      {QStringLiteral("tagIds"), QJsonArray()},
                      {QStringLiteral("isBillable"), false},
                      {QStringLiteral("shares"), QJsonArray()},
                      {QStringLiteral("start"), isoText(start)}};
        if (stop) e.insert(QStringLiteral("stop"), isoText(*stop));
        // Inserted last, so a key in more replaces the default of the same name: the split entry's
        // two shares take the place of the empty array.
        for (auto it = more.begin(); it != more.end(); ++it) e.insert(it.key(), it.value());
        server.timeEntries().put(workspace, e);
    }

    // Loads the panel over the app model and the controller and shows it.
    void load()
    {
        // Takes the model and the controller as they stand, so whatever the first frame should
        // show has to be set up before this call.
        view = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/Timer/MenuBarTimer/MenuBarPanel.qml"),
                                            QuorvelTest::Environment{model.get(), desktop.get()});
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(u'\n').toStdString();
        ASSERT_TRUE(view->show());
        // The panel model comes from the root item's property and is not owned here. A property
        // that is missing or of another type gives null, which the next check catches.
        panel = view->root()->property("viewModel").value<MenuBarPanelModel*>();
        ASSERT_NE(panel, nullptr);
    }

    QQuickItem* item(const QString& name) const { return view->find<QQuickItem>(name); }
    QString text(const QString& name) const
    {
        QQuickItem* found = item(name);
        // A missing item yields a marker with its name, so a failed comparison prints which item
        // was not found instead of an empty text.
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    // False both for an item that is hidden, itself or through a parent, and for one that was
    // never created. A negative check therefore also passes on a misspelt name.
    bool shows(const QString& name) const
    {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // Sends a real mouse click to the window at the item's centre, so the item must be laid out
    // and uncovered there. Calling a handler directly would not test the wiring.
    void click(const QString& name)
    {
        QQuickItem* found = item(name);
        ASSERT_NE(found, nullptr) << name.toStdString();
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(found));
    }
    // Lets the window draw what changed.
    void settleView()
    {
        QCoreApplication::processEvents();
        // Grabbing renders a frame at once, which also brings the layout up to date. The picture
        // itself is dropped; saveScreen is what keeps one.
        view->window()->grabWindow();
    }

    std::unique_ptr<LoadedView> view;
    // Null until load has run, and of no use once the view is reset.
    MenuBarPanelModel* panel = nullptr;
};

TEST_F(MenuBarPanelScreenTest, SignedOut)
{
    // The account is closed before the panel loads, so the panel is built signed out rather than
    // changing to it.
    startOffers(false);
    model->enterSignedOut();
    model->closeAccount(false);
    load();
    EXPECT_EQ(text(QStringLiteral("status")), QStringLiteral("Sign in to start tracking your time."));
    EXPECT_FALSE(shows(QStringLiteral("workspaceSection")));
    // Quick entry and the button for the main window stay within reach without an account; only
    // the workspace part goes.
    EXPECT_TRUE(shows(QStringLiteral("quickEntry")));
    EXPECT_TRUE(shows(QStringLiteral("openQuorvel")));
    EXPECT_EQ(view->window()->width(), 320);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("menu-bar-panel-signed-out")).isEmpty());
    // QML reports a failed binding or an unknown property as a warning and carries on, so the
    // tests check that the list is empty.
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString();
}

TEST_F(MenuBarPanelScreenTest, IdleWithTheFieldAndFiveRecentRows)
{
    const char* names[] = {"Plan the sprint", "Review pull requests", "Customer call with Acme",
                           "Write the release notes for version 2.4 and the migration guide", "Lunch", "Inbox"};
    // Six finished entries of 45 minutes, from 2:00 to 2:45 for e0 up to 7:00 to 7:45 for e5. The
    // remainder by 3 picks the project: e0 and e3 get p1, e1 and e4 get p2, e2 and e5 have none.
    for (int i = 0; i < 6; ++i)
        put(QStringLiteral("e%1").arg(i), QString::fromUtf8(names[i]), at(2 + i, 0), at(2 + i, 45),
            i % 3 == 0 ? QJsonObject{{"projectId", "p1"}} : i % 3 == 1 ? QJsonObject{{"projectId", "p2"}} : QJsonObject{});
    startOffers(false);
    load();
    // Six entries are stored and five rows are expected, so this also checks the limit of the
    // recent list.
    ASSERT_TRUE(runUntil([&] { return panel->recent()->count() == 5; }));
    settleView();
    EXPECT_TRUE(shows(QStringLiteral("descriptionField")));
    EXPECT_TRUE(shows(QStringLiteral("startButton")));
    EXPECT_FALSE(shows(QStringLiteral("runningRow")));
    // The built-in combination as the system writes it ("Meta+Ctrl+Alt+K" on a US layout).
    const QString combination = settings.shortcuts().at(Quorvel::ShortcutAction::quickEntry).display();
    EXPECT_TRUE(combination.startsWith(QStringLiteral("Meta+Ctrl+Alt+"))) << combination.toStdString();
    EXPECT_EQ(text(QStringLiteral("quickEntryShortcut")), combination);
    // The description field has the keyboard focus.
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("descriptionField"))->hasActiveFocus(); }));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("menu-bar-panel-idle")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString();
}

TEST_F(MenuBarPanelScreenTest, RunningASplitEntryWithTheOfferAndBothPrompts)
{
    QJsonArray shares;
    for (const char* p : {"p1", "p2"})
        shares.append(QJsonObject{{"projectId", p}, {"isBillable", false}, {"percent", 50}});
    // 4321 seconds are 1 hour, 12 minutes and 1 second, which is the 1:12:01 the clock must show
    // below. The clock is the harness's now, so the reading does not drift while the test runs.
    put(QStringLiteral("r1"), QStringLiteral("Ship the importer"), *now.addingSeconds(-4321), std::nullopt,
        {{"shares", shares}, {"projectId", "p1"}});
    put(QStringLiteral("d1"), QStringLiteral("Morning review"), at(6, 0), at(7, 0), {{"projectId", "p2"}});
    // The agents left Acme at 8:20 and went on with Beta.
    readAgentLogs();
    // The log begins at the same moment as the running entry and turns to Beta at 8:20, the time
    // the drift below is given and the offer's button names.
    agentsLeftAcme(*now.addingSeconds(-4321), at(8, 20), now);
    startOffers(false);
    linkCheckouts();
    state(quietDrift(*running(), at(8, 20)));
    ASSERT_TRUE(logsRead());
    QuorvelKit::AgentProposal first;
    first.id = QStringLiteral("a1");
    first.workspaceId = workspace;
    first.client = QStringLiteral("Codex");
    QuorvelKit::AgentProposal second = first;
    // The copy keeps the workspace and the client. Only the entry id sets the two apart: without
    // one the proposal counts as a new entry, with d1 it counts as a change, hence the title's one
    // of each.
    second.id = QStringLiteral("a2");
    second.entryId = QStringLiteral("d1");
    inbox->waiting = {first, second};
    // From here on the local item hides the fixture's method of that name; text, shows and click
    // still use the method.
    const Quorvel::ReviewItem item = Quorvel::ReviewItem::split(splitOffer(*model->tracker()->entry(QStringLiteral("d1"))));
    // The same item three times is enough, since the prompt only shows the count.
    review->found = {item, item, item};
    load();
    settleView();

    EXPECT_EQ(text(QStringLiteral("description")), QStringLiteral("Ship the importer"));
    EXPECT_EQ(text(QStringLiteral("clock")), QStringLiteral("1:12:01"));
    EXPECT_TRUE(shows(QStringLiteral("SplitLabel")));
    // One offer box shows at a time: here the drift box, in the next test the split box. Both name
    // their buttons takeOffer and refuseOffer.
    EXPECT_FALSE(shows(QStringLiteral("SplitOfferBox")));
    EXPECT_TRUE(shows(QStringLiteral("DriftOfferBox")));
    EXPECT_EQ(text(QStringLiteral("takeOffer")), QStringLiteral("End Split at 08:20"));
    EXPECT_EQ(text(QStringLiteral("refuseOffer")), QStringLiteral("Not Now"));
    EXPECT_TRUE(shows(QStringLiteral("ProposalsPrompt")));
    EXPECT_TRUE(shows(QStringLiteral("DayReviewPrompt")));
    EXPECT_TRUE(shows(QStringLiteral("recentSection")));
    EXPECT_FALSE(shows(QStringLiteral("descriptionField")));
    EXPECT_EQ(panel->proposalsTitle(), QStringLiteral("Codex proposed 1 new entry and 1 change"));
    EXPECT_EQ(panel->dayReviewTitle(), QStringLiteral("Today: 3 to review"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("menu-bar-panel-running")).isEmpty());

    // The day prompt opens the review of the day it was drawn for.
    const QuorvelKit::DayKey today = model->tracker()->time().dayKey(now);
    click(QStringLiteral("DayReviewPrompt"));
    ASSERT_TRUE(desktop->reviewing());
    EXPECT_EQ(desktop->reviewing()->days, std::vector<QuorvelKit::DayKey>{today});

    // Stop stops the running entry.
    click(QStringLiteral("stopButton"));
    ASSERT_TRUE(runUntil([&] { return !running(); }));
    // A missing stop becomes an empty string, which fails the comparison instead of reading an
    // empty optional.
    EXPECT_EQ(serverStop(QStringLiteral("r1")).value_or(QString()), isoText(now));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString();
}

// The agents worked on Acme, then on Beta from 8:30: the panel offers the
// switch of the running entry.
TEST_F(MenuBarPanelScreenTest, RunningAnEntryWithTheSplitOffer)
{
    // The entry starts at 8:00 with the agents' work on Acme, so the switch at 8:30 falls inside
    // it and becomes the time on the button.
    put(QStringLiteral("r1"), QStringLiteral("Ship the importer"), at(8, 0), std::nullopt, {{"projectId", "p1"}});
    readAgentLogs();
    agentsSwitched(at(8, 0), at(8, 30), now);
    startOffers(false);
    linkCheckouts();
    ASSERT_TRUE(logsRead());
    load();
    settleView();

    EXPECT_EQ(text(QStringLiteral("description")), QStringLiteral("Ship the importer"));
    EXPECT_TRUE(shows(QStringLiteral("SplitOfferBox")));
    EXPECT_FALSE(shows(QStringLiteral("DriftOfferBox")));
    EXPECT_EQ(text(QStringLiteral("takeOffer")), QStringLiteral("Switch at 08:30"));
    EXPECT_EQ(text(QStringLiteral("refuseOffer")), QStringLiteral("Keep as Is"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("menu-bar-panel-split-offer")).isEmpty());

    // Keep as Is: the box goes.
    click(QStringLiteral("refuseOffer"));
    ASSERT_TRUE(runUntil([&] { return !shows(QStringLiteral("SplitOfferBox")); }));
    // The refusal is kept under the entry's id, and no other entry may be marked.
    EXPECT_EQ(desktop->splits()->dismissed(), std::set<QString>{QStringLiteral("r1")});
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString();
}

TEST_F(MenuBarPanelScreenTest, ANewUserStartsStopsAndContinuesATimerFromThePanel)
{
    startOffers(false);
    load();
    // Typed keys go to whichever item has the focus, so typing any earlier could lose the first
    // letters.
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("descriptionField"))->hasActiveFocus(); }));

    // Type and press Return: the stand-in holds a running "Write docs".
    QuorvelTest::typeText(view->window(), QStringLiteral("Write docs"));
    EXPECT_EQ(panel->description(), QStringLiteral("Write docs"));
    QTest::keyClick(view->window(), Qt::Key_Return);
    QString first;
    ASSERT_TRUE(runUntil([&] {
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            if (e.value(QStringLiteral("description")).toString() == QStringLiteral("Write docs")
                && !e.contains(QStringLiteral("stop"))) {
                // The id is kept to tell this entry from the continued one later.
                first = e.value(QStringLiteral("id")).toString();
                return true;
            }
        return false;
    }));
    ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("runningRow")); }));
    // The field empties once the start was answered.
    EXPECT_TRUE(runUntil([&] { return panel->description().isEmpty(); }));
    EXPECT_EQ(text(QStringLiteral("description")), QStringLiteral("Write docs"));

    // Stop: it has a stop and is the first recent row.
    now = *now.addingSeconds(25 * 60);
    // The clock moved on 25 minutes first, so the stop differs from the start.
    click(QStringLiteral("stopButton"));
    ASSERT_TRUE(serverStop(first));
    ASSERT_TRUE(runUntil([&] { return panel->recent()->count() >= 1 && !panel->isRunning(); }));
    EXPECT_EQ(panel->recent()->row(0).id, first);
    settleView();
    EXPECT_EQ(text(QStringLiteral("recentDescription")), QStringLiteral("Write docs"));

    // Continue: a new running entry with the same details.
    now = *now.addingSeconds(5 * 60);
    // Row 0 is the entry just stopped, as checked above.
    click(QStringLiteral("recent0"));
    QJsonObject second;
    ASSERT_TRUE(runUntil([&] {
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            if (e.value(QStringLiteral("id")).toString() != first && !e.contains(QStringLiteral("stop"))) {
                second = e;
                return true;
            }
        return false;
    }));
    EXPECT_EQ(second.value(QStringLiteral("description")).toString(), QStringLiteral("Write docs"));
    const QJsonObject original = *server.timeEntries().entry(workspace, first);
    // A key absent from both entries compares equal, because each side then reads as undefined.
    for (const char* key : {"projectId", "taskId", "tagIds", "isBillable", "shares"})
        EXPECT_EQ(second.value(QLatin1String(key)), original.value(QLatin1String(key))) << key;
    // Everything but the time is carried over: the new entry starts at the moment of the click,
    // five minutes after the stop.
    EXPECT_EQ(second.value(QStringLiteral("start")).toString(), isoText(now));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString();
}

TEST_F(MenuBarPanelScreenTest, EscapeAndOpenQuorvelAskToCloseThePanel)
{
    startOffers(false);
    load();
    // The signal is looked up by name at run time, so the test needs no C++ type that declares it.
    QSignalSpy closing(view->root(), SIGNAL(closeRequested()));
    QTest::keyClick(view->window(), Qt::Key_Escape);
    EXPECT_EQ(closing.count(), 1);
    int opened = 0;
    desktop->setOpenMainWindow([&] { ++opened; });
    click(QStringLiteral("openQuorvel"));
    // The spy keeps counting: one request came from Escape, the second from the button.
    EXPECT_EQ(closing.count(), 2);
    EXPECT_EQ(opened, 1);
    // Escape came first and added nothing here, so only opening the main window brings the app
    // forward.
    EXPECT_EQ(activation->activations.size(), 1);
}

} // namespace
