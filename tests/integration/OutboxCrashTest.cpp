// A process killed in the middle of a send loses nothing: the rows it made
// durable come back from the file and reach the server in order.
#include "OutboxHarness.h"

#include <QFile>
#include <QProcess>

#include <random>
#include <vector>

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
        runChildUntil(extra, [&](const QByteArray& output) { return output.contains("durable\n") && ready(); });
    }

    // Runs the child with `extra` arguments until it ends itself, dies at
    // its own kill point or `killWhen` holds (then it is killed); what it
    // printed.
    QByteArray runChildToItsEnd(const QStringList& extra, const std::function<bool()>& killWhen = {})
    {
        outbox.reset();
        store.reset();
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(QUORVEL_OUTBOX_CRASH_CHILD),
                    QStringList{server.url().toString(), QStringLiteral("ann@example.com"),
                                QStringLiteral("correct horse"), childFile(), workspace}
                        + extra);
        EXPECT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        bool killed = false;
        const bool ended = runUntil([&] {
            output += child.readAllStandardOutput();
            if (child.state() == QProcess::NotRunning) return true;
            if (killWhen && killWhen()) {
                child.kill();
                killed = child.waitForFinished(10000);
                return killed;
            }
            return false;
        }, 60000);
        output += child.readAllStandardOutput();
        if (!ended) {
            child.kill();
            child.waitForFinished(10000);
        }
        const QByteArray errors = child.readAllStandardError();
        EXPECT_TRUE(ended) << extra.join(u' ').toStdString() << ": " << output.constData() << errors.constData();
        if (killed) output += "killed\n";
        EXPECT_FALSE(errors.contains("ERROR: AddressSanitizer") || errors.contains("conflict:")) << errors.constData();
        return output;
    }

    // Starts the child with `extra` arguments, waits until `ready` holds for
    // what it printed so far, then kills it.
    void runChildUntil(const QStringList& extra, const std::function<bool(const QByteArray&)>& ready)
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
        bool met = false;
        runUntil([&] {
            output += child.readAllStandardOutput();
            met = ready(output);
            return met || child.state() == QProcess::NotRunning;
        }, 60000);
        ASSERT_TRUE(met) << output.constData() << child.readAllStandardError().constData();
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
        // One timer runs: the later create stopped the earlier one.
        EXPECT_EQ(e->value(QStringLiteral("stop")).toString(), n == 2 ? childMinute(30) : QString());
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

// Killed while the answer of the first of two renames is being stored: the
// answered row's delete and the second row's new version land together or
// not at all. After the restart the second rename goes out against the
// version the server holds, not as a conflict with the user's own first one.
TEST_F(OutboxCrash, KillWhileTheAnswerIsStoredLeavesNoFalseConflict)
{
    const QString v1 = seed(QStringLiteral("e-u"), QStringLiteral("Old"), 0, 30);
    const QByteArray path = entryPath(QStringLiteral("e-u"));
    server.faults().hold("PUT", path);
    bool released = false;
    runChildUntil({QStringLiteral("restamp"), v1}, [&](const QByteArray& output) {
        if (!released && output.contains("queued\n") && server.heldCount() == 1) {
            server.release("PUT", path); // answered: the child stores the answer
            released = true;
        }
        return output.contains("paused\n");
    });
    if (HasFatalFailure()) return;
    EXPECT_EQ(serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("First"));
    server.clearRequests();

    store = std::make_shared<LocalStore>(QUrl::fromLocalFile(childFile()));
    openOutbox();
    QuorvelTest::waitFor(outbox->flush());
    EXPECT_TRUE(conflicted.empty());
    EXPECT_TRUE(rejected.empty());
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_TRUE(tableRows().empty());
    EXPECT_EQ(serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("Second"));
}

// Killed while a merged change is being written: the merged row was not sent
// before the table held it, so the server never holds a change the table
// lacks, and after the restart the table's change goes out without a
// conflict ("Keep mine" can never put an older text over a newer one).
TEST_F(OutboxCrash, KillWhileAMergeIsWrittenSendsNothingTheTableLacks)
{
    const QString v1 = seed(QStringLiteral("e-u"), QStringLiteral("Old"), 0, 30);
    runChildUntil({QStringLiteral("merge"), v1}, [&](const QByteArray& output) {
        const auto entry = serverEntry(QStringLiteral("e-u"));
        return (output.contains("paused\n") && output.contains("idle\n"))
               || (entry && entry->value(QStringLiteral("description")).toString() == QLatin1String("Second"));
    });
    if (HasFatalFailure()) return;
    server.clearRequests();

    store = std::make_shared<LocalStore>(QUrl::fromLocalFile(childFile()));
    const auto rows = tableRows();
    ASSERT_EQ(rows.size(), 1u);
    const auto held = std::get<EntryChange::UpdateChange>(rows[0].change.value).request.details.description;
    EXPECT_NE(serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString(), QStringLiteral("Second"))
        << "sent before it was stored";
    openOutbox();
    QuorvelTest::waitFor(outbox->flush());
    EXPECT_TRUE(conflicted.empty());
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_TRUE(tableRows().empty());
    EXPECT_EQ(serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString(), held);
}

