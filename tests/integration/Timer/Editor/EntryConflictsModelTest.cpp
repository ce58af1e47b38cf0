// The conflicts view's model over a real tracker and outbox against the
// stateful stand-in: another device changes entries while changes of this
// device wait, so the outbox holds them as conflicts.
#include "integration/Workspace/TrackerHarness.h"

#include "Timer/Editor/EntryConflictsModel.h"

#include <QSignalSpy>

namespace {

using namespace TrackerTesting;
using Quorvel::EntryConflictsModel;

class EntryConflictsModelTest : public TrackerHarness {
protected:
    // Entries have to be seeded before this call, since the tracker reads them here.
    void load()
    {
        openTracker();
        run(tracker->load());
        server.clearRequests();
    }

    // Changes the entry here after another device changed it there; the
    // outbox holds the change as a conflict.
    void conflictOn(const QString& id, const QString& mine)
    {
        // The order is what makes the conflict: the server's entry moves on first, and the
        // tracker's copy fetched next is still the one from loading. The other way round the
        // change would simply be accepted.
        changeElsewhere(id, QStringLiteral("Theirs ") + id);
        auto entry = tracker->entry(id);
        // A failed ASSERT_ leaves this helper but not the test that called it; the test then stops
        // at its wait for the conflicts.
        ASSERT_TRUE(entry);
        // Keeps details, start and stop of the entry and changes the description alone, so the two
        // versions differ in nothing else made here.
        QuorvelKit::EntryRequest request{QuorvelKit::details(*entry), entry->start, entry->stop, std::nullopt};
        request.details.description = mine;
        run(tracker->save(entry, std::move(request), id));
    }
    // The same order as conflictOn(), with a delete as the waiting change.
    void deleteHere(const QString& id)
    {
        changeElsewhere(id, QStringLiteral("Theirs ") + id);
        auto entry = tracker->entry(id);
        ASSERT_TRUE(entry);
        run(tracker->delete_(*entry));
    }
    // Waits for the expected number of conflicts and for the outbox to be idle, because a count
    // reached in the middle of a flush could still change.
    bool conflictsSettled(std::size_t count)
    {
        return runUntil([&] { return outbox->conflicts().size() == count && !outbox->isFlushing(); });
    }

