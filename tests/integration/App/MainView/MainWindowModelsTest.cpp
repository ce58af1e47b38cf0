// The main window's models against the stateful stand-in: the kept screen
// states, telling the desktop controller of the running entry, the refresh
// on activation, the account menu, the sidebar timer and the workspace
// switcher's operations.

#include "integration/Services/AppModel/AppModelHarness.h"

#include "App/MainView/AccountMenuModel.h"
#include "App/MainView/MainViewModel.h"
#include "App/MainView/SidebarTimerModel.h"
#include "AppActivation.h"
#include "Calendar/CalendarState.h"
#include "Entries/EntryDetails.h"
#include "LoginItem.h"
#include "Reports/ReportsState.h"
#include "Services/AppModel/KeptState.h"
#include "Services/AppModel/KeptState.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Timer/WorkspaceSwitcher/WorkspaceSwitcherModel.h"

namespace {

using namespace AppModelTesting;

class SignalActivation final : public QuorvelPlatform::AppActivation {
public:
    void activate() { emit activated(); }
};

class MainWindowModelsTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    // The sign-in has to be stored before the model starts, since starting is what picks it up.
    // The desktop comes last, when there is a started model for it to work with.
    void SetUp() override
    {
        AppModelHarness::SetUp();
        storeSignIn();
        model = makeModel();
        startOnline();
        openDesktop();
    }

    // Waits until the tracker of the workspace has loaded.
    bool trackerLoaded(const QString& id)
    {
        // The tracker can be absent while a switch is under way, so the pointer is tested first.
        // The id is compared as well, because the tracker of the workspace being left may still
        // report that it is loaded.
        return runUntil([&] {
            return model->tracker() && model->tracker()->workspace().id == id
                && model->tracker()->state().is<Tracker::LoadState::Loaded>();
        });
    }
};

TEST_F(MainWindowModelsTest, KeptStatesAreKeptPerUserAndWorkspace)
{
    // The key joins the state's name, the user's id and the workspace's id with bars. For a user
    // "u" in "w1" it reads "CalendarState|u|w1", so two users or two workspaces do not share a
    // state.
    const QString user = model->me()->id;
    EXPECT_EQ(Quorvel::keptStateKey(QStringLiteral("CalendarState"), *model, workspace),
              QStringLiteral("CalendarState|") + user + QStringLiteral("|w1"));

    Quorvel::MainViewModel main;
    main.setModel(model.get());
    main.setDesktop(desktop.get());
    Quorvel::CalendarState* first = main.calendarState();
    ASSERT_NE(first, nullptr);
    // The anchor marks this object, so the return to the first workspace can show that its
    // contents survived as well as its address.
    first->setAnchor(QuorvelKit::DayKey{2026, 3, 5});
    Quorvel::ReportsState* reports = main.reportsState();
    ASSERT_NE(reports, nullptr);

    QuorvelTest::waitFor(model->switchWorkspace(QStringLiteral("w2")));
    ASSERT_TRUE(trackerLoaded(QStringLiteral("w2")));
    EXPECT_EQ(main.workspaceId(), QStringLiteral("w2"));
    // The first state is still held under its own key, so its address cannot have been given to a
    // new object and comparing pointers is meaningful.
    EXPECT_NE(main.calendarState(), first);
    EXPECT_FALSE(main.calendarState()->hasAnchor());

    QuorvelTest::waitFor(model->switchWorkspace(workspace));
    ASSERT_TRUE(trackerLoaded(workspace));
    // Coming back finds the same object under the old key. A rebuilt state would have lost the
    // anchor set before the switch.
    EXPECT_EQ(main.calendarState(), first);
    EXPECT_EQ(first->anchor(), (QuorvelKit::DayKey{2026, 3, 5}));
    EXPECT_EQ(main.reportsState(), reports);

    // An object of another type under the key is replaced.
    const QString key = Quorvel::keptStateKey(QStringLiteral("CalendarState"), *model, workspace);
    // The insert replaces the map's shared pointer to the first state. From here on that pointer
    // is merely compared, not read through.
    model->keptStates().insert(key, std::make_shared<QObject>());
    Quorvel::CalendarState* fresh = main.calendarState();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first);
    // The replacement must be put back under the same key. Otherwise the next call would meet the
    // wrong type again and build yet another state.
    EXPECT_EQ(model->keptStates().value(key).get(), fresh);
}

