// What live sync's topics reload, how close requests merge into one run, a
// request while a run reloads, the refresh when the app comes back after a
// while, and a model that goes while a run waits.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "support/ActionsLog.h"

namespace {

using namespace AppModelTesting;

const QByteArray refreshedSettingsPath = "/api/workspaces/w1/settings";
constexpr auto quiet = 150ms;

class AppModelRefreshTest : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        storeSignIn();
        AppModel::Seams s = seams();
        s.timings.refreshQuiet = quiet;
        model = makeModel(std::move(s));
        startOnline();
        // The hub sends this workspace's changes to the model.
        ASSERT_TRUE(runUntil([&] {
            for (const auto& c : server.hub().connections())
                if (c->open && c->watched.contains(workspace)) return true;
            return false;
        }));
        user = model->me()->id;
        changes = std::make_unique<QSignalSpy>(&model->account()->liveSync(), &LiveSync::changed);
        server.clearRequests();
    }

    // Reloads of the user and refreshes of the tracker since the last clear.
    int meReloads() const { return server.requestCount("GET", mePath); }
    int trackerRefreshes() const { return server.requestCount("GET", refreshedSettingsPath); }

    // Publishes and waits until the model heard it.
    void publish(const QString& topic, const std::optional<QString>& from)
    {
        const int heard = changes->count();
        server.hub().publish(topic, workspace, from);
        ASSERT_TRUE(runUntil([&] { return changes->count() > heard; }));
    }

    QString user;
    std::unique_ptr<QSignalSpy> changes;
};

TEST_F(AppModelRefreshTest, EachTopicReloadsWhatItConcerns)
{
    struct Case {
        const char* name;
        QString topic;
        enum { mine, another, nobody } from;
        bool runs;
        int me;
        int tracker;
        int agentActivity;
        int agentProposals;
    };
    const Case cases[] = {
        {"team", QStringLiteral("team"), Case::mine, true, 0, 0, 0, 0},
        {"billing", QStringLiteral("billing"), Case::mine, true, 0, 0, 0, 0},
        {"catalog", QStringLiteral("catalog"), Case::mine, true, 0, 1, 0, 0},
        {"me", QStringLiteral("me"), Case::mine, true, 1, 0, 0, 0},
        {"settings", QStringLiteral("settings"), Case::mine, true, 1, 1, 0, 0},
        {"entries of the user", QStringLiteral("entries"), Case::mine, true, 0, 1, 0, 0},
        {"entries of another user", QStringLiteral("entries"), Case::another, true, 0, 0, 0, 0},
        {"entries of nobody named", QStringLiteral("entries"), Case::nobody, true, 0, 0, 0, 0},
        {"agent activity", QStringLiteral("agentActivity"), Case::mine, false, 0, 0, 1, 0},
        {"agent proposals", QStringLiteral("agentProposals"), Case::mine, false, 0, 0, 0, 1},
        {"a topic in other letters", QStringLiteral("Entries"), Case::mine, false, 0, 0, 0, 0},
        {"an unknown topic", QStringLiteral("timers"), Case::mine, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        const qint64 revision = model->dataRevision();
        const qint64 activity = model->agentActivityRevision();
        const qint64 proposals = model->agentProposalsRevision();
        const std::optional<QString> from = c.from == Case::mine      ? std::optional(user)
                                            : c.from == Case::another ? std::optional(QStringLiteral("someone-else"))
                                                                      : std::nullopt;
        publish(c.topic, from);
        // The counters move as the message comes.
        EXPECT_EQ(model->agentActivityRevision(), activity + c.agentActivity);
        EXPECT_EQ(model->agentProposalsRevision(), proposals + c.agentProposals);

        if (c.runs) { ASSERT_TRUE(runUntil([&] { return model->dataRevision() == revision + 1; })); }
        ASSERT_TRUE(runUntil([&] { return meReloads() == c.me && trackerRefreshes() == c.tracker; }));
        server.settle(int(quiet.count()) * 3);
        EXPECT_EQ(model->dataRevision(), revision + (c.runs ? 1 : 0));
        EXPECT_EQ(meReloads(), c.me);
        EXPECT_EQ(trackerRefreshes(), c.tracker);
    }
}

// The run a later request replaces during its quiet time ends quietly: no
// failure in the log.
TEST_F(AppModelRefreshTest, RequestsWithinTheQuietTimeMakeOneRunOfWhatEachAsked)
{
    QuorvelTest::ActionsLog log;
    const qint64 revision = model->dataRevision();
    QSignalSpy revisions(model.get(), &AppModel::dataRevisionChanged);
    // Both go out at once, so they reach the model well within the quiet time.
    const int heard = changes->count();
    server.hub().publish(QStringLiteral("catalog"), workspace, user);
    server.hub().publish(QStringLiteral("me"), workspace, user);
    ASSERT_TRUE(runUntil([&] { return changes->count() >= heard + 2; }));
    ASSERT_TRUE(runUntil([&] { return meReloads() == 1 && trackerRefreshes() == 1; }));
    server.settle(int(quiet.count()) * 3);
    EXPECT_EQ(model->dataRevision(), revision + 1);
    EXPECT_EQ(revisions.count(), 1);
    EXPECT_EQ(meReloads(), 1);
    EXPECT_EQ(trackerRefreshes(), 1);
    EXPECT_EQ(log.lines(), QStringList());
}

TEST_F(AppModelRefreshTest, ARequestWhileARunReloadsIsReloadedAfterIt)
{
    const qint64 revision = model->dataRevision();
    server.faults().hold("GET", mePath);
    publish(QStringLiteral("me"), user);
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; })); // the run reloads the user

    // What the held answer will say, and a change of the user's entries meanwhile.
    server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work")}, {QStringLiteral("w2"), QStringLiteral("Renamed")}});
    publish(QStringLiteral("entries"), user);
    server.settle(int(quiet.count()) * 2);
    EXPECT_EQ(trackerRefreshes(), 0); // not before the working run ends

    server.release("GET", mePath);
    ASSERT_TRUE(runUntil([&] { return trackerRefreshes() == 1; }));
    ASSERT_TRUE(model->me());
    ASSERT_EQ(model->me()->workspaces.size(), 2u);
    EXPECT_EQ(model->me()->workspaces[1].name, QStringLiteral("Renamed"));
    server.settle(int(quiet.count()) * 3);
    EXPECT_EQ(model->dataRevision(), revision + 2);
    EXPECT_EQ(meReloads(), 1);
    EXPECT_EQ(trackerRefreshes(), 1);
}

