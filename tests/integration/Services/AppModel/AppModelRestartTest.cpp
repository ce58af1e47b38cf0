// What the app told the user before a quit or a kill holds at the next start:
// an entry it said is deleted stays deleted, and a change made on the week it
// shows first is no conflict with the user's own last change.

#include "integration/Services/AppModel/AppModelHarness.h"

#include "Entries/EntryRequest.h"

#include <QProcess>

namespace {

using namespace AppModelTesting;

class AppModelRestartTest : public AppModelHarness {
protected:
    int pending() const { return model->account()->outbox().pendingCount(); }
    std::vector<QuorvelKit::Outbox::Pending> conflicts() const { return model->account()->outbox().conflicts(); }

    // Renames the entry as the app shows it, from the main window's tracker.
    void rename(const QString& id, const QString& description)
    {
        const std::optional<QuorvelAPI::TimeEntryResponse> shown = model->tracker()->entry(id);
        ASSERT_TRUE(shown);
        QuorvelKit::EntryRequest request = QuorvelKit::EntryRequest::fromEntry(*shown);
        request.details.description = description;
        QuorvelTest::waitFor(model->tracker()->update(*shown, std::move(request)));
    }

    // A plain quit: the model goes, and with it, once the work it left
    // behind has ended, the account's store and its connection to the file.
    void quit()
    {
        const std::weak_ptr<QuorvelKit::LocalStore> store = model->account()->store();
        model.reset();
        ASSERT_TRUE(runUntil([&] { return store.expired(); }));
    }

    QString serverDescription(const QString& id)
    {
        const auto entry = server.timeEntries().entry(workspace, id);
        return entry ? entry->value(QStringLiteral("description")).toString() : QString();
    }

    // Runs the outbox's crash child on `file` with `extra` arguments until it
    // ends itself, or, with `killAfter`, until it printed that line (it is
    // killed then); what it printed.
    QByteArray runChild(const QString& file, const QStringList& extra, const QByteArray& killAfter)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(QUORVEL_OUTBOX_CRASH_CHILD),
                    QStringList{serverURL().toString(), email, password, file, workspace} + extra);
        EXPECT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        // The stand-in answers on this thread: wait by running the event loop.
        const bool ended = runUntil([&] {
            output += child.readAllStandardOutput();
            return child.state() == QProcess::NotRunning || (!killAfter.isEmpty() && output.contains(killAfter));
        }, 60000);
        const QByteArray errors = child.readAllStandardError();
        EXPECT_TRUE(ended) << output.constData() << errors.constData();
        if (killAfter.isEmpty()) {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors.constData();
            EXPECT_EQ(child.exitCode(), 0) << output.constData() << errors.constData();
        } else {
            EXPECT_TRUE(output.contains(killAfter)) << output.constData() << errors.constData();
            child.kill();
            EXPECT_TRUE(child.waitForFinished(10000));
        }
        return output;
    }

    // The first run: "First name" for the seeded entry, sent and answered,
    // while no refresh can write the week (its fetch is held); then a plain
    // quit. The fetch stays held for the next start.
    void renameAndQuit()
    {
        seed(QStringLiteral("e1"), QStringLiteral("Planning"), 0, 30);
        storeSignIn();
        model = makeModel();
        startOnline();
        if (HasFatalFailure()) return;
        server.faults().hold("GET", entriesPath);
        rename(QStringLiteral("e1"), QStringLiteral("First name"));
        ASSERT_TRUE(runUntil([&] { return pending() == 0; }));
        ASSERT_EQ(serverDescription(QStringLiteral("e1")), QStringLiteral("First name"));
        quit();
        if (HasFatalFailure()) return;
        server.release("GET", entriesPath); // died with its connection; the rule ends
    }

    // The next start, its week's fetch held: the stored week shows first.
    void startOnTheStoredWeek()
    {
        server.faults().hold("GET", entriesPath);
        server.clearRequests();
        model = makeModel();
        startOnline();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(runUntil([&] { return server.heldCount() > 0; }));
        ASSERT_TRUE(model->tracker()->entry(QStringLiteral("e1")));
        EXPECT_EQ(model->tracker()->entry(QStringLiteral("e1"))->description, QStringLiteral("First name"));
    }
};

