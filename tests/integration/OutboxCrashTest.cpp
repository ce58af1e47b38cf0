// A process killed in the middle of a send loses nothing: the rows it made
// durable come back from the file and reach the server in order.
#include "OutboxHarness.h"

#include <QProcess>

namespace {

using namespace OutboxTesting;

class OutboxCrash : public OutboxHarness {};

TEST_F(OutboxCrash, RowsSurviveAKillMidSendAndGoOutInOrder)
{
    outbox.reset();
    store.reset(); // the child owns the file until it dies
    const QString childFile = dir.filePath(QStringLiteral("child.sqlite"));
    server.faults().hold("POST", entriesPath);

    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(QUORVEL_OUTBOX_CRASH_CHILD),
                {server.url().toString(), QStringLiteral("ann@example.com"), QStringLiteral("correct horse"),
                 childFile, workspace});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    // The stand-in answers on this thread, so wait by running the event loop.
    const bool durable = runUntil([&] {
        output += child.readAllStandardOutput();
        return (output.contains("durable\n") && server.heldCount() == 1) || child.state() == QProcess::NotRunning;
    }, 60000);
    ASSERT_TRUE(durable && output.contains("durable\n"))
        << output.constData() << child.readAllStandardError().constData();
    EXPECT_EQ(server.heldCount(), 1); // the first create is on the wire
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The held request died with its connection and is never applied.
    server.release("POST", entriesPath);
    server.clearRequests();

    store = std::make_shared<LocalStore>(QUrl::fromLocalFile(childFile));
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

} // namespace
