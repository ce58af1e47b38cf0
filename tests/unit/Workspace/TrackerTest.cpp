// The tracker's reads over an outbox whose queue was stored before it opened
// (an in-memory store; nothing is sent).
#include "Workspace/Tracker.h"

#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Support/Performance.h"
#include "support/Async.h"
#include "support/TimeEntries.h"
#include "support/TimePrinters.h"
#include "support/TrackerProbe.h"

#include "TrackerPieces.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using QuorvelAPI::Instant;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::WorkspaceRole;
using QuorvelAPI::WorkspaceSettingsResponse;
using QuorvelAPI::WorkspaceSummary;
using QuorvelKit::DayKey;
using QuorvelKit::EntryChange;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::EntryRules;
using QuorvelKit::LocalStore;
using QuorvelKit::Outbox;
using QuorvelKit::Tracker;
using QuorvelKit::UserTime;
using QuorvelTest::at;
using QuorvelTest::timeEntry;
using QuorvelTest::TrackerPieces::ws;

namespace {

// Wednesday of the week in which Berlin moves its clocks forward.
const Instant springWednesday = at(2025, 3, 26, 12, 0);

// Ids in list order, so the comparisons below also fix the order in which entries come.
QStringList entryIdsOf(const std::vector<TimeEntryResponse>& entries)
{
    QStringList list;
    for (const auto& e : entries) list.push_back(e.id);
    return list;
}

// Works on its own copy, so the caller's entry keeps its workspace.
TimeEntryResponse inAnotherWorkspace(TimeEntryResponse entry, const QString& workspace)
{
    entry.workspaceId = workspace;
    return entry;
}

// Builds a queued create. Without a stop it stands for a running timer. The description has spaces
// at both ends, "  New n1 " for the id "n1", so a test that expects "New n1" also checks that they
// are trimmed. No billable flag is given, which leaves that choice to the project.
EntryChange create(const char* id, Instant start, std::optional<Instant> stop = std::nullopt,
                   std::optional<QString> projectId = std::nullopt)
{
    EntryRequest request{.details = EntryDetails{.description = QStringLiteral("  New %1 ").arg(QLatin1String(id)),
                                                 .projectId = std::move(projectId)},
                         .start = start, .stop = stop, .describeParts = std::nullopt};
    return EntryChange::create(std::move(request), QString::fromLatin1(id), ws);
}

// The name repeats the id, as the tests here tell projects apart only by id and billable flag.
ProjectResponse trackerProject(const char* id, bool billable)
{
    ProjectResponse p;
    p.id = QString::fromLatin1(id);
    p.name = p.id;
    p.isBillable = billable;
    return p;
}

// Holds one in-memory store with an outbox and a tracker over it. A test calls open() first, since
// both pointers are null until then, and may call it again for another zone, role or queue.
// Changes already in the store stay there across calls, so a test that needs an empty queue again
// has to replace the store.
class TrackerTest : public ::testing::Test {
protected:
    // Stores the queue, then opens the outbox over it and a tracker on top.
    void open(std::vector<EntryChange> queued = {}, UserTime time = QuorvelTest::userTime(),
              WorkspaceRole role = WorkspaceRole::member)
    {
        // The old tracker goes before the outbox it was built over is replaced below.
        tracker.reset();
        // Each append is waited for before the next starts, so the queue keeps the order of the
        // vector. The outbox is opened only after the last one and so finds the whole queue in the
        // store.
        for (auto& change : queued) QuorvelTest::waitFor(store->appendOutbox(std::move(change)));
        outbox = QuorvelTest::waitFor(Outbox::init(nullptr, store));
        tracker = std::make_unique<Tracker>(nullptr, outbox.get(), store,
                                            WorkspaceSummary{ws, QStringLiteral("o1"), QStringLiteral("Work"), role},
                                            std::move(time));
        // The clock reads the member at each call, so a test can move the tracker to another week
        // by assigning now, without opening it again.
        tracker->setClock([this] { return now; });
    }

