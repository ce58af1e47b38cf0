#include "AgentLogs/AgentActivityLoader.h"

#include "integration/Activity/LoaderFixture.h"

#include <gtest/gtest.h>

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
