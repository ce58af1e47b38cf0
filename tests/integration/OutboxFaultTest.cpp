// The outbox under lost responses and store failures: every change reaches
// the server once, and memory, table and wire agree on which change that is.
#include "OutboxHarness.h"

namespace {

using namespace OutboxTesting;

class OutboxFaults : public OutboxHarness {};

TEST_F(OutboxFaults, LostResponseOnCreateIsRetriedUnderTheSameId)
{
    server.faults().applyThenClose("POST", entriesPath);
    const auto s = submit(create(QStringLiteral("e-1")));

    ASSERT_TRUE(runUntil([&] { return s->done; }));
    EXPECT_FALSE(s->error);
    EXPECT_FALSE(s->entry); // released with `queued`
    EXPECT_TRUE(outbox->isOffline()); // the failure was a ConnectionError
    ASSERT_EQ(outbox->pending().size(), 1u);
    ASSERT_TRUE(serverEntry(QStringLiteral("e-1"))); // applied all the same

    server.release("POST", entriesPath);
    ASSERT_TRUE(runUntil([&] { return outbox->pending().empty(); }));
    EXPECT_FALSE(outbox->isOffline());
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].second);
    EXPECT_EQ(sent[0].second->id, QStringLiteral("e-1"));
    EXPECT_EQ(sent[0].second->version, serverEntry(QStringLiteral("e-1"))->value(QStringLiteral("version")).toString());
    EXPECT_EQ(server.timeEntries().entries(workspace).size(), 1);
    const auto posts = requestsTo("POST", entriesPath);
    ASSERT_GE(posts.size(), 2);
    for (const auto& post : posts) EXPECT_EQ(bodyId(post), QStringLiteral("e-1"));
    EXPECT_TRUE(tableRows().empty());
}