    // The order of these members matters: they are destroyed from last to first, so the tracker
    // goes before the outbox and the outbox before this reference to the store.
    std::shared_ptr<LocalStore> store{LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<Outbox> outbox;
    std::unique_ptr<Tracker> tracker;
    Instant now = springWednesday;
};

} // namespace

// ---- The overlay as the tracker passes it on ----

TEST_F(TrackerTest, ANewTrackerShowsNothing)
{
    open();
    EXPECT_TRUE(tracker->entries().empty());
    EXPECT_FALSE(tracker->running());
    EXPECT_TRUE(tracker->entriesOnDay({DayKey{2025, 3, 26}}).empty());
    EXPECT_FALSE(tracker->loadedRange());
    EXPECT_FALSE(tracker->rules());
    // With no settings there is no locked day, so even instant zero is open.
    EXPECT_FALSE(tracker->isDateLocked(Instant::fromMicros(0)));
    EXPECT_FALSE(tracker->isDateLocked(now));
    // A tracker starts out as loading, before any load has been asked for, so an empty list at
    // this point does not mean that the user has no entries.
    EXPECT_TRUE(tracker->state().is<Tracker::LoadState::Loading>());
    EXPECT_EQ(tracker->weeksLoaded(), 0);
    EXPECT_FALSE(tracker->settings());
    EXPECT_TRUE(tracker->catalog().projects().empty());
}

TEST_F(TrackerTest, AQueuedCreateIsListedAndRunsAtOnce)
{
    open({create("n1", at(2025, 3, 26, 9, 0))});
    // One loaded week is the current one, 24 to 30 March for the fixture's clock, and the create
    // on the 26th falls inside it.
    QuorvelTest::probe(*tracker).setWeeksLoaded(1);

    EXPECT_EQ(entryIdsOf(tracker->entries()), QStringList{"n1"});
    ASSERT_TRUE(tracker->running());
    EXPECT_EQ(tracker->running()->id, QStringLiteral("n1"));
    EXPECT_EQ(tracker->running()->description, QStringLiteral("New n1"));
    EXPECT_EQ(tracker->running()->workspaceId, ws);
    // The lookup by id and the running entry come out equal in every field, so callers may use
    // either.
    EXPECT_EQ(tracker->entry(QStringLiteral("n1")), tracker->running());
    EXPECT_EQ(entryIdsOf(tracker->entriesOnDay({DayKey{2025, 3, 26}})), QStringList{"n1"});
}

TEST_F(TrackerTest, ANewTimerStopsTheOlderEntryAtTheLaterStart)
{
    const Instant nine = at(2025, 3, 26, 9, 0);
    // The older entry stops at the later of the two starts. With the older one at 9:00, a new
    // start at 10:00 stops it at 10:00, while a new start at 8:00 stops it at 9:00. It then has no
    // length, rather than a stop before its start.
    const struct {
        const char* name;
        bool olderIsQueued; // two creates, else the server's running entry and a create
        Instant newStart;
        Instant olderStop;
    } cases[] = {
        {"server entry, new start later", false, at(2025, 3, 26, 10, 0), at(2025, 3, 26, 10, 0)},
        {"server entry, new start earlier", false, at(2025, 3, 26, 8, 0), nine},
        {"two creates, new start later", true, at(2025, 3, 26, 10, 0), at(2025, 3, 26, 10, 0)},
        {"two creates, new start earlier", true, at(2025, 3, 26, 8, 30), nine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, because open() adds to whatever the store already holds and
        // the creates of the previous case would still be queued.
        store = LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined});
        std::vector<EntryChange> queued;
        // The older create has to be queued first: in the last case it starts later than the new
        // one, so its place in the queue is what makes it the older entry.
        if (c.olderIsQueued) queued.push_back(create("old", nine));
        queued.push_back(create("new", c.newStart));
        open(std::move(queued));
        QuorvelTest::probe(*tracker).setWeeksLoaded(1);
        // The server's list and its running entry are set separately, so a timer that the server
        // has both listed and reported needs both calls.
        if (!c.olderIsQueued) {
            const TimeEntryResponse old = timeEntry(QStringLiteral("old"), nine, std::nullopt);
            QuorvelTest::probe(*tracker).setServerEntries({old});
            QuorvelTest::probe(*tracker).setServerRunning(old);
        }

        const auto entries = tracker->entries();
        // Server entries come before queued creates, and creates keep the order of the queue. The
        // list is not sorted by start: "old" at 9:00 still precedes "new" at 8:30.
        ASSERT_EQ(entryIdsOf(entries), (QStringList{"old", "new"}));
        EXPECT_EQ(entries[0].stop, c.olderStop);
        EXPECT_FALSE(entries[1].stop);
        ASSERT_TRUE(tracker->running());
        EXPECT_EQ(tracker->running()->id, QStringLiteral("new"));
    }
}

