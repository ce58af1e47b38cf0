/*
 * Drives the watcher with a fake folder stream, a clock that moves by hand and a queue in place of
 * a timer, so no test waits for real time or real file events. SetUp passes the three in as seams.
 * A batch of paths goes through the stream's callback, or directly through handle(), is filtered,
 * and puts a job in the queue; the revision rises when runScheduled() runs that job. The folders
 * are real ones in a temporary home, so make() has to come before the watch() that should find
 * them.
 */
#include "Services/ActivityWatcher/ActivityWatcher.h"

#include "FolderEventStream.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using Quorvel::ActivityWatcher;
using QuorvelAPI::Instant;
using QuorvelKit::AgentSource;

namespace {

// Records what the watcher asks of its stream.
struct FakeStream final : QuorvelPlatform::FolderEventStream {
    // Held through a shared pointer, because the fake itself is moved into the watcher; the test
    // keeps this log to read the calls and to fire the callbacks.
    struct Log {
        std::vector<QStringList> starts;
        int stops = 0;
        // Makes start() fail, as when the system will not watch the folders.
        bool refuse = false;
        Batch batch;
        Stopped stopped;
    };
    std::shared_ptr<Log> log = std::make_shared<Log>();

    bool start(const QStringList& folders, std::chrono::milliseconds, Batch batch, FolderFilter,
               Stopped stopped) override
    {
        // Recorded before the refusal, so starts counts attempts and not successes.
        log->starts.push_back(folders);
        if (log->refuse) return false;
        // The callbacks are kept after a successful start only; a refused one leaves the log's
        // callbacks as they were.
        log->batch = std::move(batch);
        log->stopped = std::move(stopped);
        return true;
    }
    void stop() override
    {
        ++log->stops;
        // A stopped stream has nobody to report to, so both callbacks are emptied here.
        log->batch = {};
        log->stopped = {};
    }
};

// A job the watcher asked for, with its delay in seconds. The delay is recorded for checking and
// never waited for.
struct Scheduled {
    double delay;
    std::function<void()> work;
};

// The watcher is declared last and so destroyed first, as its seams use the clock and the queue
// through this fixture.
class ActivityWatcherTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    std::shared_ptr<FakeStream::Log> stream;
    Instant clock = Instant::fromMicros(1'700'000'000'000'000);
    std::vector<Scheduled> scheduled;
    std::unique_ptr<ActivityWatcher> watcher;

    void SetUp() override
    {
        auto fake = std::make_unique<FakeStream>();
        // The log has to be taken now: after the move below, fake no longer points to the stream.
        stream = fake->log;
        ActivityWatcher::Seams seams;
        seams.stream = std::move(fake);
        seams.now = [this] { return clock; };
        seams.schedule = [this](double delay, std::function<void()> work) {
            scheduled.push_back({delay, std::move(work)});
        };
        watcher = std::make_unique<ActivityWatcher>(std::move(seams));
    }

    QString folder(const char* name) const { return home.filePath(QString::fromLatin1(name)); }
    void make(const char* name) { ASSERT_TRUE(QDir().mkpath(folder(name))); }
    // Moves the clock alone. A job that has become due stays in the queue until runScheduled() is
    // called.
    void advance(double seconds) { clock = *clock.addingSeconds(seconds); }
    // Runs the oldest job, whatever its delay. The queue must not be empty, so the tests assert
    // its size first.
    void runScheduled()
    {
        // The job is moved out and erased before it runs, since it may schedule another one and so
        // change the vector it came from.
        auto work = std::move(scheduled.front().work);
        scheduled.erase(scheduled.begin());
        work();
    }
};

} // namespace

TEST_F(ActivityWatcherTest, WatchFollowsTheExistingFolders)
{
    make(".claude");
    make(".codex");
    const QSet<AgentSource> both{AgentSource::claude, AgentSource::codex};
    QSignalSpy watching(watcher.get(), &ActivityWatcher::isWatchingChanged);

    watcher->watch(both, home.path());
    // The same folders again: the running stream is kept, so there is still one start and one
    // signal.
    watcher->watch(both, home.path());
    ASSERT_EQ(stream->starts.size(), 1u);
    // The folders come in a fixed order, although the sources are given as a set without one.
    EXPECT_EQ(stream->starts[0], (QStringList{folder(".claude"), folder(".codex")}));
    EXPECT_TRUE(watcher->isWatching());
    EXPECT_EQ(watching.count(), 1);

    watcher->watch({AgentSource::codex}, home.path());
    ASSERT_EQ(stream->starts.size(), 2u);
    EXPECT_EQ(stream->starts[1], QStringList{folder(".codex")});
    // A changed folder list stops the old stream once and starts a new one.
    EXPECT_EQ(stream->stops, 1);

    // With no sources there is nothing to watch: the stream is stopped and not started again.
    watcher->watch({}, home.path());
    EXPECT_EQ(stream->stops, 2);
    EXPECT_EQ(stream->starts.size(), 2u);
    EXPECT_FALSE(watcher->isWatching());
}

// Covers two ways of not watching. Without any existing folder the stream is not even asked; after
// a refusal it is not asked again until the folder list differs.
TEST_F(ActivityWatcherTest, AFailedStartWaitsForTheFolderListToChange)
{
    const QSet<AgentSource> all{AgentSource::claude, AgentSource::codex, AgentSource::copilot};
    watcher->watch(all, home.path());
    EXPECT_TRUE(stream->starts.empty());
    EXPECT_FALSE(watcher->isWatching());

    make(".codex");
    stream->refuse = true;
    watcher->watch(all, home.path());
    // The list is still just .codex, so this call makes no second attempt.
    watcher->watch(all, home.path());
    EXPECT_EQ(stream->starts.size(), 1u);
    EXPECT_FALSE(watcher->isWatching());

    // The new folder changes the list, and that is what allows the next attempt.
    make(".copilot");
    stream->refuse = false;
    watcher->watch(all, home.path());
    ASSERT_EQ(stream->starts.size(), 2u);
    EXPECT_EQ(stream->starts[1], (QStringList{folder(".codex"), folder(".copilot")}));
    EXPECT_TRUE(watcher->isWatching());
}

