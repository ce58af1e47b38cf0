/*
 * Runs upload scans over small log trees and checks which sessions come back, and how callers that
 * overlap, cancel, or outlive a reset or the loader itself end. A test writes logs through the
 * fixture, starts `sessionsForUpload`, and may use `Gate` to stop the scan inside its background
 * hook. While it is stopped, `drain` and `slot` go through the actor to settle queued calls and
 * read which scan is current. Releasing the gate lets the callers finish, and only then are their
 * futures waited on. One test skips the scan and gives hand-built sessions straight to the
 * selection step.
 */
#include "AgentLogs/AgentActivityLoader.h"

#include "integration/Activity/LoaderFixture.h"

#include <gtest/gtest.h>

#include <QSemaphore>

#include <atomic>

using namespace LoaderTest;

namespace {

const Instant uploadStart = at("2025-03-01T10:00:00.000Z");

// Holds the first `held` background files until released, and the next
// `heldLater` ones until `later` is released; counts them all.
struct Gate {
    // Raised by each call held on `released`, so a test that acquires it knows the scan has
    // stopped inside the hook.
    QSemaphore entered;
    QSemaphore released;
    QSemaphore later;
    // Atomic because the hook counts on background threads while the test thread reads the total.
    std::atomic<int> calls{0};
    int held = 1;
    int heldLater = 0;

    // The returned function keeps `this`, so the gate must outlive the loader. The tests declare
    // the gate before `Logs`, which is therefore destroyed first.
    AgentActivityLoader::BackgroundHook hook()
    {
        return [this](const CancelToken&) {
            // `fetch_add` gives the count before this call, so calls are numbered from 0. With
            // `held` 1 and `heldLater` 1, call 0 waits on `released`, call 1 on `later`, and call
            // 2 passes straight through.
            const int call = calls.fetch_add(1);
            if (call < held) {
                entered.release();
                released.acquire();
            } else if (call < held + heldLater) {
                later.acquire();
            }
        };
    }
};

// Waits for an empty task on the actor, so that calls queued there earlier have had their turn
// before the test goes on.
void drain(Logs& logs)
{
    logs.onActor([](AgentActivityLoader::State&) { return 0; });
}

// Copies the key out on the actor, so the test thread doesn't touch the loader's state while a
// scan may change it. Empty when no upload scan is held.
std::optional<AgentActivityLoader::UploadKey> slot(Logs& logs)
{
    return logs.onActor([](AgentActivityLoader::State& l) -> std::optional<AgentActivityLoader::UploadKey> {
        if (!l.upload) return std::nullopt;
        return l.upload->key;
    });
}

// Gives the session one event for each entry of `seconds`, counted from the epoch: 100 becomes
// 100000000 microseconds.
AgentSession agentSession(const QString& id, const QString& cwd, std::vector<qint64> seconds,
                          std::optional<QString> parent = {})
{
    AgentSession s;
    s.id = id;
    s.cwd = cwd;
    s.parentID = std::move(parent);
    for (qint64 t : seconds) s.events.push_back({Instant::fromMicros(t * 1000000), false});
    return s;
}

} // namespace

TEST(SessionsForUpload, EqualKeysShareOneScan)
{
    Gate gate;
    Logs logs(gate.hook());
    writeFile(logs.claude("p/s.jsonl"), lines({claudePrompt("s", "/w", uploadStart)}));

    auto first = logs.loader->sessionsForUpload(Instant{}, allSources, logs.home(), logs.root.path());
    auto second = logs.loader->sessionsForUpload(Instant{}, allSources, logs.home(), logs.root.path());
    // The scan is now stuck in the hook and can't finish before the second call has found it.
    gate.entered.acquire();
    drain(logs); // the second call has joined
    gate.released.release();
    const auto a = QuorvelTest::waitFor(std::move(first));
    const auto b = QuorvelTest::waitFor(std::move(second));
    // There is one log file, so a second scan would have raised the count to 2.
    EXPECT_EQ(gate.calls.load(), 1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0].repository.key, "/w");
    EXPECT_FALSE(slot(logs).has_value());
}