TEST_F(TrackerTest, QueuedStopsAndDeletesShowOverTheServerList)
{
    const Instant nine = at(2025, 3, 26, 9, 0);
    const TimeEntryResponse running = timeEntry(QStringLiteral("r"), nine, std::nullopt);
    const TimeEntryResponse done = timeEntry(QStringLiteral("d"), at(2025, 3, 25, 9, 0), at(2025, 3, 25, 10, 0));
    // The first two changes hit entries the server lists. The other two name ids it does not list,
    // and they must neither add an entry nor disturb the rest.
    open({EntryChange::stop(at(2025, 3, 26, 8, 0), QStringLiteral("r"), ws, QStringLiteral("1")),
          EntryChange::delete_(QStringLiteral("d"), ws, QStringLiteral("1")),
          EntryChange::delete_(QStringLiteral("unknown"), ws, std::nullopt),
          EntryChange::stop(nine, QStringLiteral("elsewhere"), ws, std::nullopt)});
    QuorvelTest::probe(*tracker).setWeeksLoaded(1);
    QuorvelTest::probe(*tracker).setServerEntries({running, done});
    QuorvelTest::probe(*tracker).setServerRunning(running);

    // A stop before the start ends the entry at its start; the delete hides
    // an entry the server still lists; changes of unknown entries do nothing.
    const auto entries = tracker->entries();
    ASSERT_EQ(entryIdsOf(entries), QStringList{"r"});
    EXPECT_EQ(entries[0].stop, nine);
    // The server still reports "r" as running; the queued stop alone ends it here.
    EXPECT_FALSE(tracker->running());
    EXPECT_FALSE(tracker->entry(QStringLiteral("d")));
    // serverEntries() gives the list as the server sent it, with no queued change applied, so the
    // deleted entry is still counted.
    EXPECT_EQ(tracker->serverEntries().size(), 2u);
}

TEST_F(TrackerTest, ACreateWithoutABillableFlagTakesItsProjectsFromTheCatalog)
{
    const Instant nine = at(2025, 3, 26, 9, 0);
    const struct {
        const char* id;
        std::optional<QString> projectId;
        bool billable;
    } cases[] = {
        {"billable-project", QStringLiteral("p-bill"), true},
        {"plain-project", QStringLiteral("p-plain"), false},
        {"unknown-project", QStringLiteral("p-gone"), false},
        {"no-project", std::nullopt, false},
    };
    std::vector<EntryChange> queued;
    // Each create has a stop ten minutes after its start. Four open timers would stop one another,
    // and this test is about finished entries that differ only in their project.
    for (const auto& c : cases) queued.push_back(create(c.id, nine, *nine.addingSeconds(600), c.projectId));
    open(std::move(queued));
    QuorvelTest::probe(*tracker).setWeeksLoaded(1);
    // The projects arrive after the queue was opened, so the flag has to be worked out when the
    // entries are read, not when the change was stored. "p-gone" is missing from the catalog and
    // counts as not billable.
    tracker->catalog().setProjects({trackerProject("p-bill", true), trackerProject("p-plain", false)});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto entry = tracker->entry(QString::fromLatin1(c.id));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->isBillable, c.billable);
    }
}

TEST_F(TrackerTest, AnotherWorkspacesRunningEntryIsRunningButNeverListed)
{
    open();
    QuorvelTest::probe(*tracker).setWeeksLoaded(1);
    const TimeEntryResponse elsewhere =
        inAnotherWorkspace(timeEntry(QStringLiteral("x"), at(2025, 3, 26, 9, 0), std::nullopt), QStringLiteral("w2"));
    QuorvelTest::probe(*tracker).setServerRunning(elsewhere);

    // running() hands on the entry whatever its workspace, while the three reads below leave it
    // out. An id taken from running() therefore cannot always be looked up with entry().
    EXPECT_EQ(tracker->running(), elsewhere);
    EXPECT_TRUE(tracker->entries().empty());
    EXPECT_TRUE(tracker->entriesOnDay({DayKey{2025, 3, 26}}).empty());
    EXPECT_FALSE(tracker->entry(QStringLiteral("x")));
}

TEST_F(TrackerTest, EntryPrefersThisWorkspacesRunningEntry)
{
    // The update is queued for an entry that the server's list does not hold, so it can only show
    // if it is laid over the running entry too.
    open({EntryChange::update(
        EntryRequest{.details = EntryDetails{.description = QStringLiteral("Renamed")},
                     .start = at(2025, 3, 26, 9, 0), .stop = std::nullopt, .describeParts = std::nullopt},
        QStringLiteral("r"), ws, QStringLiteral("1"))});
    // The server reports the running entry but has not listed it yet.
    QuorvelTest::probe(*tracker).setServerRunning(timeEntry(QStringLiteral("r"), at(2025, 3, 26, 9, 0), std::nullopt));

    const auto found = tracker->entry(QStringLiteral("r"));
    ASSERT_TRUE(found);
    // The new description proves that entry() returns the running entry with the queued change
    // applied, not the server's copy.
    EXPECT_EQ(found->description, QStringLiteral("Renamed"));
    EXPECT_FALSE(tracker->entry(QStringLiteral("nobody")));
}

