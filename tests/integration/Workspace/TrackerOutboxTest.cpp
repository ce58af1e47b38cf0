// The tracker over a real outbox on a temporary SQLite file, against the
// stand-in: what is queued shows at once, offline too, and after reopening.
#include "integration/OutboxHarness.h"
#include "integration/Workspace/TrackerHarness.h"

#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"
#include "support/TimeEntries.h"
#include "support/TrackerProbe.h"

#include <QSignalSpy>

namespace {

using namespace OutboxTesting;
using QuorvelTest::userTime;
using QuorvelAPI::WorkspaceRole;
using QuorvelAPI::WorkspaceSummary;
using QuorvelKit::Tracker;

// The failure of a task run to its end; none when it succeeds.
template <class T>
std::exception_ptr trackerFailure(QCoro::Task<T>&& task)
{
    try {
        QuorvelTest::waitFor(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

class TrackerOverOutbox : public OutboxHarness {
protected:
    void TearDown() override
    {
        tracker.reset();
        OutboxHarness::TearDown();
    }

    // A tracker over the harness's outbox, with the current week loaded; the
    // present moment is an hour after the harness's minute 0.
    void openTracker()
    {
        tracker.reset();
        tracker = std::make_unique<Tracker>(client, outbox.get(), store,
                                            WorkspaceSummary{workspace, QStringLiteral("o1"), QStringLiteral("Work"),
                                                             WorkspaceRole::member},
                                            userTime());
        tracker->setClock([] { return minute(60); });
        QuorvelTest::probe(*tracker).setWeeksLoaded(1);
    }

    // Folds the stand-in's entries of the current week in, as a load does.
    void fetchWeek()
    {
        const auto week = tracker->weekRange(0);
        ASSERT_TRUE(QuorvelTest::waitFor(tracker->fetchEntries(week.start, week.end)).second);
    }

    std::unique_ptr<Tracker> tracker;
};

TEST_F(TrackerOverOutbox, AnOfflineCreateShowsAtOnceAndAfterReopening)
{
    openTracker();
    QSignalSpy visible(tracker.get(), &Tracker::visibleChanged);
    server.setRefusingConnections(true);

    const auto s = submit(create(QStringLiteral("e-1"), QStringLiteral("Offline work"), 0, std::nullopt));
    ASSERT_TRUE(runUntil([&] { return s->done; }));
    EXPECT_FALSE(s->entry);
    EXPECT_TRUE(outbox->isOffline());
    EXPECT_GE(visible.count(), 1);
    EXPECT_TRUE(tracker->serverEntries().empty());
    EXPECT_EQ(TrackerTesting::ids(tracker->entries()), QStringList{"e-1"});
    ASSERT_TRUE(tracker->running());
    EXPECT_EQ(tracker->running()->description, QStringLiteral("Offline work"));
    EXPECT_EQ(tracker->running()->start, minute(0));

    // A new outbox over the same file brings the change back.
    tracker.reset();
    openOutbox();
    openTracker();
    EXPECT_EQ(TrackerTesting::ids(tracker->entries()), QStringList{"e-1"});
    ASSERT_TRUE(tracker->running());
    EXPECT_EQ(tracker->running()->id, QStringLiteral("e-1"));

    // Back online, the change is sent and leaves the queue; the next fetch
    // brings the server's copy, listed once.
    server.setRefusingConnections(false);
    QSignalSpy reopened(tracker.get(), &Tracker::visibleChanged);
    QuorvelTest::waitFor(outbox->flush());
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_GE(reopened.count(), 1);
    fetchWeek();
    const auto entries = tracker->entries();
    ASSERT_EQ(TrackerTesting::ids(entries), QStringList{"e-1"});
    EXPECT_EQ(entries[0].description, QStringLiteral("Offline work"));
    EXPECT_FALSE(entries[0].version.isEmpty());
}

TEST_F(TrackerOverOutbox, AQueuedDeleteHidesAnEntryTheServerStillLists)
{
    const QString version = seed(QStringLiteral("e-1"), QStringLiteral("Listed"), 0, 30);
    seed(QStringLiteral("e-2"), QStringLiteral("Also listed"), 30, 45);
    openTracker();
    fetchWeek();
    ASSERT_EQ(TrackerTesting::ids(tracker->entries()), (QStringList{"e-1", "e-2"}));

    server.setRefusingConnections(true);
    QSignalSpy visible(tracker.get(), &Tracker::visibleChanged);
    const auto s = submit(remove(QStringLiteral("e-1"), version));
    ASSERT_TRUE(runUntil([&] { return s->done; }));

    EXPECT_GE(visible.count(), 1);
    EXPECT_EQ(TrackerTesting::ids(tracker->serverEntries()), (QStringList{"e-1", "e-2"}));
    EXPECT_EQ(TrackerTesting::ids(tracker->entries()), QStringList{"e-2"});
    EXPECT_FALSE(tracker->entry(QStringLiteral("e-1")));
    server.setRefusingConnections(false);
}

TEST_F(TrackerOverOutbox, AChangeHeldAsAConflictStillShows)
{
    const QString version = seed(QStringLiteral("e-1"), QStringLiteral("Before"), 0, 30);
    openTracker();
    changeElsewhere(QStringLiteral("e-1"), QStringLiteral("Theirs"));
    fetchWeek();

    const auto s = submit(update(QStringLiteral("e-1"), version, QStringLiteral("Mine")));
    ASSERT_TRUE(runUntil([&] { return s->done; }));
    ASSERT_EQ(outbox->conflicts().size(), 1u);

    ASSERT_TRUE(tracker->entry(QStringLiteral("e-1")));
    EXPECT_EQ(tracker->entry(QStringLiteral("e-1"))->description, QStringLiteral("Mine"));
    EXPECT_EQ(tracker->serverEntries().at(0).description, QStringLiteral("Theirs"));
}

// Trackers of two workspaces over one outbox both take its answers in; one
// listening takes nothing from the other.
TEST_F(TrackerOverOutbox, TrackersSharingTheOutboxBothTakeInItsAnswers)
{
    openTracker();
    Tracker other(client, outbox.get(), store,
                  WorkspaceSummary{QStringLiteral("w2"), QStringLiteral("o1"), QStringLiteral("Other"),
                                   WorkspaceRole::member},
                  userTime());
    other.setClock([] { return minute(60); });

    const QString id =
        QuorvelTest::waitFor(tracker->startTimer(EntryDetails{.description = QStringLiteral("Running")}, minute(0)));
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_EQ(sent.size(), 1u);
    ASSERT_TRUE(tracker->serverRunning());
    EXPECT_EQ(tracker->serverRunning()->id, id);
    EXPECT_EQ(TrackerTesting::ids(tracker->serverEntries()), QStringList{id});
    ASSERT_TRUE(other.serverRunning()) << "the running entry shows in every workspace";
    EXPECT_EQ(other.serverRunning()->id, id);
    EXPECT_TRUE(other.serverEntries().empty()) << "another workspace's entry is not listed";
}

// The outbox may go before a tracker of its account: nothing shows as queued
// any more, a change waiting on the wire resumes as queued, and every later
// change fails with a store error and sends nothing.
TEST_F(TrackerOverOutbox, ChangesAfterTheOutboxIsGoneFailCleanly)
{
    seed(QStringLiteral("e-1"), QStringLiteral("Listed"), 0, 30);
    openTracker();
    fetchWeek();
    ASSERT_EQ(TrackerTesting::ids(tracker->entries()), QStringList{"e-1"});
    const TimeEntryResponse listed = tracker->entries().front();
    server.clearRequests();

    server.faults().hold("POST", entriesPath);
    auto waiting = tracker->startTimer(EntryDetails{.description = QStringLiteral("Running")}, minute(40));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    ASSERT_TRUE(tracker->running());

    QSignalSpy visible(tracker.get(), &Tracker::visibleChanged);
    outbox.reset();
    EXPECT_EQ(tracker->outbox(), nullptr);
    EXPECT_GE(visible.count(), 1);
    EXPECT_FALSE(tracker->running());
    EXPECT_EQ(TrackerTesting::ids(tracker->entries()), QStringList{"e-1"});
    const QString started = QuorvelTest::waitFor(std::move(waiting));
    EXPECT_FALSE(started.isEmpty());

    const QString closed = QStringLiteral("The change was not saved: this account is no longer open.");
    const std::pair<const char*, std::function<std::exception_ptr()>> changes[] = {
        {"start", [&] { return trackerFailure(tracker->startTimer(EntryDetails{}, minute(50))); }},
        {"create", [&] { return trackerFailure(tracker->createEntry(entryRequest(QStringLiteral("New"), 50, 55))); }},
        {"update", [&] { return trackerFailure(tracker->update(listed, EntryRequest::fromEntry(listed))); }},
        {"save", [&] {
             return trackerFailure(tracker->save(std::nullopt, entryRequest(QStringLiteral("Saved"), 50, 55),
                                            QStringLiteral("e-new")));
         }},
        {"continue", [&] { return trackerFailure(tracker->continueEntry(listed)); }},
        {"duplicate", [&] { return trackerFailure(tracker->duplicate(listed)); }},
        {"delete", [&] { return trackerFailure(tracker->delete_(listed)); }},
        {"delete by id", [&] { return trackerFailure(tracker->deleteById(QStringLiteral("e-1"))); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const std::exception_ptr failure = change();
        EXPECT_TRUE(failsWith<QuorvelKit::StoreError>(failure));
        EXPECT_EQ(QuorvelKit::errorDescription(failure), closed);
    }

    // A stop reports the failure as its outcome.
    TimeEntryResponse running = listed;
    running.stop.reset();
    QuorvelTest::probe(*tracker).setServerRunning(running);
    const Tracker::StopOutcome stopped = QuorvelTest::waitFor(tracker->stopTimer(minute(50)));
    ASSERT_TRUE(stopped.is<Tracker::StopOutcome::Failed>());
    EXPECT_TRUE(failsWith<QuorvelKit::StoreError>(std::get<Tracker::StopOutcome::Failed>(stopped.value).error));

    // Only the change on the wire when the outbox went was stored or sent.
    server.release("POST", entriesPath);
    ASSERT_TRUE(runUntil([&] { return serverEntry(started).has_value(); }));
    EXPECT_EQ(entryRequests().size(), 1);
    EXPECT_EQ(tableRows().size(), 1u);
}

} // namespace
