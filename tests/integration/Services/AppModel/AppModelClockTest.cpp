// The menu-bar clock and the poll of the running entry.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "support/ActionsLog.h"

#include <QElapsedTimer>

namespace {

using namespace AppModelTesting;

class AppModelClockTest : public AppModelHarness {
protected:
    void startWithRunningEntry(int startMinute, AppModel::Seams seams)
    {
        seed(QStringLiteral("run"), QStringLiteral("Running"), startMinute, std::nullopt);
        storeSignIn();
        model = makeModel(std::move(seams));
        startOnline();
        ASSERT_TRUE(model->tracker()->running());
    }
};

TEST_F(AppModelClockTest, AnEntryStartingLaterShowsNoElapsedTime)
{
    startWithRunningEntry(75, seams()); // a quarter of an hour after the model's now
    EXPECT_TRUE(runUntil([&] { return model->menuBarClock() == QStringLiteral("0:00:00"); }, 3000));
}

TEST_F(AppModelClockTest, TheClockTellsOnlyWhenItsTextChanges)
{
    startWithRunningEntry(59, seams());
    // The first text may come while the model starts, before a spy could see it.
    ASSERT_TRUE(runUntil([&] { return model->menuBarClock() == QStringLiteral("0:01:00"); }, 3000));
    QSignalSpy changes(model.get(), &AppModel::menuBarClockChanged);
    // The model's clock stands still: ticks go on, the text stays.
    server.settle(2200);
    EXPECT_EQ(changes.count(), 0);

    now = *minute(60).addingSeconds(1);
    ASSERT_TRUE(runUntil([&] { return model->menuBarClock() == QStringLiteral("0:01:01"); }, 3000));
    EXPECT_EQ(changes.count(), 1);

    ASSERT_TRUE(QuorvelTest::waitFor(model->tracker()->stopTimer(minute(60))).is<Tracker::StopOutcome::Stopped>());
    ASSERT_TRUE(runUntil([&] { return !model->menuBarClock(); }, 3000));
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AppModelClockTest, ThePollAsksForTheRunningEntryOnlyWhileTheHubIsAway)
{
    constexpr auto interval = 100ms;
    AppModel::Seams seams = this->seams();
    seams.timings.poll = interval;
    seams.liveSync.delays = {60s, 60s, 60s, 60s, 60s}; // a dropped hub stays away
    startWithRunningEntry(30, std::move(seams));
    LiveSync& liveSync = model->account()->liveSync();
    ASSERT_TRUE(runUntil([&] { return liveSync.state() == LiveSync::State::connected; }));

    // A poll sent before the hub connected may still be on its way.
    server.settle(300);
    server.clearRequests();
    server.settle(600);
    EXPECT_EQ(server.requestCount("GET", currentPath), 0);

    server.hub().drop(server.hub().connectionCount() - 1);
    ASSERT_TRUE(runUntil([&] { return liveSync.state() != LiveSync::State::connected; }));
    server.clearRequests();
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(runUntil([&] { return server.requestCount("GET", currentPath) >= 4; }, 5000));
    // A coarse timer may fire up to 5 % early.
    EXPECT_LE(server.requestCount("GET", currentPath), elapsed.elapsed() * 100 / (95 * interval.count()) + 1);
}

// Signing out stops the poll: it asks no more, and its cancelled wait is no
// failure in the log.
TEST_F(AppModelClockTest, SigningOutStopsThePollQuietly)
{
    QuorvelTest::ActionsLog log;
    AppModel::Seams seams = this->seams();
    seams.timings.poll = 50ms;
    seams.liveSync.delays = {60s, 60s, 60s, 60s, 60s}; // a dropped hub stays away
    startWithRunningEntry(30, std::move(seams));
    LiveSync& liveSync = model->account()->liveSync();
    ASSERT_TRUE(runUntil([&] { return liveSync.state() == LiveSync::State::connected; }));
    server.hub().drop(server.hub().connectionCount() - 1);
    ASSERT_TRUE(runUntil([&] { return liveSync.state() != LiveSync::State::connected; }));
    server.clearRequests();
    ASSERT_TRUE(runUntil([&] { return server.requestCount("GET", currentPath) >= 2; }, 5000)) << "no poll";

    model->requestSignOut();
    ASSERT_TRUE(runUntil([&] { return model->phaseKind() == PhaseKind::signedOut; }));
    server.settle(100);
    server.clearRequests();
    server.settle(300);
    EXPECT_EQ(server.requestCount("GET", currentPath), 0);
    EXPECT_EQ(log.lines(), QStringList());
}

} // namespace