TEST_F(OutboxFaults, LostResponseOnUpdateIsAcceptedThroughTheServersEntry)
{
    const QString v1 = seed(QStringLiteral("e-1"), QStringLiteral("Old"), 0, 30);
    server.faults().applyThenClose("PUT", entryPath(QStringLiteral("e-1")), 1);
    const auto s = submit(update(QStringLiteral("e-1"), v1, QStringLiteral("Renamed")));

    ASSERT_TRUE(runUntil([&] { return s->done && outbox->pending().empty(); }));
    EXPECT_FALSE(s->error);
    EXPECT_TRUE(conflicted.empty());
    EXPECT_TRUE(rejected.empty());
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].second);
    EXPECT_EQ(sent[0].second->description, QStringLiteral("Renamed"));
    EXPECT_EQ(serverEntry(QStringLiteral("e-1"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("Renamed"));
    // Every attempt carried the old version; the answer to the later one
    // was the entry-changed refusal that already held the update.
    const auto puts = requestsTo("PUT", entryPath(QStringLiteral("e-1")));
    ASSERT_GE(puts.size(), 2);
    for (const auto& put : puts) EXPECT_EQ(put.header("If-Match"), v1.toUtf8());
    EXPECT_TRUE(tableRows().empty());
}

// The server applied a change but its answer was lost; while the row waits
// for its retry the user may change the entry again. The server ends with
// exactly the user's last change, once, and nothing shows as a conflict.
TEST_F(OutboxFaults, LostAnswerThenAnotherChangeEndsAsTheUsersLastChange)
{
    struct Expected {
        QString description;
        int start = 0;
        std::optional<int> stop;
    };
    struct Case {
        const char* name;
        // The entry on the server before the first change: description, stop.
        std::optional<std::pair<QString, std::optional<int>>> seeded;
        std::function<EntryChange(const QString& id, const std::optional<QString>& version)> first;
        QByteArray method;
        QByteArray pathSuffix; // after the entries path
        std::function<std::optional<EntryChange>(const QString& id, const std::optional<QString>& version)> then;
        std::optional<Expected> expected; // none: deleted
    };
    const std::optional<QString> none;
    const Case cases[] = {
        {"create, then delete", std::nullopt,
         [&](const QString& id, const auto&) { return create(id, QStringLiteral("New"), 0, 30); }, "POST", "",
         [&](const QString& id, const auto&) { return std::optional(remove(id, none)); }, std::nullopt},
        {"create, then rename", std::nullopt,
         [&](const QString& id, const auto&) { return create(id, QStringLiteral("New"), 0, 30); }, "POST", "",
         [&](const QString& id, const auto&) {
             return std::optional(update(id, none, QStringLiteral("Renamed"), 0, 40));
         },
         Expected{QStringLiteral("Renamed"), 0, 40}},
        {"update, then a newer update", std::pair(QStringLiteral("Old"), std::optional(30)),
         [&](const QString& id, const auto& v) { return update(id, v, QStringLiteral("First"), 0, 30); }, "PUT",
         "/{id}",
         [&](const QString& id, const auto& v) {
             return std::optional(update(id, v, QStringLiteral("Second"), 0, 50));
         },
         Expected{QStringLiteral("Second"), 0, 50}},
        {"stop", std::pair(QStringLiteral("Running"), std::optional<int>()),
         [&](const QString& id, const auto& v) { return stop(id, v, 45); }, "POST", "/{id}/stop",
         [](const QString&, const auto&) { return std::optional<EntryChange>(); },
         Expected{QStringLiteral("Running"), 0, 45}},
        {"stop, then a rename", std::pair(QStringLiteral("Running"), std::optional<int>()),
         [&](const QString& id, const auto& v) { return stop(id, v, 45); }, "POST", "/{id}/stop",
         [&](const QString& id, const auto& v) {
             return std::optional(update(id, v, QStringLiteral("Renamed"), 0, 45));
         },
         Expected{QStringLiteral("Renamed"), 0, 45}},
    };
    // The retry waits until the next submission starts a flush.
    outbox->setPauses({10min, 10min, 10min, 10min, 10min});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("lost-%1").arg(++n);
        std::optional<QString> version;
        if (c.seeded) version = seed(id, c.seeded->first, 0, c.seeded->second);
        QByteArray path = entriesPath + c.pathSuffix;
        path.replace("{id}", id.toUtf8());
        server.faults().applyThenClose(c.method, path, 1);
        conflicted.clear();
        rejected.clear();

        const auto first = submit(c.first(id, version));
        ASSERT_TRUE(runUntil([&] { return first->done && outbox->isRetryScheduled(); }));
        EXPECT_FALSE(first->error);
        ASSERT_EQ(outbox->pending().size(), 1u); // applied, but no answer came
        const auto next = c.then(id, version);
        std::shared_ptr<Submission> second;
        if (next)
            second = submit(*next);
        else
            QuorvelTest::waitFor(outbox->flush());
        ASSERT_TRUE(runUntil([&] { return outbox->pending().empty() && (!second || second->done); }));
        if (second) { EXPECT_FALSE(second->error); }
        EXPECT_TRUE(conflicted.empty());
        EXPECT_TRUE(rejected.empty());
        EXPECT_TRUE(tableRows().empty());

        const auto stored = serverEntry(id);
        if (!c.expected) {
            EXPECT_FALSE(stored);
            continue;
        }
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->value(QStringLiteral("description")).toString(), c.expected->description);
        EXPECT_EQ(stored->value(QStringLiteral("start")).toString(), isoText(minute(c.expected->start)));
        EXPECT_EQ(stored->value(QStringLiteral("stop")).toString(),
                  c.expected->stop ? isoText(minute(*c.expected->stop)) : QString());
    }
    // Each entry once: the deleted one gone, the others under their own ids.
    EXPECT_EQ(server.timeEntries().entries(workspace).size(), n - 1);
}

TEST_F(OutboxFaults, FailedAppendQueuesNothing)
{
    storeFaults->fail("INSERT INTO outbox", 1);
    const auto s = submit(create(QStringLiteral("e-1")));

    ASSERT_TRUE(runUntil([&] { return s->done; }));
    EXPECT_TRUE(failsWith<QuorvelKit::StoreError>(s->error));
    settle(50);
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_TRUE(tableRows().empty());
    EXPECT_TRUE(entryRequests().isEmpty());
}

