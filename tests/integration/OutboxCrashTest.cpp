// A process killed in the middle of a send loses nothing: the rows it made
// durable come back from the file and reach the server in order.
#include "OutboxHarness.h"

#include <QFile>
#include <QProcess>

namespace {

using namespace OutboxTesting;

class OutboxCrash : public OutboxHarness {
protected:
    // The child's times count from 2030-01-01T00:00:00Z.
    static QString childMinute(int m) { return isoText(Instant::fromMillis(1'893'456'000'000 + qint64(m) * 60'000)); }

    // The child's file; the child owns it until it dies.
    QString childFile() const { return dir.filePath(QStringLiteral("child.sqlite")); }

    // Starts the child with `extra` arguments, waits until its three rows are
    // durable and `ready` holds, then kills it.
    void runChildAndKill(const QStringList& extra, const std::function<bool()>& ready)
    {
        outbox.reset();
        store.reset();
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(QUORVEL_OUTBOX_CRASH_CHILD),
                    QStringList{server.url().toString(), QStringLiteral("ann@example.com"),
                                QStringLiteral("correct horse"), childFile(), workspace}
                        + extra);
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        // The stand-in answers on this thread, so wait by running the event loop.
        const bool durable = runUntil([&] {
            output += child.readAllStandardOutput();
            return (output.contains("durable\n") && ready()) || child.state() == QProcess::NotRunning;
        }, 60000);
        ASSERT_TRUE(durable && output.contains("durable\n"))
            << output.constData() << child.readAllStandardError().constData();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }
};

TEST_F(OutboxCrash, RowsSurviveAKillMidSendAndGoOutInOrder)
{
    server.faults().hold("POST", entriesPath);
    runChildAndKill({}, [&] { return server.heldCount() == 1; });
    if (HasFatalFailure()) return;
    EXPECT_EQ(server.heldCount(), 1); // the first create is on the wire

    // The held request died with its connection and is never applied.
    server.release("POST", entriesPath);
    server.clearRequests();

    store = std::make_shared<LocalStore>(QUrl::fromLocalFile(childFile()));
    const auto rows = tableRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_LT(rows[0].seq, rows[1].seq);
    EXPECT_LT(rows[1].seq, rows[2].seq);
    EXPECT_EQ(rows[0].change.entryId(), QStringLiteral("e-1"));
    EXPECT_EQ(rows[1].change.entryId(), QStringLiteral("e-2"));
    EXPECT_EQ(rows[2].change.entryId(), QStringLiteral("e-3"));

    openOutbox();
    QuorvelTest::waitFor(outbox->flush());
    EXPECT_TRUE(outbox->pending().empty());
    const auto posts = requestsTo("POST", entriesPath);
    ASSERT_EQ(posts.size(), 3);
    EXPECT_EQ(bodyId(posts[0]), QStringLiteral("e-1"));
    EXPECT_EQ(bodyId(posts[1]), QStringLiteral("e-2"));
    EXPECT_EQ(bodyId(posts[2]), QStringLiteral("e-3"));
    EXPECT_EQ(server.timeEntries().entries(workspace).size(), 3);
    EXPECT_TRUE(tableRows().empty());
}

// Killed after the server applied the first create but before its row left
// the table: after the restart the row goes out again under the same id, and
// the server holds each entry once.
TEST_F(OutboxCrash, ChangeAppliedButStillQueuedIsNotDoubled)
{
    server.faults().applyThenClose("POST", entriesPath, 1);
    runChildAndKill({}, [&] { return serverEntry(QStringLiteral("e-1")).has_value(); });
    if (HasFatalFailure()) return;
    server.clearRequests();

    store = std::make_shared<LocalStore>(QUrl::fromLocalFile(childFile()));
    openOutbox();
    ASSERT_EQ(outbox->pending().size(), 3u);
    // A change made after the restart goes behind the row the server may hold.
    const auto renamed = submit(update(QStringLiteral("e-1"), std::nullopt, QStringLiteral("Renamed"), 0, 30));
    ASSERT_TRUE(runUntil([&] { return renamed->done && outbox->pending().empty(); }));
    EXPECT_FALSE(renamed->error);
    EXPECT_TRUE(conflicted.empty());
    EXPECT_TRUE(rejected.empty());
    EXPECT_EQ(server.timeEntries().entries(workspace).size(), 3);
    const auto first = serverEntry(QStringLiteral("e-1"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value(QStringLiteral("description")).toString(), QStringLiteral("Renamed"));
    EXPECT_EQ(first->value(QStringLiteral("start")).toString(), isoText(minute(0)));
    EXPECT_EQ(first->value(QStringLiteral("stop")).toString(), isoText(minute(30)));
    for (const int n : {2, 3}) {
        const QString id = QStringLiteral("e-%1").arg(n);
        const auto e = serverEntry(id);
        ASSERT_TRUE(e) << n;
        EXPECT_EQ(e->value(QStringLiteral("description")).toString(), id);
        EXPECT_EQ(e->value(QStringLiteral("start")).toString(), childMinute(n * 10));
        EXPECT_EQ(e->value(QStringLiteral("stop")).toString(), QString());
    }
    EXPECT_TRUE(tableRows().empty());
}

// Update, stop and delete rows survive a kill with their base versions: after
// the restart each goes out against the version it was made for, and a first
// row the server had already applied ends as sent.
TEST_F(OutboxCrash, QueuedUpdateStopAndDeleteKeepTheirVersions)
{
    struct Point {
        const char* name;
        bool appliedFirst; // the update reached the server before the kill
    };
    for (const Point point : {Point{"update on the wire", false}, Point{"update applied, answer lost", true}}) {
        SCOPED_TRACE(point.name);
        if (!server.timeEntries().entries(workspace).isEmpty()) {
            for (const QJsonObject& e : server.timeEntries().entries(workspace))
                server.timeEntries().remove(workspace, e.value(QStringLiteral("id")).toString());
        }
        QFile::remove(childFile());
        const QString vU = seed(QStringLiteral("e-u"), QStringLiteral("Old"), 0, 20);
        const QString vS = seed(QStringLiteral("e-s"), QStringLiteral("Running"), 0, std::nullopt);
        const QString vD = seed(QStringLiteral("e-d"), QStringLiteral("Doomed"), 0, 10);
        const QByteArray updatePath = entryPath(QStringLiteral("e-u"));
        if (point.appliedFirst)
            server.faults().applyThenClose("PUT", updatePath, 1);
        else
            server.faults().hold("PUT", updatePath);
        runChildAndKill({QStringLiteral("changes"), vU, vS, vD}, [&] {
            return point.appliedFirst
                       ? serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString()
                             == QLatin1String("Renamed")
                       : server.heldCount() == 1;
        });
        if (HasFatalFailure()) return;
        if (!point.appliedFirst) server.release("PUT", updatePath); // died with its connection
        server.clearRequests();
        conflicted.clear();
        rejected.clear();

        store = std::make_shared<LocalStore>(QUrl::fromLocalFile(childFile()));
        openOutbox();
        ASSERT_EQ(outbox->pending().size(), 3u);
        QuorvelTest::waitFor(outbox->flush());
        EXPECT_TRUE(outbox->pending().empty());
        EXPECT_TRUE(conflicted.empty());
        EXPECT_TRUE(rejected.empty());

        const auto puts = requestsTo("PUT", updatePath);
        ASSERT_EQ(puts.size(), 1);
        EXPECT_EQ(puts[0].header("If-Match"), vU.toUtf8());
        const auto stops = requestsTo("POST", entryPath(QStringLiteral("e-s")) + "/stop");
        ASSERT_EQ(stops.size(), 1);
        EXPECT_EQ(stops[0].header("If-Match"), vS.toUtf8());
        const auto deletes = requestsTo("DELETE", entryPath(QStringLiteral("e-d")));
        ASSERT_EQ(deletes.size(), 1);
        EXPECT_EQ(deletes[0].header("If-Match"), vD.toUtf8());

        const auto updated = serverEntry(QStringLiteral("e-u"));
        ASSERT_TRUE(updated);
        EXPECT_EQ(updated->value(QStringLiteral("description")).toString(), QStringLiteral("Renamed"));
        EXPECT_EQ(updated->value(QStringLiteral("start")).toString(), childMinute(0));
        EXPECT_EQ(updated->value(QStringLiteral("stop")).toString(), childMinute(30));
        const auto stopped = serverEntry(QStringLiteral("e-s"));
        ASSERT_TRUE(stopped);
        EXPECT_EQ(stopped->value(QStringLiteral("description")).toString(), QStringLiteral("Running"));
        EXPECT_EQ(stopped->value(QStringLiteral("start")).toString(), isoText(minute(0)));
        EXPECT_EQ(stopped->value(QStringLiteral("stop")).toString(), childMinute(45));
        EXPECT_FALSE(serverEntry(QStringLiteral("e-d")));
        EXPECT_EQ(server.timeEntries().entries(workspace).size(), 2);
        EXPECT_TRUE(tableRows().empty());
        outbox.reset();
        store.reset();
    }
}

} // namespace