// ---- Ranges ----

TEST_F(TrackerTest, EntriesKeepTheLoadedWeeksAndEveryRunningEntry)
{
    open();
    // The fixture's week runs from Monday 24 March 00:00 up to, but not including, Monday 31 March
    // 00:00. Most of these entries sit just inside or just outside such a boundary.
    QuorvelTest::probe(*tracker).setServerEntries({
        timeEntry(QStringLiteral("old-running"), at(2025, 3, 3, 9, 0), std::nullopt),
        timeEntry(QStringLiteral("week-before"), at(2025, 3, 23, 23, 0), at(2025, 3, 24, 1, 0)),
        timeEntry(QStringLiteral("first-instant"), at(2025, 3, 24, 0, 0), at(2025, 3, 24, 1, 0)),
        timeEntry(QStringLiteral("sunday-night"), at(2025, 3, 30, 23, 59), at(2025, 3, 31, 0, 30)),
        timeEntry(QStringLiteral("next-monday"), at(2025, 3, 31, 0, 0), at(2025, 3, 31, 1, 0)),
        timeEntry(QStringLiteral("three-weeks-back"), at(2025, 3, 10, 0, 0), at(2025, 3, 10, 1, 0)),
        timeEntry(QStringLiteral("four-weeks-back"), at(2025, 3, 9, 23, 0), at(2025, 3, 10, 1, 0)),
    });

    // The start alone decides: "week-before" reaches into the 24th but starts on the 23rd, so one
    // loaded week hides it. Three weeks begin on 10 March at 00:00, which keeps "three-weeks-back"
    // and drops the entry that starts an hour earlier. With no weeks loaded the lower bound falls
    // away, but the upper one holds, so "next-monday" is missing in each case. "old-running" has
    // no stop and stays whatever the range.
    const struct {
        qint64 weeksLoaded;
        QStringList shown;
    } cases[] = {
        {0, {"old-running", "week-before", "first-instant", "sunday-night", "three-weeks-back", "four-weeks-back"}},
        {1, {"old-running", "first-instant", "sunday-night"}},
        {2, {"old-running", "week-before", "first-instant", "sunday-night"}},
        {3, {"old-running", "week-before", "first-instant", "sunday-night", "three-weeks-back"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weeksLoaded);
        QuorvelTest::probe(*tracker).setWeeksLoaded(c.weeksLoaded);
        EXPECT_EQ(entryIdsOf(tracker->entries()), c.shown);
    }
}

// The list is made once between changes: readers share it rather than each
// taking a copy. It is made again when the overlay, the loaded weeks or the
// current week moved.
TEST_F(TrackerTest, EntriesAreOneListBetweenChanges)
{
    open({create("queued", at(2025, 3, 26, 9, 0), at(2025, 3, 26, 10, 0))});
    QuorvelTest::probe(*tracker).setWeeksLoaded(1);
    QuorvelTest::probe(*tracker).setServerEntries({
        timeEntry(QStringLiteral("this-week"), at(2025, 3, 25, 9, 0), at(2025, 3, 25, 10, 0)),
        timeEntry(QStringLiteral("week-before"), at(2025, 3, 18, 9, 0), at(2025, 3, 18, 10, 0)),
        timeEntry(QStringLiteral("next-week"), at(2025, 4, 1, 9, 0), at(2025, 4, 1, 10, 0)),
    });

    // Bound as references because the addresses are compared below; two copies would differ even
    // if the tracker shared one list.
    const Tracker::EntryList& first = tracker->entries();
    const Tracker::EntryList& second = tracker->entries();
    EXPECT_EQ(&first, &second);
    // One loaded week leaves out the entry of 18 March, and the end of the current week leaves out
    // that of 1 April.
    EXPECT_EQ(entryIdsOf(second), (QStringList{"this-week", "queued"}));

    // The cases build on one another and depend on their order. The second still shows
    // "week-before" because the first loaded two weeks. In the last the clock stands at 2 April,
    // so the two weeks run from 24 March to 6 April: "week-before" drops out and "next-week" comes
    // in, with no setter called.
    const struct {
        const char* name;
        std::function<void()> change;
        QStringList shown;
    } cases[] = {
        {"a week more loaded", [&] { QuorvelTest::probe(*tracker).setWeeksLoaded(2); },
         {"this-week", "week-before", "queued"}},
        {"the server's entries",
         [&] {
             QuorvelTest::probe(*tracker).setServerEntries({
                 timeEntry(QStringLiteral("week-before"), at(2025, 3, 18, 9, 0), at(2025, 3, 18, 10, 0)),
                 timeEntry(QStringLiteral("next-week"), at(2025, 4, 1, 9, 0), at(2025, 4, 1, 10, 0)),
             });
         },
         {"week-before", "queued"}},
        {"the outbox's queue",
         [&] {
             // The delete reaches the queue later, so the case waits for it. It accepts any change
             // in size and so does not depend on whether the delete is added to the queue or takes
             // the queued create away.
             const std::size_t before = outbox->pending().size();
             tracker->deleteById(QStringLiteral("queued"));
             ASSERT_TRUE(QTest::qWaitFor([&] { return outbox->pending().size() != before; }, 5000));
         },
         {"week-before"}},
        {"the next week begun", [&] { now = at(2025, 4, 2, 12, 0); }, {"next-week"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Read through a new call each time, as a reference taken before the change need not show
        // the list made after it.
        EXPECT_EQ(entryIdsOf(tracker->entries()), c.shown);
    }
}

TEST_F(TrackerTest, EntriesOnDaysOverlapTheirSpan)
{
    open();
    // Set only as the running entry and not in the server's list, so it has to be added to the
    // result, where it comes last.
    const TimeEntryResponse running = timeEntry(QStringLiteral("running"), at(2025, 3, 25, 8, 0), std::nullopt);
    QuorvelTest::probe(*tracker).setServerEntries({
        timeEntry(QStringLiteral("overnight"), at(2025, 3, 25, 23, 0), at(2025, 3, 26, 1, 0)),
        timeEntry(QStringLiteral("to-midnight"), at(2025, 3, 24, 22, 0), at(2025, 3, 25, 0, 0)),
        timeEntry(QStringLiteral("from-midnight"), at(2025, 3, 27, 0, 0), at(2025, 3, 27, 0, 30)),
    });
    QuorvelTest::probe(*tracker).setServerRunning(running);

    // A day runs from midnight up to the next midnight, without the latter: "to-midnight" ends as
    // the 25th begins and is not on it. Several days count as one span from the earliest to the
    // latest, in whatever order they are given, so the 24th and 27th also bring "overnight" from
    // the days between. A running entry has no end, so it shows on the 27th too, although the
    // clock stands at the 26th.
    const struct {
        const char* name;
        std::vector<DayKey> days;
        QStringList shown;
    } cases[] = {
        {"none", {}, {}},
        {"24th", {{2025, 3, 24}}, {"to-midnight"}},
        {"25th", {{2025, 3, 25}}, {"overnight", "running"}},
        {"26th", {{2025, 3, 26}}, {"overnight", "running"}},
        {"27th", {{2025, 3, 27}}, {"from-midnight", "running"}},
        {"in order", {{2025, 3, 24}, {2025, 3, 25}, {2025, 3, 26}}, {"overnight", "to-midnight", "running"}},
        {"out of order", {{2025, 3, 26}, {2025, 3, 24}, {2025, 3, 25}}, {"overnight", "to-midnight", "running"}},
        {"gap between", {{2025, 3, 27}, {2025, 3, 24}}, {"overnight", "to-midnight", "from-midnight", "running"}},
        {"across a year", {{2025, 1, 1}, {2024, 12, 31}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entryIdsOf(tracker->entriesOnDay(c.days)), c.shown);
    }

    // Listed by the server as well, the running entry comes once.
    QuorvelTest::probe(*tracker).setServerEntries({running});
    EXPECT_EQ(entryIdsOf(tracker->entriesOnDay({DayKey{2025, 3, 26}})), QStringList{"running"});
}

// ---- Calendar arithmetic ----

TEST_F(TrackerTest, WeeksAreCalendarDaysInTheUsersZone)
{
    // The hours show that weeks are counted in calendar days. Berlin loses an hour on 30 March
    // 2025, so that week has 7 × 24 − 1 = 167, and the one in which the clocks go back has 169.
    // Offsets work in days as well: 168 hours before Monday 31 March 00:00 would be Sunday 23
    // March 23:00, not Monday the 24th. Likewise 168 hours after Monday 4 March 2024 in New York
    // would be 01:00 on the 11th.
    const struct {
        const char* name;
        const char* zone;
        qint64 weekStart;
        Instant now;
        qint64 offset;
        Instant start;
        Instant end;
        double hours;
    } cases[] = {
        {"spring forward", "Europe/Berlin", 1, springWednesday, 0, at(2025, 3, 24), at(2025, 3, 31), 167},
        {"Sunday weeks end before the change", "Europe/Berlin", 0, springWednesday, 0, at(2025, 3, 23),
         at(2025, 3, 30), 168},
        {"fall back", "Europe/Berlin", 1, at(2025, 10, 22, 12, 0), 0, at(2025, 10, 20), at(2025, 10, 27), 169},
        {"the week before, counted in days", "Europe/Berlin", 1, at(2025, 4, 2, 12, 0), -1, at(2025, 3, 24),
         at(2025, 3, 31), 167},
        {"Monday 00:00 starts its own week", "Europe/Berlin", 1, at(2025, 3, 24), 0, at(2025, 3, 24),
         at(2025, 3, 31), 167},
        {"Sunday night is still last week", "Europe/Berlin", 1, at(2025, 3, 30, 23, 59), 0, at(2025, 3, 24),
         at(2025, 3, 31), 167},
        {"Sunday starts a Sunday week", "Europe/Berlin", 0, at(2025, 3, 30, 23, 59), 0, at(2025, 3, 30),
         at(2025, 4, 6), 167},
        {"next week", "America/New_York", 1, at(2024, 3, 6, 12, 0, 0, "America/New_York"), 1,
         at(2024, 3, 11, 0, 0, 0, "America/New_York"), at(2024, 3, 18, 0, 0, 0, "America/New_York"), 168},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        now = c.now;
        // The zone and the first day of the week belong to the tracker's user time, so each case
        // needs a new tracker. Here 1 starts the week on Monday and 0 on Sunday.
        open({}, QuorvelTest::userTime(c.zone, c.weekStart));
        const auto range = tracker->weekRange(c.offset);
        EXPECT_EQ(range.start, c.start);
        EXPECT_EQ(range.end, c.end);
        // The duration is in seconds, hence the division to get hours.
        EXPECT_DOUBLE_EQ(range.duration() / 3600, c.hours);
    }
}

TEST_F(TrackerTest, TheLoadedRangeStartsAtTheEarliestLoadedWeek)
{
    open();
    // The current week is the first of the loaded ones, so n weeks start n − 1 weeks before it:
    // three weeks start 14 days before 24 March, on the 10th. Zero and negative counts both mean
    // that no range is loaded.
    const struct {
        qint64 weeksLoaded;
        std::optional<Instant> start;
    } cases[] = {
        {-1, std::nullopt},
        {0, std::nullopt},
        {1, at(2025, 3, 24)},
        {3, at(2025, 3, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weeksLoaded);
        QuorvelTest::probe(*tracker).setWeeksLoaded(c.weeksLoaded);
        EXPECT_EQ(tracker->loadedRange(), c.start);
    }
}

TEST_F(TrackerTest, LockedDatesAreDaysInTheUsersZoneBeforeTheLockedDay)
{
    const char* zone = "America/New_York";
    // The day is taken in the user's zone: in UTC the first date would fall on 10 March, which is
    // not before the locked day. Whole dates are compared, so 11 March 2023 is locked although its
    // month and day come later. Only the form "2024-03-10" counts. A value with a one-digit month
    // or a time after it locks nothing, even for 1 March, and an admin is not bound by the lock.
    const struct {
        const char* name;
        std::optional<QString> lockedBefore;
        WorkspaceRole role;
        Instant date;
        bool locked;
    } cases[] = {
        // 23:30 on 9 March in New York is already 10 March in UTC.
        {"the evening before", QStringLiteral("2024-03-10"), WorkspaceRole::member, at(2024, 3, 9, 23, 30, 0, zone),
         true},
        {"the locked day's first instant", QStringLiteral("2024-03-10"), WorkspaceRole::member, at(2024, 3, 10, 0, 0, 0, zone),
         false},
        {"a year earlier", QStringLiteral("2024-03-10"), WorkspaceRole::member, at(2023, 3, 11, 0, 0, 0, zone), true},
        {"an admin", QStringLiteral("2024-03-10"), WorkspaceRole::admin, at(2024, 3, 9, 23, 30, 0, zone), false},
        {"one-digit month", QStringLiteral("2024-3-10"), WorkspaceRole::member, at(2024, 3, 1, 12, 0, 0, zone), false},
        {"a time after the day", QStringLiteral("2024-03-10T00:00"), WorkspaceRole::member,
         at(2024, 3, 1, 12, 0, 0, zone), false},
        {"no day", std::nullopt, WorkspaceRole::member, at(2024, 3, 1, 12, 0, 0, zone), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open({}, QuorvelTest::userTime(zone), c.role);
        // Holds for each row, as a newly opened tracker has no settings yet.
        EXPECT_FALSE(tracker->isDateLocked(c.date)) << "without settings";
        WorkspaceSettingsResponse settings;
        settings.lockedBefore = c.lockedBefore;
        QuorvelTest::probe(*tracker).setSettings(settings);
        EXPECT_EQ(tracker->isDateLocked(c.date), c.locked);
        // The rules are there for an admin too. They carry the loaded settings as they are, even a
        // day that cannot be read, and the role only as whether the user is an admin.
        EXPECT_EQ(tracker->rules(), (EntryRules{settings, c.role == WorkspaceRole::admin}));
    }
}

// ---- Observation ----

TEST_F(TrackerTest, ObservedFieldsNotifyOnlyOnARealChange)
{
    open();
    const TimeEntryResponse entry = timeEntry(QStringLiteral("a"), at(2025, 3, 25, 9, 0), at(2025, 3, 25, 10, 0));
    WorkspaceSettingsResponse settings;
    settings.requireTag = true;

    // Pairs a signal with a step that sets its field. The signal is a member pointer, so one loop
    // can watch them all through QSignalSpy.
    struct Field {
        const char* name;
        void (Tracker::*signal)();
        std::function<void()> change;
    };
    // Each value differs from what a new tracker holds, so the first call of a step is a real
    // change. A value equal to the initial one would give no signal and fail the count.
    const Field fields[] = {
        {"settings", &Tracker::settingsChanged, [&] { QuorvelTest::probe(*tracker).setSettings(settings); }},
        {"weeksLoaded", &Tracker::weeksLoadedChanged, [&] { QuorvelTest::probe(*tracker).setWeeksLoaded(2); }},
        {"state", &Tracker::stateChanged, [&] { QuorvelTest::probe(*tracker).setState(Tracker::LoadState::failed(QStringLiteral("x"))); }},
        {"isLoadingMore", &Tracker::isLoadingMoreChanged, [&] { QuorvelTest::probe(*tracker).setIsLoadingMore(true); }},
        {"serverEntries", &Tracker::serverEntriesChanged, [&] { QuorvelTest::probe(*tracker).setServerEntries({entry}); }},
        {"serverRunning", &Tracker::serverRunningChanged, [&] { QuorvelTest::probe(*tracker).setServerRunning(entry); }},
        {"calendarDays", &Tracker::calendarDaysChanged, [&] { QuorvelTest::probe(*tracker).setCalendarDays({DayKey{2025, 3, 25}}); }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        QSignalSpy spy(tracker.get(), f.signal);
        // Run twice on purpose: a count of one shows both that the change was signalled and that
        // setting an equal value again was not.
        f.change();
        f.change();
        EXPECT_EQ(spy.count(), 1);
    }

    // Failed states differ by their text.
    QSignalSpy state(tracker.get(), &Tracker::stateChanged);
    // The table left the state failed with "x". The first call changes only the text and must
    // signal; the second sets an equal state and must not.
    QuorvelTest::probe(*tracker).setState(Tracker::LoadState::failed(QStringLiteral("y")));
    QuorvelTest::probe(*tracker).setState(Tracker::LoadState::failed(QStringLiteral("y")));
    EXPECT_EQ(state.count(), 1);
}

TEST_F(TrackerTest, VisibleChangedFollowsWhatTheOverlayReads)
{
    open();
    const TimeEntryResponse entry = timeEntry(QStringLiteral("a"), at(2025, 3, 25, 9, 0), std::nullopt);
    QSignalSpy visible(tracker.get(), &Tracker::visibleChanged);

    // The steps share one tracker, so "the same entries" is a repeat only because it follows the
    // first step. Tags, settings and loaded weeks are no input of the overlay and stay silent.
    // Loading more weeks can still change entries(), so a view of that list has to follow
    // weeksLoadedChanged as well.
    const struct {
        const char* name;
        std::function<void()> step;
        int fires;
    } steps[] = {
        {"server entries", [&] { QuorvelTest::probe(*tracker).setServerEntries({entry}); }, 1},
        {"the same entries", [&] { QuorvelTest::probe(*tracker).setServerEntries({entry}); }, 0},
        {"server running", [&] { QuorvelTest::probe(*tracker).setServerRunning(entry); }, 1},
        {"catalog projects", [&] { tracker->catalog().setProjects({trackerProject("p", true)}); }, 1},
        {"catalog tags", [&] { tracker->catalog().setTags({{QStringLiteral("t"), QStringLiteral("Tag")}}); }, 0},
        {"settings", [&] { QuorvelTest::probe(*tracker).setSettings(WorkspaceSettingsResponse{}); }, 0},
        {"weeks loaded", [&] { QuorvelTest::probe(*tracker).setWeeksLoaded(4); }, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Cleared before each step, so the count belongs to that step alone.
        visible.clear();
        s.step();
        EXPECT_EQ(visible.count(), s.fires);
    }
}

// Reads between changes share one overlay; a change of any of its inputs
// (the server's lists, the outbox's queue, the outbox itself, the catalog's
// projects) lays it anew at the next read, which shows the change.
TEST_F(TrackerTest, ReadsBetweenChangesShareOneOverlay)
{
    open({create("n1", at(2025, 3, 26, 9, 0)), create("n2", at(2025, 3, 26, 11, 0), at(2025, 3, 26, 12, 0))});
    QuorvelTest::probe(*tracker).setWeeksLoaded(1);
    // setEnabled() is not const while the category is handed out as const, hence the cast. The
    // setting outlasts this test, so the last lines switch it off again.
    auto& category = const_cast<QLoggingCategory&>(QuorvelKit::Performance::category());
    category.setEnabled(QtDebugMsg, true);
    int begins = 0;
    int ends = 0;
    // The recorder holds references to the two counters, so it must be taken away before they go
    // out of scope.
    QuorvelKit::Performance::setRecorder([&](const QuorvelKit::Performance::Mark& mark) {
        // Other measurements may be reported to the same recorder; only the one with this name
        // counts how often the overlay is laid.
        if (QLatin1String(mark.name) != QLatin1String("Tracker entries")) return;
        if (mark.kind == QuorvelKit::Performance::Mark::Kind::begin) ++begins;
        if (mark.kind == QuorvelKit::Performance::Mark::Kind::end) ++ends;
    });
    // Five kinds of read, twice over, make ten reads. Were one of them to lay its own overlay, the
    // count would rise above one.
    const auto readAll = [&] {
        for (int round = 0; round < 2; ++round) {
            (void)tracker->overlay();
            (void)tracker->running();
            (void)tracker->entries();
            (void)tracker->entriesOnDay({DayKey{2025, 3, 26}});
            (void)tracker->entry(QStringLiteral("n1"));
        }
    };

    readAll();
    // The reads above are the first since the recorder was set, so this one pass is the overlay
    // being laid for the opened queue. The equal count of ends shows that the measurement was also
    // closed.
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);

    const TimeEntryResponse server = timeEntry(QStringLiteral("s1"), at(2025, 3, 26, 7, 0), at(2025, 3, 26, 8, 0));
    // The order matters here too. The delete needs the outbox, so the case that destroys it comes
    // last. By then "s1" from the first case is all that remains, because "n1" and its running
    // timer existed only in the queue.
    const struct {
        const char* name;
        std::function<void()> change;
        std::function<void()> shows;
    } cases[] = {
        {"server entries", [&] { QuorvelTest::probe(*tracker).setServerEntries({server}); },
         [&] { EXPECT_TRUE(tracker->entry(QStringLiteral("s1"))); }},
        {"catalog projects", [&] { tracker->catalog().setProjects({trackerProject("p", true)}); },
         [&] { EXPECT_EQ(tracker->catalog().projects().size(), 1u); }},
        {"the outbox's queue",
         [&] {
             const std::size_t before = outbox->pending().size();
             tracker->deleteById(QStringLiteral("n2"));
             // A failed ASSERT leaves only this lambda, not the test, so the recorder is still
             // removed at the end.
             ASSERT_TRUE(QTest::qWaitFor([&] { return outbox->pending().size() != before; }, 5000));
         },
         [&] { EXPECT_FALSE(tracker->entry(QStringLiteral("n2"))); }},
        {"the outbox gone", [&] { outbox.reset(); },
         [&] {
             EXPECT_FALSE(tracker->running());
             EXPECT_EQ(entryIdsOf(tracker->entries()), QStringList{"s1"});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Reset after the change and just before the reads, so that work done during the change
        // itself is not counted.
        begins = 0;
        ends = 0;
        readAll();
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(ends, 1);
        c.shows();
    }

    // The recorder is shared by the whole process. Left in place, it would write to counters that
    // no longer exist as soon as a later test is measured.
    QuorvelKit::Performance::setRecorder({});
    category.setEnabled(QtDebugMsg, false);
}