// The rewrite of a merged row fails while the row waits behind another: the
// submission fails, and memory, table and wire all keep the older change.
TEST_F(OutboxFaults, FailedRewriteOfAMergeKeepsTheOlderChangeEverywhere)
{
    server.faults().hold("POST", entriesPath);
    const auto first = submit(create(QStringLiteral("e-0")));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    const EntryChange older = create(QStringLiteral("e-1"), QStringLiteral("Older"));
    const auto second = submit(older);
    ASSERT_TRUE(runUntil([&] { return outbox->pending().size() == 2; }));

    storeFaults->fail("UPDATE outbox", 1);
    const auto merge = submit(update(QStringLiteral("e-1"), std::nullopt, QStringLiteral("Newer")));
    ASSERT_TRUE(runUntil([&] { return merge->done; }));
    EXPECT_TRUE(failsWith<QuorvelKit::StoreError>(merge->error));
    ASSERT_EQ(outbox->pending().size(), 2u);
    EXPECT_EQ(outbox->pending()[1].change, older);
    const auto rows = tableRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].change, older);

    server.release("POST", entriesPath);
    ASSERT_TRUE(runUntil([&] { return first->done && second->done; }));
    EXPECT_FALSE(second->error);
    ASSERT_TRUE(second->entry);
    EXPECT_EQ(second->entry->description, QStringLiteral("Older"));
    const auto posts = requestsTo("POST", entriesPath);
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(posts[1].body).object().value(QStringLiteral("description")).toString(),
              QStringLiteral("Older"));
}

