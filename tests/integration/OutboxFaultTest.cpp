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

// The row of an accepted change stays in the table when its delete fails;
// after a restart it is sent again and the server absorbs it.
TEST_F(OutboxFaults, RowWhoseDeleteFailedIsResentWithoutADuplicate)
{
    const QString v1 = seed(QStringLiteral("e-2"), QStringLiteral("Old"), 60, 90);
    storeFaults->fail("DELETE FROM outbox", 2);
    const auto created = submit(create(QStringLiteral("e-1")));
    ASSERT_TRUE(runUntil([&] { return created->done; }));
    const auto updated = submit(update(QStringLiteral("e-2"), v1, QStringLiteral("Renamed"), 60, 90));
    ASSERT_TRUE(runUntil([&] { return updated->done; }));
    ASSERT_TRUE(created->entry && updated->entry);
    EXPECT_TRUE(outbox->pending().empty());
    ASSERT_EQ(tableRows().size(), 2u); // after the deletes: the store keeps call order
    EXPECT_EQ(storeFaults->failedCount(), 2);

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
