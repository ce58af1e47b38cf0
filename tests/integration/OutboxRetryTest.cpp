// Retries: the growing pause while the server is out of reach, the catch-up
// flush when it is back, transient answers, and an outbox destroyed mid-way.
#include "OutboxHarness.h"

namespace {

using namespace OutboxTesting;

class OutboxRetry : public OutboxHarness {};

// The same steps as scaled at a tenth of the length, so the five pauses before the sixth is
// scheduled add up to 112 ms.
constexpr Outbox::Pauses oneMsPerSecond{2ms, 5ms, 15ms, 30ms, 60ms};

TEST_F(OutboxRetry, BacksOffWhileRefusedAndCatchesUpAtOnce)
{
    openOutbox(oneMsPerSecond);
    server.setRefusingConnections(true);
    const auto s = submit(create(QStringLiteral("e-1")));
    ASSERT_TRUE(runUntil([&] { return s->done; }));
    // The first failed try ends the submission with neither entry nor error; the row stays in the
    // outbox and the retries go on without the submitter.
    EXPECT_FALSE(s->entry);
    EXPECT_TRUE(outbox->isOffline());
    ASSERT_TRUE(runUntil([&] { return backoffs.size() >= 6; }));
    const std::vector<std::chrono::milliseconds> six(backoffs.begin(), backoffs.begin() + 6);
    // The list has five steps; the sixth failure takes the last one again.
    EXPECT_EQ(six, (std::vector<std::chrono::milliseconds>{2ms, 5ms, 15ms, 30ms, 60ms, 60ms}));

    // Long pauses from here on, so that one is surely still waiting.
    outbox->setPauses(Outbox::defaultPauses);
    // The failures so far still count, so the next pause comes from the end of the new list, 60 s,
    // and not from its first step of 2 s.
    ASSERT_TRUE(runUntil([&] { return backoffs.back() == 60s; }));
    EXPECT_TRUE(outbox->isRetryScheduled());

    // The network is back: the app's catch-up step flushes at once.
    server.setRefusingConnections(false);
    QuorvelTest::waitFor(outbox->flush());
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_FALSE(outbox->isRetryScheduled());
    EXPECT_FALSE(outbox->isOffline());
    EXPECT_EQ(outbox->failures(), 0);
    ASSERT_TRUE(serverEntry(QStringLiteral("e-1")));

    server.setRefusingConnections(true);
    const auto next = submit(create(QStringLiteral("e-2")));
    ASSERT_TRUE(runUntil([&] { return next->done; }));
    // The successful flush reset the count, so the pauses start again from the first step instead
    // of 60 s.
    EXPECT_EQ(backoffs.back(), 2s);
    EXPECT_EQ(outbox->failures(), 1);
    server.setRefusingConnections(false);
}

TEST_F(OutboxRetry, TransientAnswersKeepTheRowFirstInLine)
{
    struct Case {
        const char* name;
        Answer answer;
    };
    const Case cases[] = {
        {"503", Answer::problem(503, R"({"status":503,"title":"Down for maintenance"})")},
        {"200 whose body does not decode", Answer::json(200, "{\"id\":")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("e-%1").arg(++n);
        // With 2 s before the retry, the checks below see the row still waiting; a short pause
        // could send it first.
        outbox->setPauses(Outbox::defaultPauses);
        server.faults().failWith("POST", entriesPath, c.answer, 1);
        backoffs.clear();
        const auto s = submit(create(id));
        ASSERT_TRUE(runUntil([&] { return s->done; }));
        EXPECT_FALSE(s->error);
        EXPECT_FALSE(s->entry);
        // The server did answer, so the failure is counted without the outbox going offline.
        EXPECT_FALSE(outbox->isOffline());
        EXPECT_EQ(outbox->failures(), 1);
        ASSERT_EQ(backoffs.size(), 1u);
        EXPECT_EQ(backoffs[0], 2s);
        ASSERT_EQ(outbox->pending().size(), 1u);
        EXPECT_EQ(outbox->pending()[0].change.entryId(), id);
        EXPECT_TRUE(rejected.empty());

        // The retry sends the same row again.
        QuorvelTest::waitFor(outbox->flush());
        EXPECT_TRUE(outbox->pending().empty());
        EXPECT_EQ(outbox->failures(), 0);
        // Each case posts twice, once failing and once on the flush, and the log is not cleared
        // between cases: 2 after the first, 4 after the second.
        EXPECT_EQ(requestsTo("POST", entriesPath).size(), 2 * n);
    }
}

TEST_F(OutboxRetry, DestroyedWhileARequestIsInFlightReleasesItsSubmitters)
{
    server.faults().hold("POST", entriesPath);
    const auto first = submit(create(QStringLiteral("e-1")));
    // Waits until the server really holds the request, so the outbox is destroyed in the middle of
    // sending and not before.
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    const auto second = submit(create(QStringLiteral("e-2")));
    ASSERT_TRUE(runUntil([&] { return outbox->pending().size() == 2; }));
    ASSERT_TRUE(outbox->sending());

    outbox.reset();
    ASSERT_TRUE(runUntil([&] { return first->done && second->done; }));
    EXPECT_FALSE(first->error || second->error);
    EXPECT_FALSE(first->entry || second->entry);

    // The answer reaches a flush whose outbox is gone.
    server.release("POST", entriesPath);
    ASSERT_TRUE(runUntil([&] { return serverEntry(QStringLiteral("e-1")).has_value(); }));
    settle(50);
    // Just the held create of e-1: the row of e-2 must not be sent by a flush that outlived its
    // outbox.
    EXPECT_EQ(requestsTo("POST", entriesPath).size(), 1);
}

TEST_F(OutboxRetry, DestroyedWhileARetryWaitsAndASubmitterWaitsForTheStore)
{
    outbox->setPauses({20ms, 20ms, 20ms, 20ms, 20ms});
    server.faults().failWith("POST", entriesPath, Answer::problem(503, R"({"status":503})"));
    const auto first = submit(create(QStringLiteral("e-1")));
    ASSERT_TRUE(runUntil([&] { return first->done && outbox->isRetryScheduled(); }));
    const auto second = submit(create(QStringLiteral("e-2"))); // its append is on the store's worker
    const auto third = submit(create(QStringLiteral("e-3")));
    // Follows the two submits with no turn of the loop between, so both are still waiting when the
    // outbox goes.
    outbox.reset();
    ASSERT_TRUE(runUntil([&] { return second->done && third->done; }));
    EXPECT_FALSE(second->entry || third->entry);
    // Counted here rather than fixed, as the number of retries of e-1 before the destruction
    // depends on timing.
    const int posts = requestsTo("POST", entriesPath).size();
    settle(100); // the retry's pause is long over
    EXPECT_EQ(requestsTo("POST", entriesPath).size(), posts);
}

} // namespace
