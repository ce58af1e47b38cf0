#include "AgentLogs/AgentActivityLoader.h"

#include "integration/Activity/LoaderFixture.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <map>
#include <optional>
#include <sched.h>

// How the loader writes its ledger: the manifest once per scan, and files a
// crash cut short read as absent.

using namespace LoaderTest;

namespace {

const Instant ledgerStart = at("2025-03-01T10:00:00.000Z");

} // namespace

TEST(ActivityLedgerWrites, AScanOfThousandsOfLogsWritesTheManifestOnce)
{
    Logs logs;
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i) {
        const QByteArray id = "s" + QByteArray::number(i);
        writeFile(logs.claude(QStringLiteral("p%1/%2.jsonl").arg(i % 40).arg(i)),
                  lines({claudePrompt(id, "/w", plus(ledgerStart, i))}));
    }
    const auto first = logs.parse(Instant{});
    EXPECT_EQ(first.sessions.size(), size_t(count));
    EXPECT_EQ(logs.onActor([](AgentActivityLoader::State& l) { return l.ledger->manifestWrites(); }), 1);

    // Every record is listed in it.
    logs.loader.reset();
    ActivityLedger reopened(logs.ledgerPath());
    EXPECT_EQ(reopened.loadManifest().size(), size_t(count));
}

TEST(ActivityLedgerWrites, ALedgerFileACrashCutShortReadsAsAbsentAndOnlyItsLogsAreReadAgain)
{
    const DayKey day{2025, 3, 1};
    struct Case {
        const char* name;
        bool manifest;     // the manifest, else the record of the first log
        qint64 keptBytes;  // of the file; -1: half of it
        quint64 reopened;  // logs read again
    };
    const Case cases[] = {
        {"a record cut short", false, -1, 1},
        {"an empty record", false, 0, 1},
        {"a manifest cut short", true, -1, 3},
        {"an empty manifest", true, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logs logs;
        const QStringList paths{logs.claude("p/a.jsonl"), logs.claude("p/b.jsonl"), logs.claude("q/c.jsonl")};
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QByteArray id = "s" + QByteArray::number(i);
            writeFile(paths[i], lines({claudePrompt(id, "/w", plus(ledgerStart, 60.0 * i)),
                                       claudeReply(id, "/w", plus(ledgerStart, 60.0 * i + 5))}));
        }
        const std::vector<ActivityDay> fresh = logs.days({day});
        ASSERT_EQ(logs.opened(), 3u);
        logs.loader.reset();

        const QString damaged = logs.ledgerPath() + '/'
                                + (c.manifest ? QStringLiteral("manifest.plist")
                                              : ActivityLedger::recordFileName(paths.front()));
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 2);
        ASSERT_TRUE(file.resize(c.keptBytes < 0 ? file.size() / 2 : c.keptBytes));
        file.close();

        logs.loader = std::make_unique<AgentActivityLoader>(logs.ledgerPath());
        EXPECT_EQ(logs.days({day}), fresh);
        EXPECT_EQ(logs.opened(), c.reopened);

        // Stored again whole: the next start reads nothing.
        logs.loader = std::make_unique<AgentActivityLoader>(logs.ledgerPath());
        EXPECT_EQ(logs.days({day}), fresh);
        EXPECT_EQ(logs.opened(), 0u);
    }
}

namespace {

// The record files in a ledger's folder, the manifest left out.
int recordFiles(const QString& folder)
{
    int n = 0;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.plist")}, QDir::Files))
        n += name != QLatin1String("manifest.plist");
    return n;
}

} // namespace