    // `index` must lie within the rows, as at() doesn't check it in a way a test could recover
    // from.
    QVariantMap row(const EntryConflictsModel& model, int index) { return model.rows().at(index).toMap(); }
};

// "b" is changed before "a" is deleted, so "b" is the first row although "a" starts earlier and
// was seeded first.
TEST_F(EntryConflictsModelTest, RowsShowBothVersionsInQueueOrder)
{
    seed(QStringLiteral("a"), QStringLiteral("A"), 0, 60);
    seed(QStringLiteral("b"), QString(), 90, 120);
    seed(QStringLiteral("c"), QStringLiteral("C"), 150, 180);
    load();
    conflictOn(QStringLiteral("b"), QString());
    deleteHere(QStringLiteral("a"));
    ASSERT_TRUE(conflictsSettled(2));

    EntryConflictsModel model;
    // Ties "Today" to the harness's time instead of the machine's clock.
    model.setClock([this] { return now; });
    model.setTracker(tracker.get());
    ASSERT_EQ(model.rows().size(), 2);
    const auto first = row(model, 0);
    const auto second = row(model, 1);
    EXPECT_LT(first.value("seq").toLongLong(), second.value("seq").toLongLong());
    // b: changed here without a description.
    EXPECT_FALSE(first.value("yoursDeleted").toBool());
    EXPECT_EQ(first.value("yoursDescription").toString(), QStringLiteral("No description"));
    EXPECT_EQ(first.value("theirsDescription").toString(), QStringLiteral("Theirs b"));
    // Minute 0 is 10:00 on the user's clock, so the seeded minutes 90 to 120 read 11:30 to 12:00.
    EXPECT_EQ(first.value("yoursTimes").toString(), QStringLiteral("Today, 11:30\u201312:00"));
    EXPECT_FALSE(first.value("yoursHasProject").toBool());
    // a: deleted here.
    EXPECT_TRUE(second.value("yoursDeleted").toBool());
    EXPECT_EQ(second.value("theirsDescription").toString(), QStringLiteral("Theirs a"));
    EXPECT_EQ(second.value("theirsTimes").toString(), QStringLiteral("Today, 10:00\u201311:00"));
}

// Checks the text directly through timesText(), which takes an entry that needn't be in a
// conflict.
TEST_F(EntryConflictsModelTest, TimesFollowTheUsersClockAndARunningServerEntry)
{
    seed(QStringLiteral("run"), QStringLiteral("R"), 30, std::nullopt);
    load();
    EntryConflictsModel model;
    model.setClock([this] { return now; });
    model.setTracker(tracker.get());
    auto running = tracker->running();
    ASSERT_TRUE(running);
    EXPECT_EQ(model.timesText(*running), QStringLiteral("Today, 10:30\u2013running"));
    QuorvelAPI::TimeEntryResponse old = *running;
    // One day back and three hours on from minute 0: 10:00 becomes 13:00 yesterday, and the stop
    // an hour later 14:00. It is a copy that is changed, not the tracker's entry.
    old.start = minute(-24 * 60 + 3 * 60);
    old.stop = minute(-24 * 60 + 4 * 60);
    EXPECT_EQ(model.timesText(old), QStringLiteral("Yesterday, 13:00\u201314:00"));
}

// `done` marks the step from some conflicts to none. A model that starts empty must stay silent,
// and so must one that still has a row left.
TEST_F(EntryConflictsModelTest, ClosesWhenTheListBecomesEmptyNotWhenItWasEmpty)
{
    seed(QStringLiteral("a"), QStringLiteral("A"), 0, 60);
    seed(QStringLiteral("b"), QStringLiteral("B"), 90, 120);
    load();
    {
        EntryConflictsModel empty;
        // Watches before the tracker is set, so a signal sent from within setTracker() would be
        // counted.
        QSignalSpy done(&empty, &EntryConflictsModel::done);
        empty.setTracker(tracker.get());
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(done.count(), 0);
    }
    conflictOn(QStringLiteral("a"), QStringLiteral("Mine a"));
    conflictOn(QStringLiteral("b"), QStringLiteral("Mine b"));
    ASSERT_TRUE(conflictsSettled(2));

    EntryConflictsModel model;
    model.setTracker(tracker.get());
    QSignalSpy done(&model, &EntryConflictsModel::done);
    const qint64 first = row(model, 0).value("seq").toLongLong();
    const qint64 second = row(model, 1).value("seq").toLongLong();

    // Only the settled row is working while its settling runs.
    QList<std::pair<bool, bool>> working;
    // Records both rows' flags at each change, since the working state is over by the time the
    // wait below returns.
    QObject::connect(&model, &EntryConflictsModel::rowsChanged, [&] {
        // With one row left there is no index 1 to read.
        if (model.rows().size() == 2)
            working.append({row(model, 0).value("working").toBool(), row(model, 1).value("working").toBool()});
    });
    model.keepMine(first);
    // Waits for both effects, the row gone and its working state cleared, before looking at what
    // was recorded.
    ASSERT_TRUE(runUntil([&] { return model.rows().size() == 1 && !model.isWorking(first); }));
    ASSERT_FALSE(working.isEmpty());
    EXPECT_EQ(working.front(), std::make_pair(true, false));
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(serverEntry(QStringLiteral("a"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("Mine a"));

    // Settling goes by sequence number, not by position, so the number read earlier still names
    // "b" now that it has moved up to row 0.
    model.keepTheirs(second);
    ASSERT_TRUE(runUntil([&] { return model.empty(); }));
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(serverEntry(QStringLiteral("b"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("Theirs b"));
}

} // namespace