TEST_F(MainWindowModelsTest, TheDesktopHearsOfEachChangeOfTheRunningEntryButNotOfTheFirstShow)
{
    // An entry without an end is a running one, so the model already has a running entry before
    // the view model exists.
    seed(QStringLiteral("e0"), QStringLiteral("Running before"), 50, std::nullopt);
    QuorvelTest::waitFor(model->refreshNow());
    ASSERT_TRUE(runUntil([&] { return Quorvel::MainViewModel::runningId(*model) == QStringLiteral("e0"); }));

    // The spy is attached before the view model gets its model, so a call made during that first
    // hand-over would be counted too.
    QSignalSpy followed(desktop.get(), &Quorvel::Desktop::runningEntryFollowed);
    Quorvel::MainViewModel main;
    // Setting the desktop first matters to the test: with no desktop at the moment the model
    // arrives, a count of zero would prove nothing.
    main.setDesktop(desktop.get());
    main.setModel(model.get());
    EXPECT_EQ(main.runningEntryId(), QStringLiteral("e0"));
    // A missing call can be asserted once pending work has had time to run; checked at once, the
    // count would be zero in either case.
    server.settle(50);
    EXPECT_EQ(followed.count(), 0);

    // id → none → id: one call each.
    QuorvelTest::waitFor(model->stopTimer(now));
    ASSERT_TRUE(runUntil([&] { return main.runningEntryId().isEmpty(); }));
    EXPECT_EQ(followed.count(), 1);
    QuorvelTest::waitFor(model->startTimer(QuorvelKit::EntryDetails{.description = QStringLiteral("Next")}));
    ASSERT_TRUE(runUntil([&] { return !main.runningEntryId().isEmpty(); }));
    // The wait gives a surplus call time to show up. The expected total of 2 is one call for the
    // stop and one for the start.
    server.settle(50);
    EXPECT_EQ(followed.count(), 2);
    EXPECT_EQ(followed.last().at(0).toString(), main.runningEntryId());
}

TEST_F(MainWindowModelsTest, AnActivationRefreshesOnlyWhenTheLastRefreshIsStale)
{
    // The signal object stands for the window coming to the front, and the test moves the clock
    // itself. The two steps, 29 s and then 2 s more, bracket the staleness limit without any real
    // waiting.
    SignalActivation activation;
    Quorvel::MainViewModel main;
    main.setActivation(&activation);
    main.setModel(model.get());

    // The first refresh counts from the distant past.
    QuorvelTest::waitFor(model->refreshIfStale());
    // Forgetting the first refresh's requests lets the counts below start at zero.
    server.clearRequests();
    // 29,000,000 microseconds are 29 s after the last refresh, which still counts as fresh.
    now = *now.addingMicros(29'000'000);
    activation.activate();
    server.settle(200);
    EXPECT_EQ(server.requestCount("GET", mePath), 0);

    // Another 2 s make 31 s since the last refresh. The activation in between sent nothing and so
    // did not restart the count.
    now = *now.addingMicros(2'000'000);
    activation.activate();
    EXPECT_TRUE(runUntil([&] { return server.requestCount("GET", mePath) == 1; }));
}

TEST_F(MainWindowModelsTest, TheAccountMenuOpensTheWebAppsPagesAndAsksBeforeSigningOut)
{
    QList<QUrl> opened;
    Quorvel::AccountMenuModel menu;
    // The opener collects addresses in place of a browser, which lets the test compare them in
    // order.
    menu.setOpener([&](const QUrl& url) { opened.append(url); });
    menu.setModel(model.get());
    EXPECT_TRUE(menu.shown());
    EXPECT_EQ(menu.email(), email);
    EXPECT_TRUE(menu.showsWorkspaceItems());

    for (const char* path : {"account", "settings", "team", "timer"}) menu.openWeb(QString::fromLatin1(path));
    // The path is appended directly, so the server's address has to end in a slash: base plus
    // "team" gives the team page.
    const QString base = serverURL().toString(QUrl::FullyEncoded);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(base + QStringLiteral("account")), QUrl(base + QStringLiteral("settings")),
                                   QUrl(base + QStringLiteral("team")), QUrl(base + QStringLiteral("timer"))}));

    // A member sees neither workspace item; nor does anyone without a current workspace.
    model->mutateMe([](QuorvelAPI::MeResponse& me) {
        // The change is made to the model's copy of the user's record alone; the server still
        // holds the earlier roles.
        for (auto& w : me.workspaces) w.role = QuorvelAPI::WorkspaceRole::member;
    });
    EXPECT_FALSE(menu.showsWorkspaceItems());
    model->mutateMe([](QuorvelAPI::MeResponse& me) { me.workspaces.clear(); });
    EXPECT_FALSE(menu.showsWorkspaceItems());

    // With a change waiting, "Sign Out" asks first.
    server.faults().hold("POST", entriesPath);
    server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work")}});
    // Reading the record again replaces the locally emptied workspace list, so there is a current
    // workspace and a tracker to start a timer in.
    QuorvelTest::waitFor(model->reloadMe());
    ASSERT_TRUE(trackerLoaded(workspace));
    // The result is kept but not waited for: its request is held by the server, so waiting here
    // would not end.
    auto started = model->startTimer(QuorvelKit::EntryDetails{.description = QStringLiteral("Draft")});
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    menu.signOut();
    // Signing out with the unsent change must leave the user signed in until the question is
    // answered.
    EXPECT_TRUE(model->confirmingSignOut());
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    // Releasing the request lets the started timer finish before the fixture is taken down.
    server.release("POST", entriesPath);
}

