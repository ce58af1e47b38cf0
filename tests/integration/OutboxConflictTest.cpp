// Conflicts and the other answers of the server: which rows wait, which go
// on, what each request carries on the wire and what each submitter learns.
#include "OutboxHarness.h"

namespace {

using namespace OutboxTesting;

class OutboxAnswers : public OutboxHarness {};

// A conflict holds only its own entry: the rows of other entries are sent
// in the same flush, a newer change of the entry waits for "Keep mine", and
// then goes out against the server's version.
TEST_F(OutboxAnswers, ConflictHoldsItsEntryOnlyUntilKeepMine)
{
    // Each seed returns the version the server gave the entry. The change elsewhere then makes a1
    // stale, while b1 and c1 stay current.
    const QString a1 = seed(QStringLiteral("a"), QStringLiteral("A"), 0, 30);
    const QString b1 = seed(QStringLiteral("b"), QStringLiteral("B"), 60, 90);
    const QString c1 = seed(QStringLiteral("c"), QStringLiteral("C"), 120, 150);
    const QString a2 = changeElsewhere(QStringLiteral("a"), QStringLiteral("A elsewhere"));

    const auto sa = submit(update(QStringLiteral("a"), a1, QStringLiteral("A mine")));
    const auto sb = submit(update(QStringLiteral("b"), b1, QStringLiteral("B mine"), 60, 90));
    const auto sc = submit(update(QStringLiteral("c"), c1, QStringLiteral("C mine"), 120, 150));
    // Waiting for the submitters alone would not do: the checks on rows and counts below need the
    // flush to have ended too.
    ASSERT_TRUE(runUntil([&] { return sa->done && sb->done && sc->done && !outbox->isFlushing(); }));

    EXPECT_FALSE(sa->error);
    EXPECT_FALSE(sa->entry); // `queued`
    ASSERT_TRUE(sb->entry && sc->entry);
    ASSERT_EQ(conflicted.size(), 1u);
    EXPECT_EQ(conflicted[0].second.version, a2);
    EXPECT_EQ(conflicted[0].second.description, QStringLiteral("A elsewhere"));
    ASSERT_EQ(outbox->pending().size(), 1u);
    // Taken before the newer change is folded in and still used for keepMine afterwards, so the
    // conflict row has to keep its seq through the fold.
    const qint64 seq = outbox->pending()[0].seq;
    ASSERT_EQ(outbox->conflicts().size(), 1u);
    EXPECT_EQ(outbox->conflicts()[0].conflict->version, a2);
    // Only b and c count as sent. The conflict is neither a sent change nor, as the next check
    // shows, a failure.
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(outbox->failures(), 0);

    // A newer change of the entry folds into the conflict row and waits.
    const auto again = submit(update(QStringLiteral("a"), a1, QStringLiteral("A mine again")));
    ASSERT_TRUE(runUntil([&] { return again->done; }));
    EXPECT_FALSE(again->entry);
    // Nothing should happen here, so there is no event to wait for; the pause gives a wrong second
    // PUT the time to show up.
    settle(50);
    ASSERT_EQ(requestsTo("PUT", entryPath(QStringLiteral("a"))).size(), 1);
    ASSERT_EQ(outbox->pending().size(), 1u);
    EXPECT_TRUE(outbox->pending()[0].conflict);

    // The task ends only after the row was sent and removed, so the queue can be checked straight
    // away.
    QuorvelTest::waitFor(outbox->keepMine(seq));
    EXPECT_TRUE(outbox->pending().empty());
    const auto puts = requestsTo("PUT", entryPath(QStringLiteral("a")));
    ASSERT_EQ(puts.size(), 2);
    // Both changes were submitted with a1. The first PUT carries it and is refused; keepMine then
    // puts a2, the version reported with the conflict, on the folded row, and the server accepts
    // it.
    EXPECT_EQ(puts[0].header("If-Match"), a1.toUtf8());
    EXPECT_EQ(puts[1].header("If-Match"), a2.toUtf8());
    EXPECT_EQ(serverEntry(QStringLiteral("a"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("A mine again"));
    EXPECT_TRUE(tableRows().empty());
}

// "Keep theirs" drops the conflict row and every later row of its entry,
// from memory and table, keeps the rows of other entries, and sends nothing.
TEST_F(OutboxAnswers, KeepServerDropsTheEntrysRowsFromTheConflictOn)
{
    const QString a1 = seed(QStringLiteral("a"), QStringLiteral("A"), 0, 30);
    const QString d1 = seed(QStringLiteral("d"), QStringLiteral("D"), 60, 90);
    changeElsewhere(QStringLiteral("a"), QStringLiteral("A elsewhere"));
    changeElsewhere(QStringLiteral("d"), QStringLiteral("D elsewhere"));

    // Holding the PUT keeps the first row on the wire, so the next change of the entry can't be
    // merged into it.
    server.faults().hold("PUT", entryPath(QStringLiteral("a")));
    const auto first = submit(update(QStringLiteral("a"), a1, QStringLiteral("A one")));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    // In flight: a later change of the entry becomes a row of its own.
    const auto second = submit(update(QStringLiteral("a"), a1, QStringLiteral("A two")));
    const auto other = submit(update(QStringLiteral("d"), d1, QStringLiteral("D mine"), 60, 90));
    // The rows are now, in order, "A one", "A two" and "D mine". The indexes used further down
    // depend on this order.
    ASSERT_TRUE(runUntil([&] { return outbox->pending().size() == 3; }));
    server.release("PUT", entryPath(QStringLiteral("a")));
    // `second` is left out of the condition on purpose: its submitter hears nothing while the row
    // is stuck behind the conflict, and the wait would run out.
    ASSERT_TRUE(runUntil([&] { return first->done && other->done && !outbox->isFlushing(); }));

    EXPECT_FALSE(second->done); // its row waits behind the conflict
    ASSERT_EQ(conflicted.size(), 2u); // a and d
    ASSERT_EQ(outbox->pending().size(), 3u);
    EXPECT_EQ(requestsTo("PUT", entryPath(QStringLiteral("a"))).size(), 1); // the second row never went
    const qint64 conflictSeq = outbox->pending()[0].seq;
    const qint64 otherSeq = outbox->pending()[2].seq;
    // From here on the list holds only what keepServer causes, which must be nothing.
    server.clearRequests();

    QuorvelTest::waitFor(outbox->keepServer(conflictSeq));
    // Dropping the row also completes its submitter, without an entry since nothing was sent for
    // it.
    ASSERT_TRUE(runUntil([&] { return second->done; }));
    EXPECT_FALSE(second->entry);
    ASSERT_EQ(outbox->pending().size(), 1u);
    // The row of d is a conflict as well, and it survives because the choice was made for a only.
    EXPECT_EQ(outbox->pending()[0].seq, otherSeq);
    const auto rows = tableRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].seq, otherSeq);
    settle(50);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(serverEntry(QStringLiteral("a"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("A elsewhere"));
}

TEST_F(OutboxAnswers, ChangeSubmittedInFlightGoesOutAgainstTheAnsweredVersion)
{
    const QString v1 = seed(QStringLiteral("e-1"), QStringLiteral("Old"), 0, 30);
    // Without the hold the first change could be answered before the second is submitted, and
    // there would be no change in flight to test.
    server.faults().hold("PUT", entryPath(QStringLiteral("e-1")));
    const auto first = submit(update(QStringLiteral("e-1"), v1, QStringLiteral("One")));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    const auto second = submit(update(QStringLiteral("e-1"), v1, QStringLiteral("Two")));
    ASSERT_TRUE(runUntil([&] { return outbox->pending().size() == 2; }));
    server.release("PUT", entryPath(QStringLiteral("e-1")));
    ASSERT_TRUE(runUntil([&] { return first->done && second->done; }));

    ASSERT_TRUE(first->entry && second->entry);
    const auto puts = requestsTo("PUT", entryPath(QStringLiteral("e-1")));
    ASSERT_EQ(puts.size(), 2);
    EXPECT_EQ(puts[0].header("If-Match"), v1.toUtf8());
    // The second change was submitted with v1, which the first answer made stale. The waiting row
    // has to take over the answered version, or the user's second change would conflict with the
    // first.
    EXPECT_EQ(puts[1].header("If-Match"), first->entry->version.toUtf8());
    EXPECT_EQ(second->entry->description, QStringLiteral("Two"));
    EXPECT_TRUE(conflicted.empty());
}

// A stop made for an old version is settled by the state of the server's entry: while it still
// runs, the stop can be applied to the newer version; once it has a stop time, the two times
// compete and the user has to choose.
TEST_F(OutboxAnswers, StopRefusedForAnotherVersion)
{
    struct Case {
        const char* name;
        // Minutes, as minute() takes them; empty leaves the entry running.
        std::optional<int> stopElsewhere; // the server's entry stopped meanwhile
        bool conflict;
    };
    const Case cases[] = {
        {"still running: re-sent at once against the server's version", std::nullopt, false},
        {"already stopped: held as a conflict", 45, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an entry of its own, run-1 and then run-2, so the requests counted by
        // path don't mix.
        const QString id = QStringLiteral("run-%1").arg(++n);
        const QString v1 = seed(id, QStringLiteral("Running"), 0, std::nullopt);
        // A copy of the server's entry, changed and put back under the same id, which gives it the
        // new version v2. The rename alone makes v1 stale, even in the case without a stop.
        QJsonObject elsewhere = *serverEntry(id);
        if (c.stopElsewhere) elsewhere.insert(QStringLiteral("stop"), isoText(minute(*c.stopElsewhere)));
        elsewhere.insert(QStringLiteral("description"), QStringLiteral("Renamed elsewhere"));
        const QString v2 = server.timeEntries().put(workspace, elsewhere).value(QStringLiteral("version")).toString();
        // The harness collects these over the whole test, so what the previous case left must go
        // before the counts below.
        conflicted.clear();
        sent.clear();

        const auto s = submit(stop(id, v1, 60));
        ASSERT_TRUE(runUntil([&] { return s->done && !outbox->isFlushing(); }));
        const auto stops = requestsTo("POST", entryPath(id) + "/stop");
        // In the first case the stop goes out with v1, is refused, and goes out again with v2,
        // which makes two requests. In the second it is refused once and held, with 45 on the
        // server against the submitted 60.
        EXPECT_EQ(stops.size(), c.conflict ? 1 : 2);
        EXPECT_EQ(stops.value(0).header("If-Match"), v1.toUtf8());
        EXPECT_EQ(conflicted.size(), c.conflict ? 1u : 0u);
        EXPECT_EQ(outbox->conflicts().size(), c.conflict ? 1u : 0u);
        if (!c.conflict) {
            EXPECT_EQ(stops.value(1).header("If-Match"), v2.toUtf8());
            ASSERT_TRUE(s->entry);
            EXPECT_EQ(s->entry->stop, minute(60));
            EXPECT_EQ(sent.size(), 1u);
        }
        // Settles the held conflict, so that both cases end with an empty queue and the next one
        // starts from it.
        if (c.conflict) QuorvelTest::waitFor(outbox->keepServer(outbox->conflicts()[0].seq));
        EXPECT_TRUE(outbox->pending().empty());
    }
}

// The entry was never on the server, so what the delete wants is already true. The row leaves the
// queue as sent, without an entry, and nobody gets an error.
TEST_F(OutboxAnswers, DeleteOfAMissingEntryCountsAsSent)
{
    const auto s = submit(remove(QStringLiteral("gone"), QStringLiteral("v9")));
    ASSERT_TRUE(runUntil([&] { return s->done; }));
    EXPECT_FALSE(s->error);
    EXPECT_FALSE(s->entry);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].second);
    EXPECT_TRUE(rejected.empty());
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_TRUE(tableRows().empty());
}

// A refusal for good drops the change; `rejected` says whether a submitter
// waits for it (and reports it itself).
TEST_F(OutboxAnswers, RefusalDropsTheChangeAndSaysWhetherSomeoneWaits)
{
    const QString problem = QStringLiteral(R"({"status":400,"title":"Start must be before stop."})");
    server.faults().failWith("POST", entriesPath, Answer::problem(400, problem.toUtf8()), 1);
    const auto waited = submit(create(QStringLiteral("e-1")));
    ASSERT_TRUE(runUntil([&] { return waited->done; }));
    ASSERT_TRUE(waited->error);
    ASSERT_EQ(rejected.size(), 1u);
    // The flag is true because `waited` still waits for the answer and has received the error
    // itself.
    EXPECT_TRUE(std::get<2>(rejected[0]));
    // The error is held as an exception_ptr, so rethrowing it is the way to its type. One of
    // another type is not caught here and fails the test.
    try {
        std::rethrow_exception(waited->error);
    } catch (const QuorvelKit::APIError& e) {
        EXPECT_EQ(e.status, 400);
    }

    // A row loaded from the table has no submitter.
    QuorvelTest::waitFor(store->appendOutbox(create(QStringLiteral("e-2"))));
    // The row was appended straight to the store, behind the back of the outbox then open. Opening
    // a new one loads it from the table, as after a restart of the app.
    openOutbox();
    server.faults().failWith("POST", entriesPath, Answer::problem(400, problem.toUtf8()), 1);
    QuorvelTest::waitFor(outbox->flush());
    ASSERT_EQ(rejected.size(), 2u);
    EXPECT_FALSE(std::get<2>(rejected[1]));
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_TRUE(tableRows().empty());
    EXPECT_FALSE(serverEntry(QStringLiteral("e-1")));
    EXPECT_FALSE(serverEntry(QStringLiteral("e-2")));
}

// Every listener hears every answer where the outbox acts on it, with the
// row still queued; a queued listener gets the same answers afterwards.
TEST_F(OutboxAnswers, EveryListenerHearsEachAnswerWhileItsRowIsQueued)
{
    // What a listener was told, and whether the row was still in the queue at that moment.
    struct Heard {
        QString entryId;
        std::optional<QString> version;
        bool rowQueued = false;
        bool operator==(const Heard&) const = default;
    };
    // Makes a listener that writes to the vector it is given, so each connection below keeps a
    // record of its own.
    const auto listener = [this](std::vector<Heard>& heard) {
        return [this, &heard](const EntryChange& change, const std::optional<TimeEntryResponse>& entry) {
            const auto& rows = outbox->pending();
            const bool queued =
                std::any_of(rows.begin(), rows.end(), [&](const Outbox::Pending& row) { return row.change == change; });
            heard.push_back({change.entryId(), entry ? std::optional(entry->version) : std::nullopt, queued});
        };
    };
    std::vector<Heard> first, second, later;
    // Sender and context are the same object, so the connection is direct: the listener runs
    // inside the emit and sees the queue as it is at that point.
    QObject::connect(outbox.get(), &Outbox::sent, outbox.get(), listener(first));
    QObject::connect(outbox.get(), &Outbox::sent, outbox.get(), listener(second));
    QObject receiver;
    // A queued connection copies the arguments and runs from the event loop later, when the outbox
    // has already removed the row.
    QObject::connect(outbox.get(), &Outbox::sent, &receiver, listener(later), Qt::QueuedConnection);

    // The changes are submitted one at a time, each after the answer to the last, which fixes the
    // order of the expected list and supplies the version for the delete.
    const auto created = submit(create(QStringLiteral("e-1")));
    ASSERT_TRUE(runUntil([&] { return created->done; }));
    ASSERT_TRUE(created->entry);
    const auto other = submit(create(QStringLiteral("e-2"), QStringLiteral("Other"), 60, 90));
    ASSERT_TRUE(runUntil([&] { return other->done; }));
    ASSERT_TRUE(other->entry);
    const auto removed = submit(remove(QStringLiteral("e-1"), created->entry->version));
    // The submitter can be done before the queued calls have run, so the wait covers the third of
    // them too.
    ASSERT_TRUE(runUntil([&] { return removed->done && later.size() == 3; }));
    EXPECT_FALSE(removed->error);

    std::vector<Heard> expected{{QStringLiteral("e-1"), created->entry->version, true},
                                {QStringLiteral("e-2"), other->entry->version, true},
                                {QStringLiteral("e-1"), std::nullopt, true}};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    EXPECT_EQ(sent.size(), 3u) << "the harness's own listener";
    // The queued listener must get the same ids and versions in the same order; only the state of
    // the queue differs.
    for (Heard& h : expected) h.rowQueued = false;
    EXPECT_EQ(later, expected);
}

TEST_F(OutboxAnswers, CreateDeletedBeforeSendingNeverReachesTheServer)
{
    // The held create of e-0 keeps the outbox busy, so the create of e-1 stays in the queue
    // unsent.
    server.faults().hold("POST", entriesPath);
    const auto busy = submit(create(QStringLiteral("e-0")));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    const auto created = submit(create(QStringLiteral("e-1")));
    ASSERT_TRUE(runUntil([&] { return outbox->pending().size() == 2; }));
    // There is no version to give, since the server has never answered for e-1. The delete and the
    // waiting create cancel out, and both submitters finish while e-0 is still held.
    const auto deleted = submit(remove(QStringLiteral("e-1"), std::nullopt));
    ASSERT_TRUE(runUntil([&] { return created->done && deleted->done; }));
    EXPECT_FALSE(created->error || deleted->error);
    EXPECT_FALSE(created->entry || deleted->entry);
    // The row left, in memory and in the table, is that of e-0.
    ASSERT_EQ(outbox->pending().size(), 1u);
    ASSERT_EQ(tableRows().size(), 1u);

    server.release("POST", entriesPath);
    ASSERT_TRUE(runUntil([&] { return busy->done; }));
    settle(50);
    for (const auto& r : entryRequests()) {
        // A create names its entry in the body, a delete in the path, so both places have to be
        // checked.
        EXPECT_FALSE(r.path.contains("e-1"));
        EXPECT_NE(bodyId(r), QStringLiteral("e-1"));
    }
    // The one request is the create of e-0.
    EXPECT_EQ(entryRequests().size(), 1);
}

} // namespace