// The row of an accepted change stays in the table when its delete fails:
// nothing more is sent until the delete is done, and when the app ends first
// the row goes out again after the restart and the server absorbs it.
TEST_F(OutboxFaults, RowWhoseDeleteFailedIsResentWithoutADuplicate)
{
    const QString v1 = seed(QStringLiteral("e-2"), QStringLiteral("Old"), 60, 90);
    storeFaults->fail("DELETE FROM outbox");
    const auto created = submit(create(QStringLiteral("e-1")));
    ASSERT_TRUE(runUntil([&] { return created->done; }));
    ASSERT_TRUE(created->entry);
    const auto updated = submit(update(QStringLiteral("e-2"), v1, QStringLiteral("Renamed"), 60, 90));
    ASSERT_TRUE(runUntil([&] { return updated->done && backoffs.size() >= 2; }));
    EXPECT_FALSE(updated->error);
    EXPECT_FALSE(updated->entry); // queued behind the missing delete
    EXPECT_TRUE(requestsTo("PUT", entryPath(QStringLiteral("e-2"))).isEmpty());
    ASSERT_EQ(outbox->pending().size(), 1u);
    ASSERT_EQ(tableRows().size(), 2u);

    outbox.reset();
    storeFaults->clear();
    sent.clear();
    openOutbox();
    ASSERT_EQ(outbox->pending().size(), 2u);
    QuorvelTest::waitFor(outbox->flush());
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_TRUE(tableRows().empty());
    EXPECT_TRUE(conflicted.empty());
    EXPECT_TRUE(rejected.empty());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(server.timeEntries().entries(workspace).size(), 2);
    EXPECT_EQ(serverEntry(QStringLiteral("e-2"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("Renamed"));
}

// A delete that failed once is done again before the next send, and the
// queue goes on without a restart.
TEST_F(OutboxFaults, FailedDeleteIsDoneAgainBeforeTheNextSend)
{
    storeFaults->fail("DELETE FROM outbox", 1);
    const auto first = submit(create(QStringLiteral("e-1")));
    ASSERT_TRUE(runUntil([&] { return first->done; }));
    const auto second = submit(create(QStringLiteral("e-2"), QStringLiteral("New"), 60, 90));
    ASSERT_TRUE(runUntil([&] { return second->done; }));
    EXPECT_TRUE(second->entry);
    EXPECT_TRUE(outbox->pending().empty());
    const auto rows = tableRows();
    EXPECT_TRUE(rows.empty()) << rows.size() << " first " << (rows.empty() ? QString() : rows[0].change.entryId()).toStdString() << " failed " << storeFaults->failedCount() << " backoffs " << backoffs.size();
    EXPECT_EQ(requestsTo("POST", entriesPath).size(), 2);
}

// A change of the entry queued behind the one on the wire: the accepted row's
// delete and the new version of the later row are one write. The account
// closes while that write waits at the delete; after it the later row is sent
// against the version the server answered, so it is no conflict.
TEST_F(OutboxFaults, ClosingTheAccountAtTheDeleteKeepsTheLaterRowsVersion)
{
    const QString v1 = seed(QStringLiteral("e-u"), QStringLiteral("Old"), 0, 30);
    const QByteArray path = entryPath(QStringLiteral("e-u"));
    server.faults().hold("PUT", path);
    submit(update(QStringLiteral("e-u"), v1, QStringLiteral("First")));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    submit(update(QStringLiteral("e-u"), v1, QStringLiteral("Second")));
    ASSERT_TRUE(runUntil([&] { return outbox->pending().size() == 2; }));
    ASSERT_EQ(tableRows().size(), 2u);

    storeFaults->pause("DELETE FROM outbox");
    server.release("PUT", path);
    ASSERT_TRUE(runUntil([&] { return storeFaults->pausedCount() == 1; }));
    outbox.reset(); // sign-out or quit
    storeFaults->release();

    conflicted.clear();
    openOutbox();
    ASSERT_EQ(outbox->pending().size(), 1u);
    QuorvelTest::waitFor(outbox->flush());
    EXPECT_TRUE(conflicted.empty());
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_TRUE(tableRows().empty());
    EXPECT_EQ(serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("Second"));
}

// The new version of a later row cannot be written: the accepted row's delete
// is rolled back with it, nothing more is sent, and after a restart the
// server absorbs the first change again and takes the later one against its
// answer's version.
TEST_F(OutboxFaults, FailedRestampHoldsTheQueueAndLosesNothing)
{
    const QString v1 = seed(QStringLiteral("e-u"), QStringLiteral("Old"), 0, 30);
    const QByteArray path = entryPath(QStringLiteral("e-u"));
    server.faults().hold("PUT", path);
    const auto first = submit(update(QStringLiteral("e-u"), v1, QStringLiteral("First")));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    const auto second = submit(update(QStringLiteral("e-u"), v1, QStringLiteral("Second")));
    ASSERT_TRUE(runUntil([&] { return outbox->pending().size() == 2; }));

    storeFaults->fail("UPDATE outbox");
    server.release("PUT", path);
    ASSERT_TRUE(runUntil([&] { return first->done && second->done && backoffs.size() >= 2; }));
    EXPECT_TRUE(first->entry);
    EXPECT_FALSE(second->entry); // queued
    EXPECT_EQ(requestsTo("PUT", path).size(), 1);
    const auto rows = tableRows();
    ASSERT_EQ(rows.size(), 2u); // all of the write or none
    EXPECT_EQ(rows[1].change.version(), std::optional<QString>(v1));

    outbox.reset();
    storeFaults->clear();
    conflicted.clear();
    openOutbox();
    QuorvelTest::waitFor(outbox->flush());
    EXPECT_TRUE(conflicted.empty());
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_TRUE(tableRows().empty());
    EXPECT_EQ(serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("Second"));
}

// A merged change is not sent before the table holds it: the second change
// merges into the first the moment that one is queued, and while the rewrite
// waits no flush puts the row on the wire.
TEST_F(OutboxFaults, MergedRowWaitsForItsRewriteBeforeItIsSent)
{
    const QString v1 = seed(QStringLiteral("e-u"), QStringLiteral("Old"), 0, 30);
    const QByteArray path = entryPath(QStringLiteral("e-u"));
    storeFaults->pause("UPDATE outbox");
    std::shared_ptr<Submission> merged;
    bool submitted = false;
    const auto merging = QObject::connect(outbox.get(), &Outbox::pendingChanged, outbox.get(), [&] {
        if (submitted || outbox->pending().size() != 1) return;
        submitted = true; // the merge tells of itself inside the call
        merged = submit(update(QStringLiteral("e-u"), v1, QStringLiteral("Second")));
    });
    const auto first = submit(update(QStringLiteral("e-u"), v1, QStringLiteral("First")));
    ASSERT_TRUE(runUntil([&] { return storeFaults->pausedCount() == 1; }));
    QObject::disconnect(merging);
    ASSERT_TRUE(merged);
    ASSERT_EQ(outbox->pending().size(), 1u);
    EXPECT_EQ(std::get<EntryChange::UpdateChange>(outbox->pending()[0].change.value).request.details.description,
              QStringLiteral("Second")); // shown at once

    QuorvelTest::waitFor(outbox->flush()); // finds nothing it may send
    EXPECT_TRUE(requestsTo("PUT", path).isEmpty());

    storeFaults->release();
    ASSERT_TRUE(runUntil([&] { return first->done && merged->done; }));
    EXPECT_FALSE(merged->error);
    ASSERT_TRUE(merged->entry);
    EXPECT_EQ(merged->entry->description, QStringLiteral("Second"));
    const auto puts = requestsTo("PUT", path);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(puts[0].body).object().value(QStringLiteral("description")).toString(),
              QStringLiteral("Second"));
    EXPECT_TRUE(tableRows().empty());
}

// A row held while its merge is written goes out once the write lands, even
// when a failure ahead of it already released its submitter as queued and the
// retry that came meanwhile found nothing it could send.
TEST_F(OutboxFaults, MergedRowIsSentOnceItsRewriteLandsAfterAFailureAhead)
{
    const QString v1 = seed(QStringLiteral("e-u"), QStringLiteral("Old"), 0, 30);
    const QByteArray path = entryPath(QStringLiteral("e-u"));
    server.faults().hold("PUT", path);
    const auto first = submit(update(QStringLiteral("e-u"), v1, QStringLiteral("First")));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    const auto second = submit(update(QStringLiteral("e-u"), v1, QStringLiteral("Second")));
    ASSERT_TRUE(runUntil([&] { return outbox->pending().size() == 2; }));

    storeFaults->pause("UPDATE outbox");
    const auto third = submit(update(QStringLiteral("e-u"), v1, QStringLiteral("Third")));
    ASSERT_TRUE(runUntil([&] { return storeFaults->pausedCount() == 1; }));
    ASSERT_EQ(outbox->pending().size(), 2u); // merged into the second row

    // The first change fails for now; its retry finds every row of the entry
    // held behind the write.
    server.script("PUT", path, Answer::problem(503, R"({"title":"Unavailable"})"));
    server.release("PUT", path);
    ASSERT_TRUE(runUntil([&] {
        return first->done && second->done && backoffs.size() == 1 && !outbox->isRetryScheduled()
               && !outbox->isFlushing();
    }));
    EXPECT_EQ(requestsTo("PUT", path).size(), 1);

    storeFaults->release();
    ASSERT_TRUE(runUntil([&] { return third->done && outbox->pending().empty(); }));
    EXPECT_FALSE(third->error);
    EXPECT_TRUE(conflicted.empty());
    EXPECT_TRUE(tableRows().empty());
    EXPECT_EQ(serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("Third"));
}

// A delete of an entry whose create waits behind a change on the wire
// cancels that create, and answers only once the table no longer holds it:
// a quit or a kill before then finds the create and the delete both still
// to come, never a delete told done whose create goes out after the start.
// When the store cannot delete the row, the delete fails and the create stays
// queued in memory as in the table: what the app shows is what the server
// gets.
TEST_F(OutboxFaults, ACancelledCreateIsDoneOnlyOnceTheTableLacksIt)
{
    struct Case {
        const char* name;
        bool deleteFails;
    };
    for (const Case c : {Case{"the row's delete lands", false}, Case{"the row's delete fails", true}}) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.faults().hold("POST", entriesPath);
        const auto first = submit(create(QStringLiteral("e-0")));
        ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
        const auto queued = submit(create(QStringLiteral("e-1"), QStringLiteral("Queued"), 60, 90));
        ASSERT_TRUE(runUntil([&] { return outbox->pending().size() == 2; }));

        const int pausedBefore = storeFaults->pausedCount();
        storeFaults->pause("DELETE FROM outbox");
        if (c.deleteFails) storeFaults->fail("DELETE FROM outbox", 1);
        const auto removed = submit(remove(QStringLiteral("e-1"), QString()));
        ASSERT_TRUE(runUntil([&] { return storeFaults->pausedCount() > pausedBefore; }));
        // Nothing answers while the table still holds the row.
        EXPECT_FALSE(removed->done);
        EXPECT_FALSE(queued->done);
        storeFaults->release();
        ASSERT_TRUE(runUntil([&] { return removed->done; }));

        const auto rows = tableRows();
        if (c.deleteFails) {
            EXPECT_TRUE(failsWith<QuorvelKit::StoreError>(removed->error));
            EXPECT_FALSE(queued->done); // still waits for its create
            ASSERT_EQ(outbox->pending().size(), 2u);
            EXPECT_EQ(outbox->pending()[1].change.entryId(), QStringLiteral("e-1"));
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[1].change.entryId(), QStringLiteral("e-1"));
        } else {
            EXPECT_FALSE(removed->error);
            EXPECT_FALSE(removed->entry);
            // The create's submitter hears it is done, with no entry.
            EXPECT_TRUE(runUntil([&] { return queued->done; }));
            EXPECT_FALSE(queued->entry);
            ASSERT_EQ(outbox->pending().size(), 1u);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].change.entryId(), QStringLiteral("e-0"));
        }

        server.release("POST", entriesPath);
        ASSERT_TRUE(runUntil([&] { return first->done && queued->done && outbox->pending().empty(); }));
        QStringList posted;
        for (const auto& post : requestsTo("POST", entriesPath)) posted.append(bodyId(post));
        EXPECT_EQ(posted, c.deleteFails ? QStringList({QStringLiteral("e-0"), QStringLiteral("e-1")})
                                        : QStringList({QStringLiteral("e-0")}));
        EXPECT_EQ(serverEntry(QStringLiteral("e-1")).has_value(), c.deleteFails);
        EXPECT_TRUE(requestsTo("DELETE", entryPath(QStringLiteral("e-1"))).isEmpty());
        EXPECT_TRUE(tableRows().empty());
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            server.timeEntries().remove(workspace, e.value(QStringLiteral("id")).toString());
    }
}