TEST(SessionsForUpload, ANewerKeyCancelsTheRunningScan)
{
    Gate gate;
    gate.heldLater = 1; // the newer scan stays running until the first caller has ended
    Logs logs(gate.hook());
    writeFile(logs.claude("p/s.jsonl"), lines({claudePrompt("s", "/w", uploadStart)}));

    auto first = logs.loader->sessionsForUpload(Instant{}, allSources, logs.home(), logs.root.path());
    gate.entered.acquire();
    // A start 60 seconds earlier is enough to make a different key.
    auto second = logs.loader->sessionsForUpload(plus(uploadStart, -60), allSources, logs.home(), logs.root.path());
    // The second call has to replace the slot on the actor before the slot is read.
    drain(logs);
    ASSERT_TRUE(slot(logs).has_value());
    EXPECT_EQ(slot(logs)->start, plus(uploadStart, -60));
    gate.released.release();
    EXPECT_THROW(QuorvelTest::waitFor(std::move(first)), CancellationError);
    ASSERT_TRUE(slot(logs).has_value());
    EXPECT_EQ(slot(logs)->start, plus(uploadStart, -60)); // the first owner leaves the newer scan in place
    // Had the newer scan not been held until here, it could have finished and emptied the slot
    // before the checks above.
    gate.later.release();
    EXPECT_EQ(QuorvelTest::waitFor(std::move(second)).size(), 1u);
    EXPECT_FALSE(slot(logs).has_value());
}

TEST(SessionsForUpload, NoAgentsGiveNothingWithoutAPlan)
{
    Gate gate;
    Logs logs(gate.hook());
    writeFile(logs.claude("p/s.jsonl"), lines({claudePrompt("s", "/w", uploadStart)}));
    int directoryReads = 0;
    logs.onActor([&](AgentActivityLoader::State& l) {
        // Installed on the actor. The lambda refers to a local of this test, which is declared
        // after `logs`, so it must not be called once the test body ends.
        l.inventory.onDirectoryRead = [&](const QString&) { ++directoryReads; };
        return 0;
    });
    EXPECT_TRUE(logs.upload(Instant{}, {}).empty());
    EXPECT_EQ(directoryReads, 0);
    EXPECT_EQ(gate.calls.load(), 0);
    EXPECT_FALSE(slot(logs).has_value());
}

TEST(SessionsForUpload, AResetFailsTheCallersEvenOfAFinishedScan)
{
    Logs logs;
    writeFile(logs.claude("p/s.jsonl"), lines({claudePrompt("s", "/w", uploadStart)}));
    auto task = logs.loader->sessionsForUpload(Instant{}, allSources, logs.home(), logs.root.path());
    // Let the scan finish without letting the caller resume, then reset.
    QFuture<AgentActivityLoader::UploadList> result =
        logs.onActor([](AgentActivityLoader::State& l) { return l.upload->result; });
    result.waitForFinished();
    // Shows that the scan itself succeeded, so the failure below comes from the reset.
    EXPECT_EQ(result.result().size(), 1u);
    logs.onActor([](AgentActivityLoader::State& l) {
        l.reset();
        return 0;
    });
    EXPECT_THROW(QuorvelTest::waitFor(std::move(task)), CancellationError);
}

TEST(SessionsForUpload, ACancelledCallerFailsOnceTheScanEndsWhileOthersGetTheResult)
{
    Gate gate;
    Logs logs(gate.hook());
    writeFile(logs.claude("p/s.jsonl"), lines({claudePrompt("s", "/w", uploadStart)}));
    CancelToken mine;
    // Only this caller gets the token. The key is the same as the next call's, so both wait on one
    // scan.
    auto cancelled = logs.loader->sessionsForUpload(Instant{}, allSources, logs.home(), logs.root.path(), mine);
    auto other = logs.loader->sessionsForUpload(Instant{}, allSources, logs.home(), logs.root.path());
    gate.entered.acquire();
    drain(logs);
    mine.cancel();
    gate.released.release();
    EXPECT_THROW(QuorvelTest::waitFor(std::move(cancelled)), CancellationError);
    EXPECT_EQ(QuorvelTest::waitFor(std::move(other)).size(), 1u);
    // Still one call: cancelling one caller neither stopped the shared scan nor started another.
    EXPECT_EQ(gate.calls.load(), 1);
}