TEST_F(AppModelRefreshTest, ComingBackRefreshesOnlyAfterMoreThanTheStaleTime)
{
    // The first time after start-up counts from the distant past.
    const qint64 revision = model->dataRevision();
    QuorvelTest::waitFor(model->refreshIfStale());
    EXPECT_EQ(meReloads(), 1);
    EXPECT_EQ(trackerRefreshes(), 1);

    const Instant last = now;
    struct Case {
        const char* name;
        std::chrono::milliseconds after;
        int refreshes;
    };
    const Case cases[] = {
        {"29 s later", 29s, 0},
        {"exactly 30 s later", 30s, 0},
        {"31 s later", 31s, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        now = *last.addingMicros(qint64(c.after.count()) * 1000);
        QuorvelTest::waitFor(model->refreshIfStale());
        EXPECT_EQ(meReloads(), c.refreshes);
        EXPECT_EQ(trackerRefreshes(), c.refreshes);
    }
    // Counted from that refresh now.
    server.clearRequests();
    now = *now.addingMicros(29'000'000);
    QuorvelTest::waitFor(model->refreshIfStale());
    EXPECT_EQ(meReloads(), 0);
    EXPECT_EQ(model->dataRevision(), revision);

    // Only while signed in.
    model->enterSignedOut();
    now = *now.addingMicros(3600'000'000);
    QuorvelTest::waitFor(model->refreshIfStale());
    server.settle(50);
    EXPECT_EQ(meReloads(), 0);
    EXPECT_EQ(trackerRefreshes(), 0);
}

TEST_F(AppModelRefreshTest, AModelReleasedWhileARunWaitsLeavesItTouchingNothing)
{
    model->requestRefresh(true, true);
    model.reset();
    server.settle(int(quiet.count()) * 3);
    EXPECT_EQ(meReloads(), 0);
    EXPECT_EQ(trackerRefreshes(), 0);
}

} // namespace
