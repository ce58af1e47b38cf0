// The tracker follows the signed-in user: a new one only for another
// workspace or other time settings.

#include "integration/Services/AppModel/AppModelHarness.h"

namespace {

using namespace AppModelTesting;

class AppModelTrackerTest : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        seed(QStringLiteral("e1"), QStringLiteral("Known"), 0, 30);
        storeSignIn();
        model = makeModel();
        startOnline();
    }

    void reloadMe() { QuorvelTest::waitFor(model->reloadMe()); }
};

TEST_F(AppModelTrackerTest, TheSameUserAgainKeepsTheTrackerAndSendsNothing)
{
    Tracker* tracker = model->tracker();
    QSignalSpy trackers(model.get(), &AppModel::trackerChanged);
    QSignalSpy users(model.get(), &AppModel::meChanged);
    server.clearRequests();

    model->setMe(model->me());
    reloadMe(); // the server's record, equal to the one held
    EXPECT_EQ(model->tracker(), tracker);
    EXPECT_EQ(trackers.count(), 0);
    EXPECT_EQ(users.count(), 0);
    server.settle(200);
    EXPECT_EQ(server.requestCount(), 1); // the user's record, nothing of the tracker
    EXPECT_EQ(server.requestCount("GET", mePath), 1);
}

TEST_F(AppModelTrackerTest, OtherTimeSettingsGiveANewTrackerFromItsSnapshotThenTheServer)
{
    Tracker* old = model->tracker();
    const QuorvelKit::UserTime oldTime = old->time();
    server.account().setWeekStart(email, 0);
    server.faults().hold("GET", entriesPath);
    reloadMe();

    Tracker* tracker = model->tracker();
    ASSERT_TRUE(tracker);
    EXPECT_NE(tracker, old);
    EXPECT_NE(tracker->time(), oldTime);
    // The snapshot shows before the server answers (its entries belong to
    // a week that began on another day).
    ASSERT_TRUE(runUntil([&] { return tracker->state().is<Tracker::LoadState::Loaded>(); }));
    EXPECT_TRUE(tracker->settings().has_value());
    EXPECT_TRUE(tracker->entries().empty());
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));

    seed(QStringLiteral("e2"), QStringLiteral("New"), 40, 50);
    server.release("GET", entriesPath);
    EXPECT_TRUE(runUntil([&] { return tracker->entries().size() == 2; }));
}