// A delete of an entry whose create waited behind another change on the
// wire, made in the outbox's crash child against the app's own store file,
// which the store fails once or not. Whether the child is killed or quits
// once the delete returned, the app started on that file shows no such
// entry and the server never gets it; the entry created before it arrives.
TEST_F(AppModelRestartTest, AnEntryDeletedBeforeItsCreateWentOutStaysDeletedAfterAKillOrAQuit)
{
    struct Case {
        const char* name;
        const char* failOnce; // the store statement that fails once, from just before the delete
        bool kill;
    };
    const Case cases[] = {
        {"killed", "-", true},
        {"quit", "-", false},
        {"killed after a failed delete of the row", "DELETE FROM outbox", true},
        {"quit after a failed delete of the row", "DELETE FROM outbox", false},
        {"killed after a failed transaction", "BEGIN", true},
    };
    // The child's entries start on 2030-01-01: the app's week holds them.
    now = Instant::fromMillis(1'893'456'000'000 + 3'600'000);
    storeSignIn();
    const QString file = storePath(userId());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            server.timeEntries().remove(workspace, e.value(QStringLiteral("id")).toString());
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));

        // "e-1" stays on the wire while "e-2" is created and deleted.
        server.faults().hold("POST", entriesPath);
        const QByteArray said = runChild(file, {QStringLiteral("cancel"), QString::fromLatin1(c.failOnce),
                                                c.kill ? QStringLiteral("kill") : QStringLiteral("quit")},
                                         c.kill ? QByteArray("deleted\n") : QByteArray());
        if (HasFatalFailure()) return;
        EXPECT_TRUE(said.contains("deleted\n")) << said.constData();
        // A failed delete was told as failed; the one made again was done.
        EXPECT_EQ(said.contains("failed\n"), std::string_view(c.failOnce) != "-") << said.constData();
        server.release("POST", entriesPath); // died with its connection
        server.clearRequests();

        model = makeModel();
        startOnline();
        if (HasFatalFailure()) return;
        Tracker* tracker = model->tracker();
        ASSERT_TRUE(runUntil([&] { return pending() == 0 && tracker->entry(QStringLiteral("e-1")); }));
        EXPECT_FALSE(tracker->entry(QStringLiteral("e-2")));
        QStringList posted;
        for (const auto& request : server.requests())
            if (request.method == "POST" && request.path == entriesPath) posted.append(bodyId(request));
        // (A retried create of "e-1" goes out under its id again.)
        EXPECT_TRUE(posted.contains(QStringLiteral("e-1"))) << posted.join(u' ').toStdString();
        EXPECT_FALSE(posted.contains(QStringLiteral("e-2"))) << posted.join(u' ').toStdString();
        EXPECT_TRUE(server.timeEntries().entry(workspace, QStringLiteral("e-1")).has_value());
        EXPECT_FALSE(server.timeEntries().entry(workspace, QStringLiteral("e-2")).has_value());
        quit();
        if (HasFatalFailure()) return;
    }
}

// Renamed, quit, started again while the week's fetch is held, renamed
// again: the second rename goes out against the version the first one's
// answer gave, so it is saved, not a conflict with the user's own change.
TEST_F(AppModelRestartTest, AChangeOnTheStoredWeekIsNoConflictWithTheUsersOwnLastChange)
{
    renameAndQuit();
    if (HasFatalFailure()) return;
    const QString answered =
        server.timeEntries().entry(workspace, QStringLiteral("e1"))->value(QStringLiteral("version")).toString();
    startOnTheStoredWeek();
    if (HasFatalFailure()) return;

    rename(QStringLiteral("e1"), QStringLiteral("Second name"));
    ASSERT_TRUE(runUntil([&] { return pending() == 0; }));
    EXPECT_TRUE(conflicts().empty());
    EXPECT_EQ(serverDescription(QStringLiteral("e1")), QStringLiteral("Second name"));
    QList<QByteArray> versions;
    for (const auto& request : server.requests())
        if (request.method == "PUT") versions.append(request.header("If-Match").value_or(QByteArray()));
    EXPECT_EQ(versions, QList<QByteArray>{answered.toUtf8()});
    server.release("GET", entriesPath);
    EXPECT_TRUE(runUntil([&] {
        const auto shown = model->tracker()->entry(QStringLiteral("e1"));
        return shown && shown->description == QLatin1String("Second name") && pending() == 0;
    }));
}

// The same, but another device renamed the entry while the app was closed:
// the change made on the stored week is a conflict, held for the user with
// the other device's entry, and the server keeps that entry.
TEST_F(AppModelRestartTest, AChangeOnTheStoredWeekAfterAnotherDevicesChangeIsAConflict)
{
    renameAndQuit();
    if (HasFatalFailure()) return;
    QJsonObject elsewhere = *server.timeEntries().entry(workspace, QStringLiteral("e1"));
    elsewhere.insert(QStringLiteral("description"), QStringLiteral("Other device"));
    server.timeEntries().put(workspace, elsewhere);
    startOnTheStoredWeek();
    if (HasFatalFailure()) return;

    rename(QStringLiteral("e1"), QStringLiteral("Second name"));
    ASSERT_TRUE(runUntil([&] { return conflicts().size() == 1; }));
    ASSERT_TRUE(conflicts().front().conflict);
    EXPECT_EQ(conflicts().front().conflict->description, QStringLiteral("Other device"));
    EXPECT_EQ(serverDescription(QStringLiteral("e1")), QStringLiteral("Other device"));
    server.release("GET", entriesPath);
}

} // namespace
