// The tray panel's model over the real app model and tracker on the stateful
// stand-in, with the desktop controller's own split advisor reading agent
// logs, and its fakes for the applier's texts, the proposals inbox and the
// day review.

#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "Kit/CommandTextFieldModel.h"
#include "Kit/SplitActionTitle.h"
#include "Proposals/AgentProposal.h"
#include "Store/LocalStore.h"
#include "Timer/MenuBarTimer/MenuBarLabel.h"
#include "Timer/MenuBarTimer/MenuBarPanelModel.h"
#include "Workspace/Catalog.h"
#include "standin/StandinWorkspace.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>

using namespace DesktopTesting;
using Quorvel::MenuBarPanelModel;
using QuorvelKit::SplitSuggestion;

namespace {

class MenuBarPanelModelTest : public DesktopOffersHarness {
protected:
    void TearDown() override
    {
        // The tester watches the panel's own list of recent rows, so it goes before the panel, and
        // the panel before the model and desktop it points to.
        tester.reset();
        panel.reset();
        DesktopOffersHarness::TearDown();
    }

    // The app model and the controller started, and the panel over them.
    void open()
    {
        startOffers(false);
        makePanel();
    }

    // Kept apart from open() for the test that starts its own app model and desktop first; both
    // must exist by now, as the panel takes plain pointers to them.
    void makePanel()
    {
        panel = std::make_unique<MenuBarPanelModel>();
        // The tester is attached before the panel gets its model, so the first filling of the rows
        // is checked as well. In fatal mode a broken model signal aborts the run.
        tester = std::make_unique<QAbstractItemModelTester>(panel->recent(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        panel->setModel(model.get());
        panel->setDesktop(desktop.get());
        // The panel is also the connection's context, so the connection ends with it and the
        // counter is not touched afterwards.
        QObject::connect(panel.get(), &MenuBarPanelModel::finished, panel.get(), [this] { ++finished; });
    }

    // Puts the entry on the stand-in and lets the tracker read it.
    void put(const QString& id, const QString& description, Instant start, std::optional<Instant> stop,
             const QJsonObject& more = {})
    {
        QJsonObject e{{QStringLiteral("id"), id},
                      {QStringLiteral("description"), description},
                      {QStringLiteral("tagIds"), QJsonArray()},
                      {QStringLiteral("isBillable"), false},
                      {QStringLiteral("shares"), QJsonArray()},
                      {QStringLiteral("start"), isoText(start)}};
        // An entry without a stop is a running one, which is how the tests put a timer on the
        // server.
        if (stop) e.insert(QStringLiteral("stop"), isoText(*stop));
        // The extra fields go in last and replace a default of the same name: passing isBillable
        // as true overrides the false above.
        for (auto it = more.begin(); it != more.end(); ++it) e.insert(it.key(), it.value());
        server.timeEntries().put(workspace, e);
    }

    // The refresh brings the server's entries into the tracker, and only then does the panel work
    // out its contents again; the other way round it would read the old entries.
    void reload()
    {
        QuorvelTest::waitFor(model->tracker()->refresh());
        panel->update();
    }

    // The count is the total since the panel was made, not the number still to come, so a second
    // action in a test waits for 2.
    bool waitFinished(int count) { return runUntil([&] { return finished >= count; }); }

    QStringList recentIds() const
    {
        QStringList ids;
        for (const auto& row : panel->recent()->rows()) ids.append(row.id);
        return ids;
    }

    // Two equal shares, Acme (p1) first and Beta (p2) second, together 100 percent. The order
    // matters to tests that read the parts by position.
    static QJsonArray halves()
    {
        QJsonArray shares;
        for (const char* p : {"p1", "p2"})
            shares.append(QJsonObject{{QStringLiteral("projectId"), QString::fromLatin1(p)},
                                      {QStringLiteral("isBillable"), false},
                                      {QStringLiteral("percent"), 50}});
        return shares;
    }

    // The running entry starts at `start`, as the tracker saves it.
    void runFrom(Instant start)
    {
        // The start is changed through the tracker rather than put on the server, so the running
        // entry keeps its id, project and other details and only the span it covers moves.
        ASSERT_NO_THROW(QuorvelTest::waitFor(
            model->tracker()->updateRunning([start](QuorvelKit::EntryRequest& request) { request.start = start; })));
        ASSERT_TRUE(runUntil([&] { return running() && running()->start == start; }));
    }

    std::unique_ptr<MenuBarPanelModel> panel;
    std::unique_ptr<QAbstractItemModelTester> tester;
    // Every finished signal counts, after a refused action as after a successful one.
    int finished = 0;
};

TEST(MenuBarPanelStatus, TheStatusLineSaysLoadingOnlyWhileSignedInWithoutAWorkspace)
{
    using Phase = Quorvel::AppModel::PhaseKind;
    struct Case {
        const char* name;
        bool tracker;
        Phase phase;
        QString text;
    };
    const QString signIn = QStringLiteral("Sign in to start tracking your time.");
    // An open workspace empties the line whatever else holds. Without one, only the signed-in
    // phase reads as loading, and the other phases ask for a sign-in.
    const Case cases[] = {
        {"signed in, opening", false, Phase::signedIn, QStringLiteral("Loading…")},
        {"starting", false, Phase::starting, signIn},
        {"signed out", false, Phase::signedOut, signIn},
        {"unavailable", false, Phase::unavailable, signIn},
        {"a workspace open", true, Phase::signedIn, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MenuBarPanelModel::statusText(c.tracker, int(c.phase)), c.text);
    }
    // A panel that was never given an app model must still answer, and does so like a signed-out
    // one.
    MenuBarPanelModel alone;
    EXPECT_EQ(alone.statusText(), signIn);
    EXPECT_FALSE(alone.hasTracker());
}

TEST_F(MenuBarPanelModelTest, TheRunningRowShowsTheDescriptionAndTheRightProjectLine)
{
    open();
    EXPECT_TRUE(panel->hasTracker());
    EXPECT_FALSE(panel->isRunning());
    EXPECT_EQ(panel->statusText(), QString());

    struct Case {
        const char* name;
        QString description;
        QJsonObject more;
        QString shown;
        bool hasDescription;
        QString kind;
        QString project;
    };
    // Only a truly empty description gets the placeholder; two spaces count as text and are shown
    // untrimmed. A project id the catalog does not know gives the kind "none" rather than a
    // project line without a name, and shares win over a project id set beside them.
    const Case cases[] = {
        {"no description", QString(), {}, QStringLiteral("No description"), false, QStringLiteral("none"), {}},
        {"spaces are a description", QStringLiteral("  "), {}, QStringLiteral("  "), true, QStringLiteral("none"), {}},
        {"a project", QStringLiteral("Docs"), {{"projectId", "p1"}}, QStringLiteral("Docs"), true,
         QStringLiteral("project"), QStringLiteral("Acme")},
        {"a project the catalog lacks", QStringLiteral("Docs"), {{"projectId", "p9"}}, QStringLiteral("Docs"), true,
         QStringLiteral("none"), {}},
        {"split, the first share's project set too", QStringLiteral("Both"), {{"projectId", "p1"}, {"shares", halves()}},
         QStringLiteral("Both"), true, QStringLiteral("split"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case puts the same id again, so it changes the one running entry instead of adding
        // a second.
        put(QStringLiteral("r1"), c.description, at(8, 0), std::nullopt, c.more);
        reload();
        ASSERT_TRUE(panel->isRunning());
        EXPECT_EQ(panel->runningDescription(), c.shown);
        EXPECT_EQ(panel->runningHasDescription(), c.hasDescription);
        EXPECT_EQ(panel->runningLine().kind, c.kind);
        EXPECT_EQ(panel->runningLine().projectName, c.project);
        if (c.kind == QStringLiteral("split")) {
            // The size is asserted because the next lines index both parts. The shares carry only
            // project ids, so the names must have come from the catalog.
            ASSERT_EQ(panel->runningLine().parts.size(), 2);
            EXPECT_EQ(panel->runningLine().parts[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Acme"));
            EXPECT_EQ(panel->runningLine().parts[1].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Beta"));
        }
    }
}

TEST_F(MenuBarPanelModelTest, TheClockCountsWholeSecondsFromTheStartAndNeverBelowZero)
{
    open();
    struct Case {
        const char* name;
        double startedAgo;
        QString clock;
    };
    // 3725 seconds are 3600 + 2 × 60 + 5, hence 1:02:05. Hours are not padded or capped, and a
    // start 60 seconds ahead shows zero instead of a negative time.
    const Case cases[] = {
        {"an hour and a bit", 3725, QStringLiteral("1:02:05")},
        {"just now", 0, QStringLiteral("0:00:00")},
        {"a start in the future", -60, QStringLiteral("0:00:00")},
        {"over ten hours", 36000 + 59, QStringLiteral("10:00:59")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Subtracting the value puts the start in the past, so the case of -60 lands one minute
        // after now.
        put(QStringLiteral("r1"), QStringLiteral("Clock"), *now.addingSeconds(-c.startedAgo), std::nullopt);
        reload();
        EXPECT_EQ(panel->clock(), c.clock);
    }
}

TEST_F(MenuBarPanelModelTest, UnderClockSkewThePanelAndTheTooltipShowTheSameTime)
{
    // The app's clock (server-corrected) runs 90 s ahead of this device's.
    now = *Instant::fromMillis(QDateTime::currentMSecsSinceEpoch()).addingSeconds(90);
    // The start is 10 seconds before the app's clock, which is 80 seconds after the device's own.
    // A panel counting by the device clock would see a start in the future and show 0:00:00
    // instead of 0:00:10.
    put(QStringLiteral("r1"), QStringLiteral("Skewed"), *now.addingSeconds(-10), std::nullopt);
    open();
    Quorvel::MenuBarLabel label(model.get(), desktop.get());
    // The app model's clock text moves on its own timer, so it is awaited before the panel and the
    // label are compared with it.
    ASSERT_TRUE(runUntil([&] { return model->menuBarClockText() == QStringLiteral("0:00:10"); }));
    panel->tick();
    EXPECT_EQ(panel->clock(), QStringLiteral("0:00:10"));
    EXPECT_EQ(label.text(), panel->clock());

    // One clock injected into the panel is the one its row and Stop use.
    panel->setClock([this] { return *now.addingSeconds(5); });
    // The injected clock is 5 seconds past the app's and the entry began 10 seconds before it,
    // which makes 15. The new clock shows without another tick.
    EXPECT_EQ(panel->clock(), QStringLiteral("0:00:15"));
}

TEST_F(MenuBarPanelModelTest, ReturnStartsWithTheTextAsTypedAndEmptiesTheFieldOnlyAfterAStart)
{
    open();
    // The panel sends the text as typed; the entry request trims what is saved.
    struct Case {
        const char* name;
        QString typed;
        QString saved;
    };
    const Case cases[] = {
        {"an empty field", QString(), QString()},
        {"a text", QStringLiteral("Write docs"), QStringLiteral("Write docs")},
        {"spaces around", QStringLiteral(" Write docs "), QStringLiteral("Write docs")},
    };
    int ends = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->setDescription(c.typed);
        // The return value tells the field whether the panel used the key: true for submit, false
        // for the arrows and Escape below, which the field then handles itself.
        EXPECT_TRUE(panel->handleCommand(int(Quorvel::CommandTextFieldModel::Command::submit)));
        ASSERT_TRUE(waitFinished(++ends));
        ASSERT_TRUE(running());
        EXPECT_EQ(running()->description, c.saved);
        // The field is emptied by the time the finished signal has come, not merely when Return is
        // pressed.
        EXPECT_EQ(panel->description(), QString());
        const QString id = running()->id;
        // The start shows in the tracker before the server has it, so the saved text is awaited on
        // the server too, by the id taken while the entry still runs.
        ASSERT_TRUE(runUntil([&] {
            const auto e = server.timeEntries().entry(workspace, id);
            return e && e->value(QStringLiteral("description")).toString() == c.saved;
        }));
        // Stops the timer so that the next case starts from none and its running entry can only be
        // the new one.
        QuorvelTest::waitFor(model->stopTimer(now));
    }
    // The arrows and Escape are the field's.
    for (auto command : {Quorvel::CommandTextFieldModel::Command::up, Quorvel::CommandTextFieldModel::Command::down,
                         Quorvel::CommandTextFieldModel::Command::cancel})
        EXPECT_FALSE(panel->handleCommand(int(command)));

    // The stand-in refuses: the text stays for another try.
    server.faults().failWith("POST", entriesPath,
                             Answer::problem(400, R"({"title":"The project is archived.","status":400})"), 1);
    panel->setDescription(QStringLiteral("Refused"));
    panel->start();
    // A refused start also ends with the finished signal, so the wait works here as well; what
    // differs is that the text is kept.
    ASSERT_TRUE(waitFinished(++ends));
    EXPECT_EQ(panel->description(), QStringLiteral("Refused"));
}

TEST_F(MenuBarPanelModelTest, AStopThatNeedsDetailsBringsTheMainWindowWithTheEditor)
{
    server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
    QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
    settings.insert(QStringLiteral("requireProject"), true);
    server.workspace().setSettings(workspace, settings);
    put(QStringLiteral("r1"), QStringLiteral("No project"), at(8, 0), std::nullopt);
    open();
    int opened = 0;
    desktop->setOpenMainWindow([&] { ++opened; });

    // The running entry has no project, so the stop opens the editor on it. The panel then has to
    // bring the app forward and ask for the main window, once each.
    panel->stop();
    ASSERT_TRUE(waitFinished(1));
    ASSERT_TRUE(model->editing());
    EXPECT_EQ(model->editing()->entry->id, QStringLiteral("r1"));
    EXPECT_EQ(activation->activations.size(), 1);
    EXPECT_EQ(opened, 1);
}

TEST_F(MenuBarPanelModelTest, AStopWithoutTheEditorLeavesTheWindowsAlone)
{
    put(QStringLiteral("r1"), QStringLiteral("Writing"), at(8, 0), std::nullopt);
    open();
    int opened = 0;
    desktop->setOpenMainWindow([&] { ++opened; });
    // The clock moves after the start so that the saved stop, 8:30, can only come from the moment
    // of stopping.
    now = at(8, 30);

    panel->stop();
    ASSERT_TRUE(waitFinished(1));
    EXPECT_FALSE(model->editing());
    EXPECT_FALSE(running());
    EXPECT_EQ(serverStop(QStringLiteral("r1")).value_or(QString()), isoText(at(8, 30)));
    EXPECT_TRUE(activation->activations.isEmpty());
    EXPECT_EQ(opened, 0);
}

TEST_F(MenuBarPanelModelTest, RecentRowsAreTheFiveLatestFinishedEntriesOnePerSetOfDetails)
{
    // Nine distinct finished entries, ten minutes each from 01:00.
    for (int i = 0; i < 9; ++i)
        put(QStringLiteral("e%1").arg(i), QStringLiteral("Task %1").arg(i), at(1, i * 10), at(1, i * 10 + 10));
    open();
    EXPECT_TRUE(panel->hasRecent());
    // The latest start comes first: e8 began at 2:20 and e4 at 1:40, and e0 to e3 fall off the end
    // of the five.
    EXPECT_EQ(recentIds(), (QStringList{"e8", "e7", "e6", "e5", "e4"}));
    EXPECT_EQ(panel->recent()->row(0).description, QStringLiteral("Task 8"));

    // Two that differ only in billable: one row, the later one; a running
    // entry is never listed, and the section shows while it runs.
    put(QStringLiteral("b1"), QStringLiteral("Billing"), at(3, 0), at(3, 30), {{"isBillable", true}, {"projectId", "p1"}});
    put(QStringLiteral("b2"), QStringLiteral("Billing"), at(4, 0), at(4, 30), {{"isBillable", false}, {"projectId", "p1"}});
    put(QStringLiteral("run"), QStringLiteral("Running"), at(5, 0), std::nullopt);
    // Starts at 2:35, between e8 at 2:20 and b2 at 4:00, so it must take the second place even
    // without a description.
    put(QStringLiteral("empty"), QString(), at(2, 35), at(2, 40));
    reload();
    ASSERT_TRUE(panel->isRunning());
    EXPECT_TRUE(panel->hasRecent());
    // By start these are 4:00, 2:35, 2:20, 2:10 and 2:00. Had b1 not been folded into b2, its 3:00
    // would stand second and push e6 out.
    EXPECT_EQ(recentIds(), (QStringList{"b2", "empty", "e8", "e7", "e6"}));
    EXPECT_EQ(panel->recent()->row(0).line.value(QStringLiteral("kind")).toString(), QStringLiteral("project"));
    // The row shows the placeholder text, and the flag beside it tells that this is no real
    // description.
    EXPECT_EQ(panel->recent()->row(1).description, QStringLiteral("No description"));
    EXPECT_FALSE(panel->recent()->row(1).hasDescription);

    // Equal starts keep the tracker's order.
    const std::vector<TimeEntryResponse> sorted = MenuBarPanelModel::recentEntries(model->tracker()->entries());
    ASSERT_EQ(sorted.size(), 5u);
    EXPECT_EQ(sorted.front().id, QStringLiteral("b2"));
}

TEST_F(MenuBarPanelModelTest, ContinueStartsTheRowsDetailsAndARefusalShowsOurSentence)
{
    put(QStringLiteral("done"), QStringLiteral("Review"), at(7, 0), at(7, 45), {{"projectId", "p2"}});
    // Shared between the test and the store's hook, so the refusal can be switched on and off
    // after the store has been built.
    auto refuses = std::make_shared<bool>(false);
    // The fixture's app model is replaced before the desktop and the panel are made, because both
    // are built on it; that is why this test does the steps of open() itself.
    model = makeModel(std::nullopt, [refuses](const QUrl& url, const QString& user) {
        QuorvelKit::LocalStore::Options options;
        options.faultHook = [refuses](std::string_view sql) -> std::optional<QuorvelKit::StoreError> {
            // Fails just the insert that queues a change for sending. Reads and other writes go
            // through, so the app starts normally and only the continue is refused.
            if (*refuses && sql.starts_with("INSERT INTO outbox")) return QuorvelKit::StoreError(QString());
            return std::nullopt;
        };
        return std::make_shared<QuorvelKit::LocalStore>(QuorvelKit::LocalStore::fileURL(url, user), std::move(options));
    });
    startOnline();
    makeDesktop(false);
    makePanel();
    ASSERT_EQ(recentIds(), QStringList{QStringLiteral("done")});

    *refuses = true;
    panel->continueEntry(QStringLiteral("done"));
    ASSERT_TRUE(waitFinished(1));
    ASSERT_TRUE(model->notices()->current());
    // The user reads the app's own sentence as an error notice, and no timer is left running
    // behind it.
    EXPECT_EQ(model->notices()->current()->text(), QStringLiteral("Couldn't start the timer."));
    EXPECT_TRUE(model->notices()->current()->isError());
    EXPECT_FALSE(running());

    *refuses = false;
    panel->continueEntry(QStringLiteral("done"));
    ASSERT_TRUE(waitFinished(2));
    ASSERT_TRUE(running());
    EXPECT_EQ(running()->description, QStringLiteral("Review"));
    EXPECT_EQ(running()->projectId, QStringLiteral("p2"));
    // Continuing starts a new entry with the old one's details; the finished entry is not
    // reopened.
    EXPECT_NE(running()->id, QStringLiteral("done"));
}

TEST_F(MenuBarPanelModelTest, TheQuickEntryRowShowsTheCombinationWhenOneIsSet)
{
    open();
    // The built-in combination, as the system writes it: "Meta+Ctrl+Alt+K"
    // on a US layout (the key's name comes from the keyboard layout).
    const QString combination = settings.shortcuts().at(Quorvel::ShortcutAction::quickEntry).display();
    EXPECT_TRUE(combination.startsWith(QStringLiteral("Meta+Ctrl+Alt+"))) << combination.toStdString();
    EXPECT_EQ(panel->quickEntryShortcut(), combination);
    settings.setShortcut(Quorvel::ShortcutAction::quickEntry, std::nullopt);
    EXPECT_EQ(panel->quickEntryShortcut(), QString());

    panel->openQuickEntry();
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->shows, 1);
    bool quitted = false;
    // Quitting goes through a function handed in, so the test can see the request without ending
    // its own process.
    panel->setQuit([&] { quitted = true; });
    panel->quit();
    EXPECT_TRUE(quitted);
}

// A running split whose Acme part the agents left at 8:40: the box offers
// to end the split there, and Not Now answers the drift.
TEST_F(MenuBarPanelModelTest, TheOfferBoxShowsTheDriftOfASplitUntilNotNow)
{
    put(QStringLiteral("r1"), QStringLiteral("Both"), at(8, 0), std::nullopt, {{"shares", halves()}});
    readAgentLogs();
    // Both projects are worked on until 8:40, then only Beta until 9:30. That moment, 8:40, is the
    // time in the title and on the button below.
    agentsLeftAcme(at(8, 0), at(8, 40), at(9, 30));
    now = at(9, 30);
    open();
    linkCheckouts();
    state(quietDrift(*running(), at(8, 0)));
    ASSERT_TRUE(logsRead());
    panel->update();
    EXPECT_EQ(panel->offerKind(), QStringLiteral("drift"));
    EXPECT_EQ(panel->offerTitle(), QStringLiteral("Acme has been quiet since 08:40"));
    EXPECT_EQ(panel->offerDetail(), QStringLiteral("End the split then and continue on Beta?"));
    EXPECT_EQ(panel->offerRefuseTitle(), QStringLiteral("Not Now"));
    EXPECT_EQ(panel->offerRefuseHelp(),
              QStringLiteral("Leave the timer as it is; nothing more is offered until its split changes"));
    EXPECT_EQ(panel->offerTakeTitle(), QStringLiteral("End Split at 08:40"));

    // "Not Now" answers the drift.
    panel->refuseOffer();
    EXPECT_TRUE(answered(QStringLiteral("r1")));
    EXPECT_EQ(panel->offerKind(), QString());
    // A fresh update must not bring the answered offer back, so the box is read once more after
    // it.
    panel->update();
    EXPECT_EQ(panel->offerKind(), QString());
}

// The agents' work went partly to a repository linked to no project: that
// suggestion is no split of projects, and a timer on one project has no
// drift, so no box shows.
TEST_F(MenuBarPanelModelTest, TheOfferBoxLeavesOutASuggestionWithARepositoryPart)
{
    put(QStringLiteral("r1"), QStringLiteral("Work"), at(8, 0), std::nullopt, {{"projectId", "p1"}});
    readAgentLogs();
    agentsSwitched(at(8, 0), at(8, 40), at(9, 20));
    now = at(9, 20);
    open();
    // Only the web checkout is linked here, instead of both through linkCheckouts(), which leaves
    // the other part of the work without a project.
    splitAdvisor->linkRepository(QuorvelKit::ActivityRepository(logFolders->web, QStringLiteral("web"),
                                                                 QStringLiteral("https://example.com/acme/web.git"), true),
                                 QStringLiteral("p1"));
    ASSERT_TRUE(logsRead());
    const auto suggested = desktop->splits()->suggestion(*running(), model->tracker()->time(),
                                                         model->tracker()->catalog().projects(), now);
    ASSERT_TRUE(suggested) << "no suggestion from the logs";
    // Makes sure the suggestion exists and really has a part without a project; otherwise an empty
    // box would prove nothing.
    ASSERT_TRUE(std::any_of(suggested->parts.begin(), suggested->parts.end(),
                            [](const SplitSuggestion::Part& part) { return !part.target.projectID(); }))
        << "no repository part";
    panel->update();
    EXPECT_EQ(panel->offerKind(), QString());
}

// The agents worked on Acme, Beta and Acme again from 4:00 to 6:00; and on
// Acme until 8:40, on Beta until 9:20 and on Gamma until 10:00: the running
// entry's start and the clock pick how much of that it covers.
TEST_F(MenuBarPanelModelTest, TheSplitBoxNamesTheSwitchOrTheSplitAndKeepAsIsDismisses)
{
    // Setting the projects replaces the list, so Acme and Beta are given again beside the added
    // Gamma.
    server.catalog().setProjects(workspace, QJsonArray{QuorvelStandin::StandinCatalog::project(QStringLiteral("p1"), QStringLiteral("Acme")),
                                                       QuorvelStandin::StandinCatalog::project(QStringLiteral("p2"), QStringLiteral("Beta")),
                                                       QuorvelStandin::StandinCatalog::project(QStringLiteral("p3"), QStringLiteral("Gamma"))});
    put(QStringLiteral("r1"), QStringLiteral("Work"), at(8, 0), std::nullopt, {{"projectId", "p1"}});
    readAgentLogs();
    agentsAlternated(at(4, 0), at(6, 0));
    agentsSwitched(at(8, 0), at(8, 40), at(9, 20));
    const QString gamma = makeCheckout(logFolders->logs() + QStringLiteral("/../src"), QStringLiteral("gamma"));
    logFolders->work(gamma, at(9, 20), at(9, 59));
    now = at(10, 0);
    open();
    linkCheckouts();
    // Gamma's checkout was made in this test, so it is linked here next to the harness's own.
    splitAdvisor->linkRepository(QuorvelKit::ActivityRepository(gamma, QStringLiteral("gamma"),
                                                                 QStringLiteral("https://example.com/acme/gamma.git"), true),
                                 QStringLiteral("p3"));
    ASSERT_TRUE(logsRead());
    const QuorvelKit::UserTime& time = model->tracker()->time();

    struct Case {
        const char* name;
        Instant start;
        Instant now;
        QString take;
    };
    // From 8:00 to 9:20 the entry covers one change of project, so the button offers a switch at
    // 8:40. Running on to 10:00 adds Gamma and makes three entries. From 4:00 to 6:00 the agents
    // went back and forth, which leaves no clean stretches and so a plain split.
    const Case cases[] = {
        {"two stretches", at(8, 0), at(9, 20), QStringLiteral("Switch at 08:40")},
        {"three stretches", at(8, 0), at(10, 0), QStringLiteral("Split into 3 Entries")},
        {"no stretches", at(4, 0), at(6, 0), QStringLiteral("Split")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start is moved before the clock, and the last case takes both back to the early
        // morning; the box is only read once the two belong together.
        runFrom(c.start);
        now = c.now;
        const auto suggested = desktop->splits()->suggestion(*running(), time, model->tracker()->catalog().projects(), now);
        ASSERT_TRUE(suggested) << "no suggestion from the logs";
        panel->update();
        EXPECT_EQ(panel->offerKind(), QStringLiteral("split"));
        EXPECT_EQ(panel->offerTitle(), QStringLiteral("Agents worked on more than one project"));
        EXPECT_EQ(panel->offerDetail(), QStringLiteral("Acme until 10:30, then Beta"));
        EXPECT_EQ(panel->offerRefuseTitle(), QStringLiteral("Keep as Is"));
        EXPECT_EQ(panel->offerRefuseHelp(),
                  QStringLiteral("Leave the timer on one project and stop suggesting a split for it"));
        EXPECT_EQ(panel->offerTakeTitle(), c.take);
        // With exactly two stretches the panel has its own wording, the switch; any other
        // suggestion must carry the title shared through splitActionTitle. The first check also
        // keeps the second from reading absent stretches.
        if (!suggested->timeStretches() || suggested->timeStretches()->size() != 2) {
            EXPECT_EQ(panel->offerTakeTitle(), Quorvel::splitActionTitle(*suggested, time));
        }
    }

    // "Keep as Is" dismisses the entry's suggestion in its workspace; a
    // timer on one project has no drift to show instead.
    panel->refuseOffer();
    EXPECT_EQ(desktop->splits()->dismissed(), std::set<QString>{QStringLiteral("r1")});
    // The dismissal is kept with its workspace until it is sent, so it can still be delivered to
    // the right one.
    EXPECT_EQ(desktop->splits()->unsentDismissals(), (std::map<QString, QString>{{QStringLiteral("r1"), workspace}}));
    EXPECT_EQ(panel->offerKind(), QString());
}

TEST_F(MenuBarPanelModelTest, ATwelveHourUserReadsTheSwitchInTheirClock)
{
    // Set before open(), so the user's time format is already known when the tracker is built.
    setPreferences({{QStringLiteral("timeFormat"), QStringLiteral("12h")}});
    put(QStringLiteral("r1"), QStringLiteral("Work"), at(8, 0), std::nullopt, {{"projectId", "p1"}});
    readAgentLogs();
    agentsSwitched(at(8, 0), at(8, 40), at(9, 20));
    now = at(9, 20);
    open();
    linkCheckouts();
    ASSERT_TRUE(logsRead());
    const QuorvelKit::UserTime& time = model->tracker()->time();
    ASSERT_TRUE(time.hour12());
    panel->update();
    // The expected time is written by the user's own formatter, so the test does not depend on how
    // the locale spells the morning marker. The next check rules out the 24-hour form.
    EXPECT_EQ(panel->offerTakeTitle(), QStringLiteral("Switch at ") + time.formatDate(at(8, 40), QStringLiteral("h:mm a")));
    EXPECT_NE(panel->offerTakeTitle(), QStringLiteral("Switch at 08:40"));
}

TEST_F(MenuBarPanelModelTest, ThePromptsCountWaitingProposalsAndTodaysReviewItems)
{
    open();
    // An entry id makes a proposal a change to that entry; without one it proposes a new entry.
    // The cases below rely on this for their counts.
    const auto proposal = [&](const char* id, std::optional<QString> client, std::optional<QString> entryId,
                              QString in = QStringLiteral("w1")) {
        QuorvelKit::AgentProposal p;
        p.id = QString::fromLatin1(id);
        p.workspaceId = std::move(in);
        p.client = std::move(client);
        p.entryId = std::move(entryId);
        return p;
    };
    struct Case {
        const char* name;
        std::vector<QuorvelKit::AgentProposal> waiting;
        QString title; // empty: no prompt
    };
    // The sentence takes its name from the first proposal alone, while the counts cover all of
    // this workspace's: Claude's change is counted under Codex. A first proposal without a client
    // reads "An agent", even when a later one has a name.
    const Case cases[] = {
        {"none", {}, QString()},
        {"a new entry from Codex, then a change",
         {proposal("a", QStringLiteral("Codex"), std::nullopt), proposal("b", QStringLiteral("Claude"), QStringLiteral("e1"))},
         QStringLiteral("Codex proposed 1 new entry and 1 change")},
        {"the first without a client",
         {proposal("a", std::nullopt, std::nullopt), proposal("b", QStringLiteral("Codex"), std::nullopt)},
         QStringLiteral("An agent proposed 2 new entries")},
        {"only another workspace's", {proposal("a", QStringLiteral("Codex"), std::nullopt, QStringLiteral("w2"))}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inbox->waiting = c.waiting;
        panel->update();
        EXPECT_EQ(panel->showsProposals(), !c.title.isEmpty());
        EXPECT_EQ(panel->proposalsTitle(), c.title);
    }

    // No review items today: no prompt; three: "Today: 3 to review", asked for today alone.
    EXPECT_FALSE(panel->showsDayReview());
    const QuorvelKit::DayKey today = model->tracker()->time().dayKey(now);
    ASSERT_FALSE(review->askedDays.empty());
    EXPECT_EQ(review->askedDays.back(), std::vector<QuorvelKit::DayKey>{today});
    put(QStringLiteral("done"), QStringLiteral("Split me"), at(7, 0), at(8, 0));
    reload();
    const TimeEntryResponse done = *model->tracker()->entry(QStringLiteral("done"));
    const Quorvel::ReviewItem item = Quorvel::ReviewItem::split(splitOffer(done));
    // The prompt only counts, so the same item three times is enough for "3 to review".
    review->found = {item, item, item};
    inbox->waiting = {proposal("a", QStringLiteral("Codex"), std::nullopt)};
    panel->update();
    EXPECT_TRUE(panel->showsDayReview());
    EXPECT_EQ(panel->dayReviewTitle(), QStringLiteral("Today: 3 to review"));
    ASSERT_TRUE(panel->dayReviewDay());
    EXPECT_EQ(*panel->dayReviewDay(), today);

    // No running entry: no offer box, while both prompts show.
    EXPECT_FALSE(panel->isRunning());
    EXPECT_EQ(panel->offerKind(), QString());
    EXPECT_TRUE(panel->showsProposals());

    // The day prompt opens the review of the day it was drawn for.
    now = at(9, 0, 1);
    panel->openDayReview();
    ASSERT_TRUE(desktop->reviewing());
    EXPECT_EQ(desktop->reviewing()->days, std::vector<QuorvelKit::DayKey>{today});
    panel->openProposals();
    EXPECT_TRUE(inbox->reviewingNow);
}

} // namespace
