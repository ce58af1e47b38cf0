#include "InotifyFolderEventStream.h"
#include "Services/ActivityWatcher/ActivityWatcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <cstring>

using Quorvel::ActivityWatcher;
using QuorvelKit::AgentSource;
using QuorvelPlatform::InotifyFolderEventStream;

namespace {

struct Batches {
    std::vector<std::pair<QStringList, bool>> all;
    bool sawPath(const QString& path) const
    {
        for (const auto& [paths, rescan] : all)
            if (paths.contains(path)) return true;
        return false;
    }
    bool sawRescan() const
    {
        for (const auto& [paths, rescan] : all)
            if (rescan) return true;
        return false;
    }
};

void appendLog(const QString& path, const QByteArray& bytes = "{}\n")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write(bytes);
}

} // namespace

TEST(InotifyFolderEventStream, AFileInANewDatedFolderIsReported)
{
    QTemporaryDir home;
    const QString codex = home.filePath(".codex");
    ASSERT_TRUE(QDir().mkpath(codex + "/sessions"));
    InotifyFolderEventStream stream;
    Batches batches;
    ASSERT_TRUE(stream.start({codex}, std::chrono::milliseconds(50),
                             [&](const QStringList& paths, bool rescan) { batches.all.emplace_back(paths, rescan); },
                             &ActivityWatcher::mayHoldLogs));

    const QString dated = codex + "/sessions/2026/05/01";
    ASSERT_TRUE(QDir().mkpath(dated));
    const QString log = dated + "/rollout-1.jsonl";
    appendLog(log);
    QTRY_VERIFY_WITH_TIMEOUT(batches.sawPath(log), 10000);
    bool counted = false;
    for (const auto& [paths, rescan] : batches.all) counted = counted || ActivityWatcher::counts(paths, rescan);
    EXPECT_TRUE(counted);

    // A folder no log can be in is not reported below.
    ASSERT_TRUE(QDir().mkpath(codex + "/cache/x"));
    appendLog(codex + "/cache/x/a.jsonl");
    appendLog(dated + "/rollout-2.jsonl");
    QTRY_VERIFY_WITH_TIMEOUT(batches.sawPath(dated + "/rollout-2.jsonl"), 10000);
    EXPECT_FALSE(batches.sawPath(codex + "/cache/x/a.jsonl"));
}

TEST(InotifyFolderEventStream, AnOverflowAsksForARescan)
{
    QTemporaryDir home;
    InotifyFolderEventStream stream;
    Batches batches;
    ASSERT_TRUE(stream.start({home.path()}, std::chrono::milliseconds(50),
                             [&](const QStringList& paths, bool rescan) { batches.all.emplace_back(paths, rescan); }));
    inotify_event overflow{};
    overflow.wd = -1;
    overflow.mask = IN_Q_OVERFLOW;
    char bytes[sizeof overflow];
    std::memcpy(bytes, &overflow, sizeof overflow);
    stream.decode(bytes, sizeof bytes);
    QTRY_VERIFY_WITH_TIMEOUT(batches.sawRescan(), 10000);
    EXPECT_TRUE(stream.isRunning());
}

TEST(InotifyFolderEventStream, TheWatcherRestartsWhenItsBaseFolderComesBack)
{
    QTemporaryDir home;
    const QString claude = home.filePath(".claude");
    ASSERT_TRUE(QDir().mkpath(claude + "/projects/p"));
    ActivityWatcher::Seams seams;
    seams.throttle = 0;
    seams.latency = std::chrono::milliseconds(20);
    ActivityWatcher watcher(std::move(seams));
    const QSet<AgentSource> sources{AgentSource::claude};

    watcher.watch(sources, home.path());
    ASSERT_TRUE(watcher.isWatching());
    appendLog(claude + "/projects/p/s.jsonl");
    QTRY_VERIFY_WITH_TIMEOUT(watcher.revision() >= 1, 10000);

    ASSERT_TRUE(QDir(claude).removeRecursively());
    watcher.watch(sources, home.path());
    EXPECT_FALSE(watcher.isWatching());

    ASSERT_TRUE(QDir().mkpath(claude + "/projects/q"));
    watcher.watch(sources, home.path());
    ASSERT_TRUE(watcher.isWatching());
    const qint64 before = watcher.revision();
    appendLog(claude + "/projects/q/t.jsonl");
    QTRY_VERIFY_WITH_TIMEOUT(watcher.revision() > before, 10000);
}

// Out of inotify watches: a user namespace of its own lets the test lower the
// limit for its child alone (the machine's own limit is left as it is).
TEST(InotifyFolderEventStream, OutOfWatchesTheWatcherStopsWatchingAndTriesAgainAtTheNextWatch)
{
    const QString limit = QStringLiteral("echo 3 > /proc/sys/user/max_inotify_watches");
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-Ur"), QStringLiteral("sh"), QStringLiteral("-c"), limit});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no user namespace with its own inotify limit here";

    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath(".claude/projects/a"))); // three watches
    QProcess child;
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-Ur"), QStringLiteral("sh"), QStringLiteral("-c"), limit + QStringLiteral(" && exec \"$0\" \"$1\""),
                 QStringLiteral(QUORVEL_WATCHER_OUT_OF_WATCHES), home.path()});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();
    std::vector<std::pair<QString, qint64>> said;
    for (const QString& line : QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ');
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        said.emplace_back(parts[0], parts[1].toLongLong());
    }
    ASSERT_EQ(said.size(), 5u) << out.toStdString();
    EXPECT_EQ(said[0], std::pair(QStringLiteral("watching"), qint64(1)));
    EXPECT_EQ(said[1].first, QStringLiteral("seen"));
    EXPECT_GE(said[1].second, 1) << "a log line while watching";
    EXPECT_EQ(said[2], std::pair(QStringLiteral("watching"), qint64(0))) << "the stream stopped by itself";
    EXPECT_EQ(said[3].first, QStringLiteral("rescan"));
    EXPECT_GE(said[3].second, 1) << "its last batch asks readers to look again";
    EXPECT_EQ(said[4], std::pair(QStringLiteral("restarted"), qint64(0))) << "still out of watches";
}