// Seeds of the randomized kill test: a fixed set, and more from
// QUORVEL_OUTBOX_KILL_SEEDS (a count of further seeds, or a list "7,19,…").
std::vector<quint32> killSeeds()
{
    std::vector<quint32> seeds{1, 2, 3, 4, 5, 6, 7, 8};
    const QString more = qEnvironmentVariable("QUORVEL_OUTBOX_KILL_SEEDS");
    if (more.contains(u',')) {
        for (const QString& part : more.split(u',', Qt::SkipEmptyParts)) seeds.push_back(part.trimmed().toUInt());
    } else if (const uint count = more.toUInt()) {
        for (uint i = 0; i < count; ++i) seeds.push_back(1000 + i);
    }
    return seeds;
}

// Per seed: two to five renames of one entry, made as the app makes them
// (merged, or queued behind the one on the wire), against a server that
// answers 503, drops connections and loses answers now and then; the app
// dies two to five times and starts again on the same file until its queue
// is empty. Each death is at one of: a write statement of its store (the
// child's own), a moment after its start, a change on the wire (the server
// holds the request), or a change applied whose answer the server holds. No
// run sees a conflict, the server ends with the change the table held last,
// once, and the table is empty.
TEST_F(OutboxCrash, RandomKillsEndWithTheLastStoredChangeAndNoConflict)
{
    const QByteArray path = entryPath(QStringLiteral("e-u"));
    using Fault = QuorvelStandin::StandinFaults::Fault;
    for (const quint32 number : killSeeds()) {
        SCOPED_TRACE(testing::Message() << "seed " << number);
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            server.timeEntries().remove(workspace, e.value(QStringLiteral("id")).toString());
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(childFile() + QLatin1String(suffix));
        std::mt19937 random(number);
        const QString v1 = seed(QStringLiteral("e-u"), QStringLiteral("Old"), 0, 30);
        auto faultsLeft = std::make_shared<int>(4);
        // The next change's fault when the run dies on the wire or with the
        // answer held.
        auto holdNext = std::make_shared<std::optional<Fault>>();
        server.faults().setChooser([&random, faultsLeft, holdNext, path](const RecordedRequest& request)
                                       -> std::optional<Fault> {
            if (request.path != path) return std::nullopt;
            if (*holdNext) return std::exchange(*holdNext, std::nullopt);
            if (*faultsLeft == 0) return std::nullopt;
            switch (random() % 8) {
            case 0: --*faultsLeft; return Fault::status(Answer::problem(503, R"({"title":"Unavailable"})"));
            case 1: --*faultsLeft; return Fault::drop();
            case 2: --*faultsLeft; return Fault::applyThenClose();
            default: return std::nullopt;
            }
        });

        // One run of the child that dies at a point of the seed's choice
        // (none when `kill` is false).
        auto runOnce = [&](QStringList arguments, int writeLimit, bool kill) {
            const quint32 kind = kill ? random() % 4 : 4;
            arguments << QString::number(kind == 0 ? 1 + int(random() % quint32(writeLimit)) : 0);
            std::function<bool()> killWhen;
            if (kind == 1) {
                const qint64 after = 50 + qint64(random() % 1500);
                auto started = std::make_shared<QDeadlineTimer>(after);
                killWhen = [started] { return started->hasExpired(); };
            } else if (kind == 2 || kind == 3) {
                *holdNext = kind == 2 ? Fault::hold() : Fault::holdAnswer();
                killWhen = [this] { return server.heldCount() == 1; };
            }
            QByteArray out = runChildToItsEnd(arguments, killWhen);
            // What was held died with its connection.
            server.release("PUT", path);
            holdNext->reset();
            return out;
        };

        int kills = 2 + int(random() % 4);
        QByteArray said = runOnce({QStringLiteral("random"), v1, QString::number(number)}, 14, true);
        if (!said.contains("empty\n")) --kills;

        // What the table holds once the app first died: the server must end
        // with its last change (or keep what it has when nothing is left).
        store = std::make_shared<LocalStore>(QUrl::fromLocalFile(childFile()));
        const auto rows = tableRows();
        store.reset();
        QString expected = serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString();
        if (!rows.empty())
            expected = std::get<EntryChange::UpdateChange>(rows.back().change.value).request.details.description;

        for (int run = 0; run < 12 && !said.contains("empty\n"); ++run) {
            const QByteArray out = runOnce({QStringLiteral("resume")}, 6, kills > 0);
            if (!out.contains("empty\n")) --kills;
            said += out;
        }
        server.faults().setChooser({});
        EXPECT_TRUE(said.contains("empty\n")) << said.constData();
        EXPECT_FALSE(said.contains("conflict\n")) << said.constData();
        store = std::make_shared<LocalStore>(QUrl::fromLocalFile(childFile()));
        EXPECT_TRUE(tableRows().empty());
        store.reset();
        EXPECT_EQ(server.timeEntries().entries(workspace).size(), 1);
        EXPECT_EQ(serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString(), expected);
        if (HasFailure()) return;
    }
}

} // namespace
