// A day offline from a cached start: what the user does while the server is
// out of reach survives restarts and reaches the server exactly once.
#include "integration/Workspace/TrackerHarness.h"

namespace {

using namespace TrackerTesting;

// Only what the user sees of an entry is compared. Versions, projects and tags are left out, so a
// queued entry can equal the server's copy of it, and a project has to be checked on its own.
struct ShownEntry {
    QString id;
    QString description;
    Instant start;
    std::optional<Instant> stop;
    friend bool operator==(const ShownEntry&, const ShownEntry&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed list comparison prints readable
// entries. An entry with no stop prints "running" in place of its stop in microseconds.
void PrintTo(const ShownEntry& s, std::ostream* os)
{
    *os << s.id.toStdString() << " \"" << s.description.toStdString() << "\" " << s.start.micros << "-"
        << (s.stop ? std::to_string(s.stop->micros) : std::string("running"));
}

// Takes the list by value and sorts that copy by start, so an expected list must be written in
// order of start.
std::vector<ShownEntry> shownEntries(std::vector<TimeEntryResponse> entries)
{
    entries = Tracker::sortByStart(std::move(entries));
    std::vector<ShownEntry> list;
    for (const auto& e : entries) list.push_back({e.id, e.description, e.start, e.stop});
    return list;
}

std::vector<ShownEntry> shownEntries(const QList<QJsonObject>& entries)
{
    std::vector<ShownEntry> list;
    for (const auto& e : entries) {
        // Times pass through whole milliseconds here, so a finer fraction would be lost. The test
        // uses whole minutes, which survive the conversion exactly.
        const auto start = QDateTime::fromString(e.value("start").toString(), Qt::ISODateWithMs);
        std::optional<Instant> stop;
        // A running entry may have no stop key or a null one. Both become an empty stop, since
        // parsing either would give an invalid date.
        if (e.contains("stop") && !e.value("stop").isNull())
            stop = Instant::fromMillis(QDateTime::fromString(e.value("stop").toString(), Qt::ISODateWithMs).toMSecsSinceEpoch());
        list.push_back({e.value("id").toString(), e.value("description").toString(),
                        Instant::fromMillis(start.toMSecsSinceEpoch()), stop});
    }
    return list;
}

class TrackerOffline : public TrackerHarness {};

TEST_F(TrackerOffline, ADayOfflineEndsOnTheServerExactlyAsTheUserLeftIt)
{
    // 1. Online once, with a timer running on the server.
    seed(QStringLiteral("kept"), QStringLiteral("Kept as is"), 0, 10);
    seed(QStringLiteral("to-update"), QStringLiteral("Draft"), 10, 20);
    seed(QStringLiteral("to-delete"), QStringLiteral("Mistake"), 20, 30);
    seed(QStringLiteral("restored"), QStringLiteral("Running since yesterday"), 40, std::nullopt);
    server.catalog().setProjects(
        workspace, QJsonArray{QuorvelStandin::StandinCatalog::project("p1", "Apollo", {{"isBillable", true}})});
    server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Focus"}}});
    openTracker();
    run(tracker->load());
    ASSERT_EQ(tracker->state(), Tracker::LoadState::loaded());
    ASSERT_TRUE(storedSnapshot()) << "the load writes the snapshot";

    // 2. The server out of reach: a new start on the same file.
    server.setRefusingConnections(true);
    reopen();
    // Cleared after reopening, so the count below covers the restore alone.
    server.clearRequests();
    run(tracker->restoreSnapshot());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(tracker->state(), Tracker::LoadState::loaded());
    EXPECT_EQ(ids(Tracker::sortByStart(tracker->entries())),
              (QStringList{"kept", "to-update", "to-delete", "restored"}));
    ASSERT_TRUE(tracker->running());
    EXPECT_EQ(tracker->running()->id, QStringLiteral("restored"));
    EXPECT_EQ(tracker->catalog().projects().size(), 1u);
    EXPECT_EQ(tracker->catalog().tags().size(), 1u);
    ASSERT_TRUE(tracker->settings());

    // This load cannot reach the server, yet it must not throw, and both the loaded state and the
    // one loaded week must stay.
    run(tracker->load());
    EXPECT_EQ(tracker->state(), Tracker::LoadState::loaded()) << "a failed load keeps what is shown";
    EXPECT_EQ(tracker->weeksLoaded(), 1);

    // 3. The day's work, offline.
    const auto restoredStop = run(tracker->stopTimer(minute(45)));
    EXPECT_TRUE(restoredStop.is<Tracker::StopOutcome::Stopped>());
    EXPECT_TRUE(outbox->isOffline());
    // The id is handed out while the server is unreachable. The same id finds the entry on the
    // server in step 5, so it must last through the queue and the restart.
    const QString timer = run(tracker->startTimer(EntryDetails{.description = QStringLiteral("Timer")}, minute(50)));
    run(tracker->updateRunning([](EntryRequest& request) {
        request.details.description = QStringLiteral("Timer, final words");
        request.details.projectId = QStringLiteral("p1");
    }));
    EXPECT_TRUE(run(tracker->stopTimer(minute(70))).is<Tracker::StopOutcome::Stopped>());
    const QString manual = run(tracker->createEntry(entryRequest(QStringLiteral("Manual"), 80, 95)));
    const auto toUpdate = tracker->entry(QStringLiteral("to-update"));
    ASSERT_TRUE(toUpdate);
    run(tracker->update(*toUpdate, entryRequest(QStringLiteral("Updated offline"), 10, 25)));
    const auto toDelete = tracker->entry(QStringLiteral("to-delete"));
    ASSERT_TRUE(toDelete);
    run(tracker->delete_(*toDelete));
    EXPECT_FALSE(outbox->pending().empty());

    // In order of start: 0, 10, 40, 50, 80. The deleted entry, which started at 20, is missing,
    // and the restored timer now ends at 45.
    const std::vector<ShownEntry> expected{
        {"kept", "Kept as is", minute(0), minute(10)},
        {"to-update", "Updated offline", minute(10), minute(25)},
        {"restored", "Running since yesterday", minute(40), minute(45)},
        {timer, "Timer, final words", minute(50), minute(70)},
        {manual, "Manual", minute(80), minute(95)},
    };
    EXPECT_EQ(shownEntries(tracker->entries()), expected);
    EXPECT_FALSE(tracker->running());

    // 4. Another restart, still offline: the same overlay.
    reopen();
    run(tracker->restoreSnapshot());
    EXPECT_EQ(shownEntries(tracker->entries()), expected);
    EXPECT_FALSE(tracker->running());

    // 5. Back online: everything is sent once, and the server holds the end state.
    server.setRefusingConnections(false);
    run(outbox->flush());
    // The queue must be empty and the flush over before the stored rows and the server are
    // checked, or a change still under way could be missed.
    ASSERT_TRUE(runUntil([&] { return outbox->pending().empty() && !outbox->isFlushing(); }));
    EXPECT_TRUE(tableRows().empty());
    run(tracker->refresh());

    EXPECT_EQ(shownEntries(serverEntries()), expected);
    EXPECT_EQ(server.timeEntries().entry(workspace, timer)->value("projectId").toString(), QStringLiteral("p1"));
    EXPECT_FALSE(server.timeEntries().entry(workspace, QStringLiteral("to-delete")));
    EXPECT_FALSE(tracker->serverRunning());
    EXPECT_FALSE(tracker->running());
    EXPECT_EQ(shownEntries(tracker->entries()), expected);
    // The visible list alone could owe its contents to queued changes. This checks that the
    // tracker's own copy of the server's entries has caught up too.
    EXPECT_EQ(shownEntries(tracker->serverEntries()), expected);
}

} // namespace