// The filter looks at the path text alone; none of these files exist. One and the same path must
// have the log suffix and lie in a log location, so two paths that each meet one condition do not
// count. A rescan counts even without paths.
TEST_F(ActivityWatcherTest, PathFilter)
{
    struct Case {
        const char* name;
        QStringList paths;
        bool rescan;
        bool counts;
    };
    const QString h = QStringLiteral("/home/u/");
    const std::vector<Case> cases{
        {"a log below the logs folder", {h + ".claude/projects/a/b.jsonl"}, false, true},
        {"not a log", {h + ".claude/projects/x.txt"}, false, false},
        {"a sibling of the logs folder", {h + ".claude/todos/x.jsonl"}, false, false},
        {"the title index", {h + ".codex/session_index.jsonl"}, false, true},
        {"a Codex log", {h + ".codex/sessions/2026/01/02/r.jsonl"}, false, true},
        {"a Copilot log", {h + ".copilot/session-state/s.jsonl"}, false, true},
        {"the two tests on different paths", {"/a/b.jsonl", h + ".claude/projects/c.txt"}, false, false},
        {"a rescan without paths", {}, true, true},
        {"nothing", {}, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ActivityWatcher::counts(c.paths, c.rescan), c.counts) << c.name;

    EXPECT_TRUE(ActivityWatcher::mayHoldLogs(h + ".claude"));
    EXPECT_TRUE(ActivityWatcher::mayHoldLogs(h + ".claude/projects"));
    EXPECT_TRUE(ActivityWatcher::mayHoldLogs(h + ".codex/sessions/2026/01"));
    EXPECT_FALSE(ActivityWatcher::mayHoldLogs(h + ".claude/todos"));
}

TEST_F(ActivityWatcherTest, ReportsAreThrottled)
{
    const QStringList log{QStringLiteral("/h/.claude/projects/p/s.jsonl")};
    watcher->handle(log, false);
    ASSERT_EQ(scheduled.size(), 1u);
    // Nothing has been reported yet, so the first report does not wait.
    EXPECT_EQ(scheduled[0].delay, 0);
    runScheduled();
    EXPECT_EQ(watcher->revision(), 1);

    QSignalSpy changed(watcher.get(), &ActivityWatcher::revisionChanged);
    for (int i = 0; i < 10; ++i) {
        advance(0.2);
        watcher->handle(log, false);
    }
    ASSERT_EQ(scheduled.size(), 1u);
    // The 15 seconds run from the last revision. The first of the ten reports comes 0.2 s after it
    // and schedules the job for the remaining 14.8 s; the other nine join that job.
    EXPECT_DOUBLE_EQ(scheduled[0].delay, 15 - 0.2);
    watcher->handle({QStringLiteral("/h/.claude/todos/x.jsonl")}, false);
    // The loop moved the clock by 10 × 0.2 = 2 s, so 13 more reach the 15 s at which the job is
    // due.
    advance(13);
    runScheduled();
    EXPECT_EQ(watcher->revision(), 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(scheduled.empty());
}

TEST_F(ActivityWatcherTest, AReportAfterTheWatcherIsGoneDoesNothing)
{
    watcher->handle({}, true);
    ASSERT_EQ(scheduled.size(), 1u);
    // The queued job outlives the watcher and must notice that when it runs. There is nothing left
    // to check afterwards; the test passes by not crashing.
    watcher.reset();
    runScheduled();
}

TEST_F(ActivityWatcherTest, BatchesReachTheWatcherThroughTheStream)
{
    make(".claude");
    watcher->watch({AgentSource::claude}, home.path());
    ASSERT_TRUE(stream->batch);
    // Fires the callback the watcher gave to start(), so this covers the link that the tests
    // calling handle() directly skip.
    stream->batch({folder(".claude/projects/p/s.jsonl")}, false);
    EXPECT_EQ(scheduled.size(), 1u);
}

TEST_F(ActivityWatcherTest, AStreamThatStopsByItselfIsNotTrustedAndStartsAgainAtTheNextWatch)
{
    make(".claude");
    const QSet<AgentSource> sources{AgentSource::claude};
    watcher->watch(sources, home.path());
    ASSERT_TRUE(watcher->isWatching());
    ASSERT_TRUE(stream->stopped);
    QSignalSpy watching(watcher.get(), &ActivityWatcher::isWatchingChanged);

    // The system refused a watch: the stream asks for a rescan and stops.
    const auto stopped = stream->stopped;
    stream->batch({}, true);
    stopped();
    EXPECT_FALSE(watcher->isWatching());
    EXPECT_EQ(watching.count(), 1);
    EXPECT_EQ(stream->stops, 0) << "a stopped stream is not stopped again";
    ASSERT_EQ(scheduled.size(), 1u) << "the rescan still counts";
    runScheduled();
    EXPECT_EQ(watcher->revision(), 1);

    // The next tick's watch, over the same folders, starts it again.
    watcher->watch(sources, home.path());
    // Unlike a refused start, a stream that had been running and stopped is started again over an
    // unchanged folder list.
    ASSERT_EQ(stream->starts.size(), 2u);
    EXPECT_EQ(stream->starts[1], QStringList{folder(".claude")});
    EXPECT_TRUE(watcher->isWatching());
    // One signal for the stop and one for the new start.
    EXPECT_EQ(watching.count(), 2);
}