TEST_F(AppModelTrackerTest, TheCurrentWorkspaceFollowsTheDefaultAndTheList)
{
    const struct {
        const char* name;
        std::function<void()> change;
        std::optional<QString> expected;
    } cases[] = {
        {"another default", [&] { server.account().setDefaultWorkspaceId(email, QStringLiteral("w2")); }, QStringLiteral("w2")},
        {"an unknown default", [&] { server.account().setDefaultWorkspaceId(email, QStringLiteral("gone")); }, workspace},
        {"no workspace", [&] { server.account().setWorkspaces(email, {}); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        reloadMe();
        if (!c.expected) {
            EXPECT_FALSE(model->tracker());
            EXPECT_FALSE(model->currentWorkspace());
            continue;
        }
        ASSERT_TRUE(model->tracker());
        EXPECT_EQ(model->tracker()->workspace().id, *c.expected);
        EXPECT_EQ(model->account()->liveSync().wanted(), c.expected);
    }
}

TEST_F(AppModelTrackerTest, ADefaultChangedInPlaceMovesTheTracker)
{
    Tracker* old = model->tracker();
    QSignalSpy users(model.get(), &AppModel::meChanged);
    model->mutateMe([](MeResponse& me) { me.defaultWorkspaceId = QStringLiteral("w2"); });
    EXPECT_EQ(users.count(), 1);
    ASSERT_TRUE(model->tracker());
    EXPECT_NE(model->tracker(), old);
    EXPECT_EQ(model->tracker()->workspace().id, QStringLiteral("w2"));
    EXPECT_EQ(model->account()->liveSync().wanted(), QStringLiteral("w2"));
}

TEST_F(AppModelTrackerTest, OpeningTheOpenUsersAccountKeepsItsServices)
{
    const Quorvel::Account* account = model->account();
    QuorvelKit::Outbox* outbox = &account->outbox();
    QuorvelKit::LiveSync* liveSync = &account->liveSync();
    Tracker* tracker = model->tracker();
    QSignalSpy accounts(model.get(), &AppModel::accountChanged);
    QuorvelTest::waitFor(model->openAccount(model->me()->id));
    EXPECT_EQ(model->account(), account);
    EXPECT_EQ(&model->account()->outbox(), outbox);
    EXPECT_EQ(&model->account()->liveSync(), liveSync);
    EXPECT_EQ(model->tracker(), tracker);
    EXPECT_EQ(accounts.count(), 0);
    EXPECT_EQ(liveSync->state(), LiveSync::State::connected);
}

// The account closes while its tracker's catalog fetch is held and a frame
// still holds the tracker, as the desktop's day loading does. The tracker's
// work ends with the account: when the answer comes it reads nothing of the
// closed account (its clock is gone) and writes nothing to its store.
TEST_F(AppModelTrackerTest, ClosingTheAccountEndsItsTrackersWorkWhileAFrameHoldsIt)
{
    model.reset();
    auto clock = std::make_unique<Instant>(now);
    AppModel::Seams given = seams();
    given.clock = [at = clock.get()] { return *at; };
    model = makeModel(given);
    startOnline();
    if (HasFatalFailure()) return;
    const QString user = model->me()->id;
    const std::shared_ptr<Tracker> held = model->sharedTracker();
    ASSERT_TRUE(held);

    const QByteArray projectsPath = "/api/workspaces/w1/projects";
    server.faults().hold("GET", projectsPath);
    auto refreshing = [](std::shared_ptr<Tracker> tracker) -> QCoro::Task<void> {
        co_await tracker->refresh();
    }(held);
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));

    model->closeAccount(false);
    EXPECT_TRUE(held->isClosed());
    EXPECT_EQ(held->outbox(), nullptr);
    clock.reset(); // the closed account's owner and its clock are gone
    server.catalog().setProjects(workspace, QJsonArray{QuorvelStandin::StandinCatalog::project(
                                                QStringLiteral("p9"), QStringLiteral("Late"))});
    server.release("GET", projectsPath);
    ASSERT_TRUE(runUntil([&] { return refreshing.isReady(); }));
    QuorvelTest::waitFor(held->refresh()); // a later call does nothing either

    QuorvelKit::LocalStore store(QUrl::fromLocalFile(storePath(user)));
    const auto rows = QuorvelTest::waitFor(store.execute(QStringLiteral("SELECT value FROM document WHERE key = ?"),
                                                         {QStringLiteral("workspace:") + workspace}));
    ASSERT_EQ(rows.size(), 1u);
    const auto* json = std::get_if<QByteArray>(&rows[0][0]);
    ASSERT_TRUE(json);
    EXPECT_FALSE(json->contains("Late")) << "written after the account closed";
}

// Closing the account aborts its tracker's reads in flight: the held catalog
// request's connection is closed (not left for the answer to be dropped), the
// refresh that waited on it ends, and the tracker asks nothing more.
TEST_F(AppModelTrackerTest, ClosingTheAccountAbortsItsTrackersRequestsInFlight)
{
    const QByteArray projectsPath = "/api/workspaces/w1/projects";
    server.faults().hold("GET", projectsPath);
    server.clearRequests();
    auto refreshing = model->refreshNow();
    // The catalog's last step: its other two lists are asked at once.
    ASSERT_TRUE(runUntil([&] {
        return server.heldCount() == 1 && server.requestCount("GET", "/api/workspaces/w1/clients") >= 1
               && server.requestCount("GET", "/api/workspaces/w1/tags") >= 1;
    }));

    server.clearRequests();
    model->closeAccount(false);
    EXPECT_FALSE(model->tracker());
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 0 && refreshing.isReady(); }));
    server.settle(200);
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.path.startsWith("/api/workspaces/")) << request.method.constData() << ' '
                                                                 << request.path.constData();
}

} // namespace