TEST_F(MainWindowModelsTest, TheHostedServerOpensTheHostedWebApp)
{
    QuorvelTest::AppModelParts parts = modelParts();
    // With the hosted server fixed, the page address is not the server's address plus a path:
    // "team" opens on the "app." host instead.
    parts.fixedServer = cloud;
    auto hosted = QuorvelTest::makeAppModel(std::move(parts));
    QList<QUrl> opened;
    Quorvel::AccountMenuModel menu;
    menu.setOpener([&](const QUrl& url) { opened.append(url); });
    menu.setModel(hosted.get());
    menu.openWeb(QStringLiteral("team"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://app.cloud.example/team"))});
}

TEST_F(MainWindowModelsTest, TheSidebarTimerShowsTheRunningEntryAndOpensTheTimerSection)
{
    Quorvel::SidebarTimerModel timer;
    timer.setModel(model.get());
    EXPECT_FALSE(timer.shown());

    // The project goes into the server's catalog and is fetched before the timer starts, so the
    // model can look up the color for "p1".
    server.catalog().setProjects(
        workspace, QJsonArray{QuorvelStandin::StandinCatalog::project("p1", "Site", {{"color", "#4A90D9"}, {"isBillable", true}})});
    QuorvelTest::waitFor(model->refreshNow());
    QuorvelTest::waitFor(model->startTimer(QuorvelKit::EntryDetails{.projectId = QStringLiteral("p1")}));
    ASSERT_TRUE(runUntil([&] { return timer.shown(); }));
    // The entry was started without a description, so the model supplies this placeholder text
    // instead of an empty line.
    EXPECT_EQ(timer.description(), QStringLiteral("No description"));
    EXPECT_EQ(timer.dot(), QStringLiteral("project"));
    EXPECT_EQ(timer.projectColor(), QStringLiteral("#4A90D9"));
    EXPECT_FALSE(timer.elapsed().isEmpty());

    // The section is moved away first, so that opening the timer has a change to make and to
    // store.
    model->setSection(Quorvel::AppSection::calendar);
    timer.openTimer();
    EXPECT_EQ(model->section(), Quorvel::AppSection::timer);
    EXPECT_EQ(defaults->value(QStringLiteral("section")), QVariant(QStringLiteral("timer")));

    timer.stop();
    EXPECT_TRUE(runUntil([&] { return !timer.shown(); }));
}

TEST_F(MainWindowModelsTest, ChoosingTheCurrentWorkspaceSendsNothingAndARefusedSwitchKeepsTheTracker)
{
    Quorvel::WorkspaceSwitcherModel switcher;
    switcher.setModel(model.get());
    ASSERT_TRUE(switcher.shown());
    EXPECT_EQ(switcher.name(), QStringLiteral("Work"));
    ASSERT_EQ(switcher.workspaces().size(), 2);
    EXPECT_TRUE(switcher.workspaces().at(0).toMap().value(QStringLiteral("current")).toBool());
    EXPECT_TRUE(switcher.canCreate());

    // The end signal comes for a choice that needs no switch as well, so whoever waits for it is
    // not left waiting.
    QSignalSpy ended(&switcher, &Quorvel::WorkspaceSwitcherModel::switchEnded);
    server.clearRequests();
    switcher.choose(workspace);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    server.settle(50);
    EXPECT_EQ(server.requestCount("PUT", "/api/me/default-workspace"), 0);
    EXPECT_TRUE(switcher.failure().isEmpty());

    // The address is remembered because a refused switch must leave the very same tracker in
    // place, not a new one for the same workspace.
    Tracker* tracker = model->tracker();
    // The final argument limits the fault to one request. The title of the problem answer is the
    // text the switcher then shows.
    server.faults().failWith("PUT", "/api/me/default-workspace",
                             Answer::problem(403, R"({"title":"You can't open that workspace.","status":403})"), 1);
    switcher.choose(QStringLiteral("w2"));
    ASSERT_TRUE(runUntil([&] { return ended.count() == 2; }));
    EXPECT_EQ(switcher.failure(), QStringLiteral("You can't open that workspace."));
    EXPECT_EQ(model->tracker(), tracker);
    EXPECT_EQ(model->currentWorkspace()->id, workspace);
}

TEST_F(MainWindowModelsTest, NewWorkspaceNamesAreCheckedTrimmedAndTheirFailuresShownBesideTheField)
{
    Quorvel::NewWorkspaceForm form;
    form.setModel(model.get());
    QSignalSpy ended(&form, &Quorvel::NewWorkspaceForm::createEnded);
    QSignalSpy created(&form, &Quorvel::NewWorkspaceForm::created);
    server.clearRequests();

    // Spaces, a line break and a tab trim to nothing, so the form reports the error itself and
    // sends no request.
    form.setName(QStringLiteral(" \n\t "));
    form.create();
    EXPECT_EQ(form.error(), QStringLiteral("Enter a name."));
    EXPECT_FALSE(form.pending());
    server.settle(50);
    EXPECT_EQ(server.requestCount("POST", "/api/workspaces"), 0);

    // A field error for the name, then a connection failure.
    form.setName(QStringLiteral("Taken"));
    server.faults().failWith(
        "POST", "/api/workspaces",
        Answer::problem(400, R"({"title":"One or more validation errors occurred.","status":400,"errors":{"name":["That name is taken."]}})"),
        1);
    form.create();
    EXPECT_TRUE(form.pending());
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    // The message listed for the "name" field wins over the general title of the same answer.
    EXPECT_EQ(form.error(), QStringLiteral("That name is taken."));
    EXPECT_FALSE(form.pending());
    server.faults().drop("POST", "/api/workspaces", 1);
    form.create();
    ASSERT_TRUE(runUntil([&] { return ended.count() == 2; }));
    EXPECT_FALSE(form.error().isEmpty());
    // The second attempt uses the same name but fails in the connection. The server's earlier
    // message must not linger as if it were the reason.
    EXPECT_NE(form.error(), QStringLiteral("That name is taken."));
    EXPECT_EQ(created.count(), 0);

    // Sent trimmed; marked current before the user's record is read again.
    server.clearRequests();
    // Holding the read of the user's record separates two steps: what is shown before the release
    // must come from the answer to the creation.
    server.faults().hold("GET", mePath);
    form.setName(QStringLiteral(" Consulting "));
    form.create();
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    const auto posts = server.requests();
    // Other requests may be recorded beside the creation, so it is searched for by method and path
    // rather than taken by position.
    const auto post = std::find_if(posts.begin(), posts.end(), [](const auto& r) { return r.method == "POST" && r.path == "/api/workspaces"; });
    ASSERT_NE(post, posts.end());
    EXPECT_EQ(QJsonDocument::fromJson(post->body).object().value(QLatin1String("name")).toString(), QStringLiteral("Consulting"));
    ASSERT_TRUE(runUntil([&] { return model->currentWorkspace() && model->currentWorkspace()->name == QStringLiteral("Consulting"); }));
    Quorvel::WorkspaceSwitcherModel switcher;
    switcher.setModel(model.get());
    EXPECT_EQ(switcher.name(), QStringLiteral("Consulting"));
    // The two workspaces from the start plus the new one, while the server's updated record is
    // still held back.
    EXPECT_EQ(switcher.workspaces().size(), 3);
    server.release("GET", mePath);
    // The third end follows two failures, yet "created" fires once, for the success alone.
    ASSERT_TRUE(runUntil([&] { return ended.count() == 3; }));
    EXPECT_EQ(created.count(), 1);
    EXPECT_FALSE(form.pending());
}

} // namespace