TEST(SessionsForUpload, TheScanTakesWholeSessionGroupsAndPairsRepositories)
{
    Logs logs;
    const Instant old = at("2025-01-01T00:00:00.000Z");
    // An old sub-agent log of a session whose main log changed recently.
    writeFile(logs.claude("p/s.jsonl"), lines({claudePrompt("s", "/w", old)}));
    writeFile(logs.claude("p/s/subagents/a.jsonl"), lines({claudePrompt("s2", "/w2", plus(uploadStart, 10))}));
    setModified(logs.claude("p/s/subagents/a.jsonl"), old);
    // The parent is old both in its events and its file time, so it isn't uploaded itself, yet its
    // folder is needed to place the child.
    writeFile(logs.codex("rollout-p.jsonl"), lines({codexMeta("p", "/parent", old), codexTouch(old)}));
    setModified(logs.codex("rollout-p.jsonl"), old);
    writeFile(logs.codex("rollout-c.jsonl"), lines({codexMeta("c", "/child", uploadStart, "p"), codexItem(uploadStart)}));

    // The start is 09:59:00 on 1 March. Session s has only a January event and drops out, while s2
    // at 10:00:10 stays although its own file looks old.
    const auto list = logs.upload(plus(uploadStart, -60));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].session.id, "claude:s2");
    EXPECT_EQ(list[0].repository.key, "/w2");
    EXPECT_EQ(list[1].session.id, "codex:c");
    EXPECT_EQ(list[1].repository.key, "/parent"); // the top-most parent's folder
}

TEST(SessionsForUpload, TheSelection)
{
    const ActivityRepository a("/a", "a", std::nullopt, false);
    const ActivityRepository b("/b", "b", std::nullopt, false);
    // `/elsewhere` and `/none` are left out on purpose, so sessions there need a parent with a
    // known folder or are dropped.
    const QHash<QString, ActivityRepository> repositories{{"/a", a}, {"/b", b}};
    const Instant start = Instant::fromMicros(100 * 1000000);
    const std::vector<AgentSession> sessions{
        agentSession("x:before", "/a", {10, 99}),            // all events before start
        agentSession("x:child", "/elsewhere", {100}, "x:mid"), // → mid → top
        agentSession("x:loop1", "/a", {150}, "x:loop2"),     // loop1 → loop2 → loop1
        agentSession("x:loop2", "/b", {5}, "x:loop1"),
        agentSession("x:lost", "/a", {200}, "x:missing"),    // the walk stops at itself
        agentSession("x:mid", "/elsewhere", {1}, "x:top"),
        agentSession("x:nofolder", "/none", {300}),          // no repository entry
        agentSession("x:top", "/b", {1}),
    };
    // An event exactly at the start counts, so x:child with 100 is in and x:before with 99 is out.
    // x:child takes `/b` from x:top, though x:top has no recent event itself. x:loop1 goes to
    // x:loop2 and stops there instead of circling, which also gives `/b`.
    const auto list = AgentActivityLoader::selectForUpload(sessions, repositories, start);
    std::vector<std::pair<QString, QString>> got;
    for (const auto& item : list) got.emplace_back(item.session.id, item.repository.key);
    EXPECT_EQ(got, (std::vector<std::pair<QString, QString>>{
                       {"x:child", "/b"}, {"x:loop1", "/b"}, {"x:lost", "/a"}}));

    CancelToken cancelled;
    cancelled.cancel();
    // A token cancelled beforehand makes the selection throw instead of returning a partial list.
    EXPECT_THROW(AgentActivityLoader::selectForUpload(sessions, repositories, start, cancelled), CancellationError);
}

// The loader destroyed while a caller waits, at each await of the caller:
// the caller ends with `CancellationError` and touches nothing of the loader.
TEST(SessionsForUpload, TheLoaderDestroyedWhileACallerWaitsFailsTheCaller)
{
    // The first destroys the loader straight after the call, the second once the scan has a result
    // that the caller hasn't yet picked up.
    enum class Moment { beforeTheJoin, afterTheScan };
    for (const Moment moment : {Moment::beforeTheJoin, Moment::afterTheScan}) {
        SCOPED_TRACE(static_cast<int>(moment));
        Logs logs;
        writeFile(logs.claude("p/s.jsonl"), lines({claudePrompt("s", "/w", uploadStart)}));
        auto task = logs.loader->sessionsForUpload(Instant{}, allSources, logs.home(), logs.root.path());
        if (moment == Moment::afterTheScan) {
            QFuture<AgentActivityLoader::UploadList> result =
                logs.onActor([](AgentActivityLoader::State& l) { return l.upload->result; });
            result.waitForFinished();
        }
        // Only the loader goes; the temporary folders in `logs` last until the end of this round.
        logs.loader.reset();
        EXPECT_THROW(QuorvelTest::waitFor(std::move(task)), CancellationError);
    }
}
