// The split advisor over the real activity loader and agent logs in a
// temporary home folder: today is loaded, kept, and read again only after
// the logs changed and the watcher said so.
#include "SplitAdvisor/SplitAdvisor.h"

#include "../Activity/LoaderFixture.h"
#include "Records/WorkspaceSummary.h"
#include "Workspace/Tracker.h"
#include "support/AdvisorFixture.h"

#include <gtest/gtest.h>

using namespace LoaderTest;
using Quorvel::SplitAdvisor;

// Both tests plug the real loader's days() into the advisor as its load function and use the
// loader's count of parsed bytes as evidence: an unchanged count after a refresh means the log was
// not read again, a higher one that it was. Each writes a log, starts the watcher, refreshes once
// to get a kept day, and then varies clock, log and watcher between further refreshes. Here the
// watcher stays alive, so a moved clock alone causes no new read, while an appended line followed
// by logChanged() does.
TEST(SplitAdvisorLoader, TodayIsReadAgainOnlyAfterTheLogsChanged)
{
    Logs logs;
    QuorvelTest::AdvisorFixture f;
    f.clock = at("2026-03-05T15:00:00.000Z");
    const QString home = f.home.path();
    const QString log = home + "/.claude/projects/-work-app/s1.jsonl";
    const QByteArray cwd = QFile::encodeName(home + "/work/app");
    QDir().mkpath(home + "/work/app");
    writeFile(log, lines({claudePrompt("s1", cwd, at("2026-03-05T14:00:00.000Z")),
                          claudeReply("s1", cwd, at("2026-03-05T14:05:00.000Z"))}));
    f.addWatcher();
    ASSERT_TRUE(f.watcher->isWatching());

    AgentActivityLoader& loader = *logs.loader;
    SplitAdvisor::Seams seams;
    // The loader is captured by reference, so logs has to outlive every load the advisor makes.
    seams.load = [&loader](std::vector<DayKey> days, UserTime time, QSet<AgentSource> sources,
                           IgnoredRepositories ignoring, QString home, std::optional<QString> fixtureRoot,
                           CancelToken cancel) {
        return loader.days(std::move(days), std::move(time), std::move(sources), std::move(ignoring), std::move(home),
                           std::move(fixtureRoot), std::move(cancel));
    };
    SplitAdvisor& advisor = f.make(std::move(seams));
    Tracker tracker(nullptr, nullptr, nullptr, {}, utc());
    const DayKey today{2026, 3, 5};

    QuorvelTest::waitFor(advisor.refresh({today}, &tracker));
    ASSERT_TRUE(advisor.isKept(today));
    // A copy, so that the day kept after the later read can be compared with this one.
    const ActivityDay first = advisor.keptDays().at(today);
    EXPECT_TRUE(first.hasActivity());
    const quint64 bytes = logs.parsedBytes();
    EXPECT_GT(bytes, 0u);

    // This is far more than the 121 that is enough in the next test, where the watcher has
    // stopped; with a live watcher the passing of time does not trigger a read.
    f.advance(600);
    QuorvelTest::waitFor(advisor.refresh({today}, &tracker));
    EXPECT_EQ(logs.parsedBytes(), bytes);

    // Appending leaves the first two lines in place, so the day gains a reply at 14:40 and must
    // differ from the first copy.
    writeFile(log, lines({claudeReply("s1", cwd, at("2026-03-05T14:40:00.000Z"))}), QIODevice::Append);
    f.logChanged();
    QuorvelTest::waitFor(advisor.refresh({today}, &tracker));
    EXPECT_GT(logs.parsedBytes(), bytes);
    // The kept day is tagged with the watcher's revision it was loaded at; equal revisions mean
    // that no change has been reported since.
    EXPECT_EQ(advisor.loadedRevision().at(today), f.watcher->revision());
    EXPECT_NE(advisor.keptDays().at(today), first);
}

// Covers the fallback to time: once the watcher has stopped, an unchanged revision says nothing
// about the log, so the advisor reads today again after a waiting period.
TEST(SplitAdvisorLoader, WhenTheWatchersStreamStopsTodayIsReadAgainOnTheTimer)
{
    Logs logs;
    QuorvelTest::AdvisorFixture f;
    f.clock = at("2026-03-05T15:00:00.000Z");
    const QString home = f.home.path();
    const QString log = home + "/.claude/projects/-work-app/s1.jsonl";
    const QByteArray cwd = QFile::encodeName(home + "/work/app");
    QDir().mkpath(home + "/work/app");
    writeFile(log, lines({claudePrompt("s1", cwd, at("2026-03-05T14:00:00.000Z")),
                          claudeReply("s1", cwd, at("2026-03-05T14:05:00.000Z"))}));
    f.addWatcher();
    ASSERT_TRUE(f.watcher->isWatching());

    AgentActivityLoader& loader = *logs.loader;
    SplitAdvisor::Seams seams;
    seams.load = [&loader](std::vector<DayKey> days, UserTime time, QSet<AgentSource> sources,
                           IgnoredRepositories ignoring, QString home, std::optional<QString> fixtureRoot,
                           CancelToken cancel) {
        return loader.days(std::move(days), std::move(time), std::move(sources), std::move(ignoring), std::move(home),
                           std::move(fixtureRoot), std::move(cancel));
    };
    SplitAdvisor& advisor = f.make(std::move(seams));
    Tracker tracker(nullptr, nullptr, nullptr, {}, utc());
    const DayKey today{2026, 3, 5};
    QuorvelTest::waitFor(advisor.refresh({today}, &tracker));
    const ActivityDay first = advisor.keptDays().at(today);
    const quint64 bytes = logs.parsedBytes();

    // The system took the stream away: nothing reports the next line, and
    // the quiet revision is no longer trusted.
    ASSERT_TRUE(f.stream->stopped);
    // Runs the handler set on the stream by hand; the check before it matters because calling an
    // empty function would throw.
    f.stream->stopped();
    EXPECT_FALSE(f.watcher->isWatching());
    // Remembered to show at the end that the second read came from the clock and not from a
    // reported change.
    const qint64 revision = f.watcher->revision();
    writeFile(log, lines({claudeReply("s1", cwd, at("2026-03-05T14:40:00.000Z"))}), QIODevice::Append);
    f.advance(60);
    QuorvelTest::waitFor(advisor.refresh({today}, &tracker));
    EXPECT_EQ(logs.parsedBytes(), bytes) << "read again before its time";
    // Makes 121 since the first load. No read at 60 and one at 121 places the waiting time between
    // the two.
    f.advance(61);
    QuorvelTest::waitFor(advisor.refresh({today}, &tracker));
    EXPECT_GT(logs.parsedBytes(), bytes);
    EXPECT_NE(advisor.keptDays().at(today), first);
    EXPECT_EQ(f.watcher->revision(), revision);

    // The next watch starts a stream again.
    f.watcher->watch({AgentSource::claude}, home);
    EXPECT_TRUE(f.watcher->isWatching());
}