// A merge whose rewrite fails while the row ahead of it is answered: the
// answer's re-stamp waits for the merge's write, so it stores the change the
// table held, not the merged one the submitter hears failed. After a quit
// right then, the restart sends the older change, never the failed one.
TEST_F(OutboxFaults, AFailedMergeIsNotStoredByTheAnswerAheadOfIt)
{
    const QString v1 = seed(QStringLiteral("e-u"), QStringLiteral("Old"), 0, 30);
    const QByteArray path = entryPath(QStringLiteral("e-u"));
    server.faults().hold("PUT", path);
    submit(update(QStringLiteral("e-u"), v1, QStringLiteral("First")));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    submit(update(QStringLiteral("e-u"), v1, QStringLiteral("Second")));
    ASSERT_TRUE(runUntil([&] { return outbox->pending().size() == 2; }));

    storeFaults->pause("UPDATE outbox");
    storeFaults->fail("UPDATE outbox", 1);
    const auto merge = submit(update(QStringLiteral("e-u"), v1, QStringLiteral("Third")));
    ASSERT_TRUE(runUntil([&] { return storeFaults->pausedCount() == 1; }));
    // The first change is answered while the merge's rewrite waits.
    server.release("PUT", path);
    ASSERT_TRUE(runUntil([&] { return !outbox->sending(); }));
    EXPECT_EQ(serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("First"));
    storeFaults->release();
    ASSERT_TRUE(runUntil([&] { return merge->done; }));
    EXPECT_TRUE(failsWith<QuorvelKit::StoreError>(merge->error));
    outbox.reset(); // a quit the moment the failure is told

    for (const auto& row : tableRows())
        EXPECT_NE(std::get<EntryChange::UpdateChange>(row.change.value).request.details.description,
                  QStringLiteral("Third"));
    server.clearRequests();
    conflicted.clear();
    openOutbox();
    QuorvelTest::waitFor(outbox->flush());
    EXPECT_TRUE(conflicted.empty());
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_TRUE(tableRows().empty());
    for (const auto& put : requestsTo("PUT", path))
        EXPECT_NE(QJsonDocument::fromJson(put.body).object().value(QStringLiteral("description")).toString(),
                  QStringLiteral("Third"));
    EXPECT_EQ(serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("Second"));
}

