// The split advisor over the real activity loader and agent logs in a
// temporary home folder: today is loaded, kept, and read again only after
// the logs changed and the watcher said so.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "Records/WorkspaceSummary.h"
#include "Workspace/Tracker.h"
#include "integration/Activity/LoaderFixture.h"
#include "support/AdvisorFixture.h"

#include <gtest/gtest.h>

using namespace LoaderTest;
using Quorvel::SplitAdvisor;

namespace {

// One Claude session of today in the fixture's home folder, watched, and an
// advisor that reads it through the real loader.
struct WatchedTodayLog {
    Logs logs;
    QuorvelTest::AdvisorFixture f;
    QString home;
    QString log;
    QByteArray cwd;
    SplitAdvisor* advisor = nullptr;
    Tracker tracker{nullptr, nullptr, nullptr, {}, utc()};
    const DayKey today{2026, 3, 5};

    WatchedTodayLog()
    {
        f.clock = at("2026-03-05T15:00:00.000Z");
        home = f.home.path();
        log = home + "/.claude/projects/-work-app/s1.jsonl";
        cwd = QFile::encodeName(home + "/work/app");
        QDir().mkpath(home + "/work/app");
        writeFile(log, lines({claudePrompt("s1", cwd, at("2026-03-05T14:00:00.000Z")),
                              claudeReply("s1", cwd, at("2026-03-05T14:05:00.000Z"))}));
        f.addWatcher();
        AgentActivityLoader& loader = *logs.loader;
        SplitAdvisor::Seams seams;
        seams.load = [&loader](std::vector<DayKey> days, UserTime time, QSet<AgentSource> sources,
                               IgnoredRepositories ignoring, QString home, std::optional<QString> fixtureRoot,
                               CancelToken cancel) {
            return loader.days(std::move(days), std::move(time), std::move(sources), std::move(ignoring),
                               std::move(home), std::move(fixtureRoot), std::move(cancel));
        };
        advisor = &f.make(std::move(seams));
    }
    void refresh() { QuorvelTest::waitFor(advisor->refresh({today}, &tracker)); }
    void appendReply(const char* time)
    {
        writeFile(log, lines({claudeReply("s1", cwd, at(time))}), QIODevice::Append);
    }
};

} // namespace

TEST(SplitAdvisorLoader, TodayIsReadAgainOnlyAfterTheLogsChanged)
{
    WatchedTodayLog w;
    ASSERT_TRUE(w.f.watcher->isWatching());

    w.refresh();
    ASSERT_TRUE(w.advisor->isKept(w.today));
    const ActivityDay first = w.advisor->keptDays().at(w.today);
    EXPECT_TRUE(first.hasActivity());
    const quint64 bytes = w.logs.parsedBytes();
    EXPECT_GT(bytes, 0u);

    w.f.advance(600);
    w.refresh();
    EXPECT_EQ(w.logs.parsedBytes(), bytes);

    w.appendReply("2026-03-05T14:40:00.000Z");
    w.f.logChanged();
    w.refresh();
    EXPECT_GT(w.logs.parsedBytes(), bytes);
    EXPECT_EQ(w.advisor->loadedRevision().at(w.today), w.f.watcher->revision());
    EXPECT_NE(w.advisor->keptDays().at(w.today), first);
}

TEST(SplitAdvisorLoader, WhenTheWatchersStreamStopsTodayIsReadAgainOnTheTimer)
{
    WatchedTodayLog w;
    ASSERT_TRUE(w.f.watcher->isWatching());
    w.refresh();
    const ActivityDay first = w.advisor->keptDays().at(w.today);
    const quint64 bytes = w.logs.parsedBytes();

    // The system took the stream away: nothing reports the next line, and
    // the quiet revision is no longer trusted.
    ASSERT_TRUE(w.f.stream->stopped);
    w.f.stream->stopped();
    EXPECT_FALSE(w.f.watcher->isWatching());
    const qint64 revision = w.f.watcher->revision();
    w.appendReply("2026-03-05T14:40:00.000Z");
    w.f.advance(60);
    w.refresh();
    EXPECT_EQ(w.logs.parsedBytes(), bytes) << "read again before its time";
    w.f.advance(61);
    w.refresh();
    EXPECT_GT(w.logs.parsedBytes(), bytes);
    EXPECT_NE(w.advisor->keptDays().at(w.today), first);
    EXPECT_EQ(w.f.watcher->revision(), revision);

    // The next watch starts a stream again.
    w.f.watcher->watch({AgentSource::claude}, w.home);
    EXPECT_TRUE(w.f.watcher->isWatching());
}