// A first start killed while its ledger is being written leaves one that
// answers as the logs do: the next start reads again only what the ledger
// lacks, and the start after that reads nothing.
TEST(ActivityLedgerWrites, AStartKilledWhileWritingItsLedgerLeavesOneThatAnswersAsTheLogsDo)
{
    Logs logs;
    constexpr int count = 2000;
    for (int i = 0; i < count; ++i) {
        const QByteArray id = "s" + QByteArray::number(i / 2);
        const Instant t = plus(ledgerStart, 13.0 * i);
        writeFile(logs.claude(QStringLiteral("p%1/%2.jsonl").arg(i % 30).arg(i)),
                  lines({claudePrompt(id, "/w/p" + QByteArray::number(i % 5), t, "fix \\\"it\\\""),
                         claudeReply(id, "/w", plus(t, 9))}));
    }
    const std::vector<DayKey> days{DayKey{2025, 3, 1}, DayKey{2025, 3, 2}};
    logs.loader = std::make_unique<AgentActivityLoader>(std::nullopt);
    const std::vector<ActivityDay> fresh = logs.days(days);
    ASSERT_EQ(fresh.size(), 2u);
    ASSERT_TRUE(fresh[0].hasActivity());

    struct Case {
        const char* name;
        int records;  // in the folder when the child is killed
        bool killed;  // surely before the child's end
    };
    const Case cases[] = {
        {"at the first record", 1, true},
        {"halfway through the records", count / 2, false},
        {"with every record written, about when the manifest is", count, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ledger = logs.ledgerDir.path() + "/killed-" + QString::number(c.records);
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(QUORVEL_LEDGER_KILL_CHILD),
                    {logs.root.path(), logs.home(), ledger, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-02")});
        ASSERT_TRUE(child.waitForStarted(10000));
        const QDeadlineTimer deadline(120000);
        bool reached = false;
        while (!deadline.hasExpired() && child.state() != QProcess::NotRunning) {
            reached = recordFiles(ledger) >= c.records;
            if (reached) break;
            child.waitForFinished(2); // or the next look at the folder
        }
        ASSERT_TRUE(reached || child.state() == QProcess::NotRunning) << "the child never wrote its ledger";
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        if (c.killed) {
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().constData();
        }

        logs.loader = std::make_unique<AgentActivityLoader>(ledger);
        EXPECT_TRUE(logs.days(days) == fresh);
        EXPECT_LE(logs.opened(), quint64(count));
        logs.loader = std::make_unique<AgentActivityLoader>(ledger);
        EXPECT_TRUE(logs.days(days) == fresh);
        EXPECT_EQ(logs.opened(), 0u);
        logs.loader.reset();
    }
}

namespace {

// Every file of a folder by name, with its bytes.
std::map<QString, QByteArray> folderContents(const QString& folder)
{
    std::map<QString, QByteArray> contents;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
        QFile f(info.filePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        contents.emplace(info.fileName(), f.readAll());
    }
    return contents;
}

// The calling thread on its first allowed core while it lives: a thread it
// starts (a loader's actor) reads logs on that one core alone.
class OneCore {
public:
    OneCore()
    {
        CPU_ZERO(&m_previous);
        EXPECT_EQ(::sched_getaffinity(0, sizeof m_previous, &m_previous), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &m_previous)) {
                CPU_SET(c, &one);
                break;
            }
        }
        EXPECT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    }
    ~OneCore() { ::sched_setaffinity(0, sizeof m_previous, &m_previous); }

private:
    cpu_set_t m_previous;
};

} // namespace

// Logs read on several threads give the answer, the upload list and the
// ledger (every record and the manifest, byte for byte) of one reader:
// sessions spread over several logs keep the first log's working folder.
TEST(ActivityLedgerWrites, LogsReadInParallelAnswerAndStoreAsOneReaderDoes)
{
    Logs logs;
    const DayKey day{2025, 3, 1};
    for (int i = 0; i < 300; ++i) {
        const Instant t = plus(ledgerStart, 37.0 * i);
        const QByteArray cwd = "/w/p" + QByteArray::number(i % 7);
        if (i % 3 == 2) {
            const QString name = QStringLiteral("2025/03/01/rollout-2025-03-01T10-00-00-c%1.jsonl").arg(i);
            const QByteArray id = "c" + QByteArray::number(i);
            const QByteArray parent = i % 9 == 8 ? "c" + QByteArray::number(i - 3) : QByteArray();
            writeFile(logs.codex(name), lines({codexMeta(id, cwd, t, parent), codexPrompt(plus(t, 1), "go \\\"now\\\""),
                                               codexItem(plus(t, 30)), codexTouch(plus(t, 60))}));
            continue;
        }
        // Every session is in two logs, the second with another working folder.
        const QByteArray id = "s" + QByteArray::number(i / 2);
        writeFile(logs.claude(QStringLiteral("p%1/%2.jsonl").arg(i % 11).arg(i)),
                  lines({claudePrompt(id, cwd, t, "fix \\u00e9 it", i % 4 ? "main" : "topic"),
                         claudeReply(id, cwd, plus(t, 20)), claudeReply(id, cwd, plus(t, 45))}));
    }

    struct Read {
        std::vector<ActivityDay> days;
        AgentActivityLoader::UploadList upload;
        std::map<QString, QByteArray> ledger;
    };
    const auto read = [&](const QString& ledger, bool oneCore) {
        {
            std::optional<OneCore> pinned;
            if (oneCore) pinned.emplace();
            logs.loader = std::make_unique<AgentActivityLoader>(ledger);
        }
        Read r;
        r.days = logs.days({day, DayKey{2025, 3, 2}});
        r.upload = logs.upload(ledgerStart);
        logs.loader.reset();
        r.ledger = folderContents(ledger);
        return r;
    };
    const Read one = read(logs.ledgerDir.path() + "/one", true);
    const Read many = read(logs.ledgerDir.path() + "/many", false);
    ASSERT_EQ(one.days.size(), 2u);
    EXPECT_TRUE(one.days[0].hasActivity());
    EXPECT_FALSE(one.upload.empty());
    EXPECT_EQ(one.ledger.size(), 301u); // 300 records and the manifest
    EXPECT_TRUE(one.days == many.days);
    EXPECT_TRUE(one.upload == many.upload);
    EXPECT_TRUE(one.ledger == many.ledger);
}