// The same with "Keep mine" pressed while a change merged into the conflict
// row is being written: its re-stamp waits for that write too, so the table
// never holds the merged change the submitter hears failed. After a quit
// right then, the restart sends the older change: against the other
// device's version when "Keep mine" was stored by then, else it meets that
// entry again as a conflict.
TEST_F(OutboxFaults, AFailedMergeIntoAConflictIsNotStoredByKeepMine)
{
    const QString v1 = seed(QStringLiteral("e-u"), QStringLiteral("Old"), 0, 30);
    const QString v2 = changeElsewhere(QStringLiteral("e-u"), QStringLiteral("Elsewhere"));
    submit(update(QStringLiteral("e-u"), v1, QStringLiteral("Mine")));
    ASSERT_TRUE(runUntil([&] { return outbox->conflicts().size() == 1; }));
    const qint64 seq = outbox->conflicts().front().seq;

    storeFaults->pause("UPDATE outbox");
    storeFaults->fail("UPDATE outbox", 1);
    const auto merge = submit(update(QStringLiteral("e-u"), v1, QStringLiteral("Merged")));
    ASSERT_TRUE(runUntil([&] { return storeFaults->pausedCount() == 1; }));
    outbox->keepMine(seq);
    storeFaults->release();
    ASSERT_TRUE(runUntil([&] { return merge->done; }));
    EXPECT_TRUE(failsWith<QuorvelKit::StoreError>(merge->error));
    outbox.reset(); // a quit the moment the failure is told

    const auto rows = tableRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<EntryChange::UpdateChange>(rows[0].change.value).request.details.description,
              QStringLiteral("Mine"));
    const bool keptMine = rows[0].change.version() == std::optional<QString>(v2);
    server.clearRequests();
    conflicted.clear();
    openOutbox();
    QuorvelTest::waitFor(outbox->flush());
    for (const auto& put : requestsTo("PUT", entryPath(QStringLiteral("e-u"))))
        EXPECT_NE(QJsonDocument::fromJson(put.body).object().value(QStringLiteral("description")).toString(),
                  QStringLiteral("Merged"));
    EXPECT_EQ(conflicted.size(), keptMine ? 0u : 1u);
    EXPECT_EQ(serverEntry(QStringLiteral("e-u"))->value(QStringLiteral("description")).toString(),
              keptMine ? QStringLiteral("Mine") : QStringLiteral("Elsewhere"));
}

