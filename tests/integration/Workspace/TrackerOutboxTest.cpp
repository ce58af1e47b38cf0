// The tracker over a real outbox on a temporary SQLite file, against the
// stand-in: what is queued shows at once, offline too, and after reopening.
#include "integration/OutboxHarness.h"

#include "Workspace/Tracker.h"
#include "support/TimeEntries.h"

#include <QSignalSpy>

namespace {

using namespace OutboxTesting;
using QuorvelTest::userTime;
using QuorvelAPI::WorkspaceRole;
using QuorvelAPI::WorkspaceSummary;
using QuorvelKit::Tracker;

QStringList ids(const std::vector<TimeEntryResponse>& entries)
{
    QStringList list;
    for (const auto& e : entries) list.push_back(e.id);
    return list;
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
        tracker = std::make_unique<Tracker>(client, *outbox, store,
                                            WorkspaceSummary{workspace, QStringLiteral("o1"), QStringLiteral("Work"),
                                                             WorkspaceRole::member},
                                            userTime());
        tracker->setClock([] { return minute(60); });
        tracker->setWeeksLoaded(1);
    }

    // Folds the stand-in's entries of the current week in, as a load does.
    void fetchWeek()
    {
        const auto week = tracker->weekRange(0);
        tracker->replaceServerEntries(QuorvelTest::waitFor(client->listTimeEntries(workspace, week.start, week.end)),
                                      week.start, week.end);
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
    EXPECT_EQ(ids(tracker->entries()), QStringList{"e-1"});
    ASSERT_TRUE(tracker->running());
    EXPECT_EQ(tracker->running()->description, QStringLiteral("Offline work"));
    EXPECT_EQ(tracker->running()->start, minute(0));

    // A new outbox over the same file brings the change back.
    tracker.reset();
    openOutbox();
    openTracker();
    EXPECT_EQ(ids(tracker->entries()), QStringList{"e-1"});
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
    ASSERT_EQ(ids(entries), QStringList{"e-1"});
    EXPECT_EQ(entries[0].description, QStringLiteral("Offline work"));
    EXPECT_FALSE(entries[0].version.isEmpty());
}

TEST_F(TrackerOverOutbox, AQueuedDeleteHidesAnEntryTheServerStillLists)
{
    const QString version = seed(QStringLiteral("e-1"), QStringLiteral("Listed"), 0, 30);
    seed(QStringLiteral("e-2"), QStringLiteral("Also listed"), 30, 45);
    openTracker();
    fetchWeek();
    ASSERT_EQ(ids(tracker->entries()), (QStringList{"e-1", "e-2"}));

    server.setRefusingConnections(true);
    QSignalSpy visible(tracker.get(), &Tracker::visibleChanged);
    const auto s = submit(remove(QStringLiteral("e-1"), version));
    ASSERT_TRUE(runUntil([&] { return s->done; }));

    EXPECT_GE(visible.count(), 1);
    EXPECT_EQ(ids(tracker->serverEntries()), (QStringList{"e-1", "e-2"}));
    EXPECT_EQ(ids(tracker->entries()), QStringList{"e-2"});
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

} // namespace