// The table cannot be read at start: nothing is sent, not even a new change,
// until a load succeeds; then everything goes in seq order.
TEST_F(OutboxFaults, FailedLoadHoldsEverythingUntilTheRowsAreRead)
{
    QuorvelTest::waitFor(store->appendOutbox(create(QStringLiteral("e-1"))));
    QuorvelTest::waitFor(store->appendOutbox(create(QStringLiteral("e-2"), QStringLiteral("New"), 60, 90)));
    storeFaults->fail("SELECT seq, change FROM outbox");
    openOutbox();
    EXPECT_TRUE(outbox->loadFailed());
    EXPECT_TRUE(outbox->pending().empty());

    const auto s = submit(create(QStringLiteral("e-3"), QStringLiteral("New"), 120, 150));
    ASSERT_TRUE(runUntil([&] { return s->done; }));
    EXPECT_FALSE(s->error);
    EXPECT_FALSE(s->entry);
    ASSERT_EQ(outbox->pending().size(), 1u); // shown at once
    EXPECT_EQ(outbox->pending()[0].change.entryId(), QStringLiteral("e-3"));
    ASSERT_TRUE(runUntil([&] { return backoffs.size() >= 2; })); // flushes retry the load
    EXPECT_TRUE(outbox->loadFailed());
    EXPECT_TRUE(entryRequests().isEmpty());

    storeFaults->clear();
    ASSERT_TRUE(runUntil([&] { return outbox->pending().empty(); }));
    EXPECT_FALSE(outbox->loadFailed());
    const auto posts = requestsTo("POST", entriesPath);
    ASSERT_EQ(posts.size(), 3);
    EXPECT_EQ(bodyId(posts[0]), QStringLiteral("e-1"));
    EXPECT_EQ(bodyId(posts[1]), QStringLiteral("e-2"));
    EXPECT_EQ(bodyId(posts[2]), QStringLiteral("e-3"));
    EXPECT_TRUE(tableRows().empty());
}

} // namespace
