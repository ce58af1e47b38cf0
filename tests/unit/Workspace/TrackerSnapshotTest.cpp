// The snapshot document: its stored form, what a reader accepts, and how a
// tracker restores and writes it (an in-memory store; nothing is sent).
#include "Workspace/TrackerSnapshot.h"

#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "support/Async.h"
#include "support/TimeEntries.h"
#include "support/TrackerProbe.h"

#include "TrackerPieces.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using QuorvelAPI::ClientResponse;
using QuorvelAPI::Instant;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TagResponse;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::WorkspaceRole;
using QuorvelAPI::WorkspaceSettingsResponse;
using QuorvelAPI::WorkspaceSummary;
using QuorvelKit::EntryChange;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::LocalStore;
using QuorvelKit::Outbox;
using QuorvelKit::Tracker;
using QuorvelTest::at;
using QuorvelTest::timeEntry;
using QuorvelTest::TrackerPieces::ws;

namespace {

// A Wednesday, so that its week begins on Monday, 24 March, the weekStart of fullSnapshot.
const Instant springWednesdayNoon = at(2025, 3, 26, 12, 0);

// Built in UTC on purpose: the expected number of seconds is absolute and would shift with any
// other time zone.
Instant utcMidnight(int y, int mo, int d)
{
    return Instant::fromMillis(QDateTime(QDate(y, mo, d), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
}

ProjectResponse snapshotProject(const char* id)
{
    ProjectResponse p;
    p.id = QString::fromLatin1(id);
    p.name = QStringLiteral("Project ") + p.id;
    p.color = QStringLiteral("#0B83D9");
    return p;
}

WorkspaceSettingsResponse snapshotSettings()
{
    WorkspaceSettingsResponse s;
    s.name = QStringLiteral("Work");
    s.currency = QStringLiteral("EUR");
    s.requireDescription = true;
    s.lockedBefore = QStringLiteral("2025-03-01");
    return s;
}

// Fills each field, including the optional running entry and settings, so that a round trip can
// show the loss of any one. The tests derive their variants from it by changing or removing single
// values.
Tracker::Snapshot fullSnapshot()
{
    Tracker::Snapshot s;
    s.weekStart = at(2025, 3, 24);
    s.entries = {timeEntry(QStringLiteral("e1"), at(2025, 3, 24, 9, 0), at(2025, 3, 24, 10, 0))};
    s.running = timeEntry(QStringLiteral("r1"), at(2025, 3, 26, 9, 0), std::nullopt);
    s.settings = snapshotSettings();
    s.projects = {snapshotProject("p1")};
    s.clients = {ClientResponse{.id = QStringLiteral("c1"), .name = QStringLiteral("Acme")}};
    s.tags = {TagResponse{.id = QStringLiteral("t1"), .name = QStringLiteral("Focus")}};
    return s;
}

// Text that does not parse gives an empty object, so a broken encoding shows up as missing keys.
QJsonObject storedObject(const Tracker::Snapshot& snapshot)
{
    return QJsonDocument::fromJson(snapshot.encoded()).object();
}

} // namespace

// ---- The stored form ----

TEST(TrackerSnapshotCoding, DatesAreSecondsSince2001)
{
    Tracker::Snapshot s;
    s.weekStart = utcMidnight(2024, 1, 1);
    s.entries = {timeEntry(QStringLiteral("e1"), utcMidnight(2024, 1, 1), std::nullopt)};
    const QJsonObject stored = storedObject(s);
    // From the start of 2001 to the start of 2024 there are 23 years with 5 leap days: 23 × 365 +
    // 5 = 8400 days, times 86400 seconds is 725760000.
    EXPECT_EQ(stored.value("weekStart").toDouble(), 725760000.0);
    const QJsonObject entry = stored.value("entries").toArray().at(0).toObject();
    EXPECT_EQ(entry.value("start"), QJsonValue(725760000.0));
    EXPECT_TRUE(entry.value("start").isDouble()) << "never ISO text";
}

TEST(TrackerSnapshotCoding, WritesCompactlyAndLeavesOutWhatIsAbsent)
{
    Tracker::Snapshot s = fullSnapshot();
    // Line breaks inside texts are escaped in JSON, so a raw one could only come from indented
    // output.
    EXPECT_FALSE(s.encoded().contains('\n'));
    // QJsonObject lists its keys in sorted order, so this checks which keys exist and not the
    // order of writing.
    EXPECT_EQ(storedObject(s).keys(),
              (QStringList{"clients", "entries", "projects", "running", "settings", "tags", "weekStart"}));

    s.running.reset();
    s.settings.reset();
    // The keys of the two optional fields are gone altogether, not written as null, although a
    // reader takes both forms.
    EXPECT_EQ(storedObject(s).keys(), (QStringList{"clients", "entries", "projects", "tags", "weekStart"}));
}

TEST(TrackerSnapshotCoding, RoundTripsEveryField)
{
    const Tracker::Snapshot s = fullSnapshot();
    const auto back = Tracker::Snapshot::decoded(s.encoded());
    // Ends the test if the document does not read, since the optional is dereferenced next.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    EXPECT_EQ(back->running->start, s.running->start);
}

TEST(TrackerSnapshotCoding, WhatAReaderAccepts)
{
    const QJsonObject full = storedObject(fullSnapshot());
    // An edit changes one thing in a complete document. The flags for running and settings count
    // only when the document is expected to read.
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> edit;
        bool reads;
        bool running;
        bool settings;
    };
    // A part that is present but does not read spoils the whole snapshot, even the running entry,
    // which may be missing. A reader must not drop such an entry silently and go on with the rest.
    const std::vector<Case> cases{
        {"as written", [](QJsonObject&) {}, true, true, true},
        // May be absent or null.
        {"no running", [](QJsonObject& o) { o.remove("running"); }, true, false, true},
        {"null running", [](QJsonObject& o) { o.insert("running", QJsonValue::Null); }, true, false, true},
        {"no settings", [](QJsonObject& o) { o.remove("settings"); }, true, true, false},
        {"null settings", [](QJsonObject& o) { o.insert("settings", QJsonValue::Null); }, true, true, false},
        {"another key", [](QJsonObject& o) { o.insert("later", 1); }, true, true, true},
        // Required: without any of them there is no snapshot.
        {"no entries", [](QJsonObject& o) { o.remove("entries"); }, false, false, false},
        {"no weekStart", [](QJsonObject& o) { o.remove("weekStart"); }, false, false, false},
        {"no projects", [](QJsonObject& o) { o.remove("projects"); }, false, false, false},
        {"no clients", [](QJsonObject& o) { o.remove("clients"); }, false, false, false},
        {"no tags", [](QJsonObject& o) { o.remove("tags"); }, false, false, false},
        {"null entries", [](QJsonObject& o) { o.insert("entries", QJsonValue::Null); }, false, false, false},
        {"weekStart as text", [](QJsonObject& o) { o.insert("weekStart", "2025-03-24T00:00:00Z"); }, false, false,
         false},
        {"an entry that does not read",
         [](QJsonObject& o) {
             // Qt's JSON getters return copies, so the changed entry has to be put back into the
             // array and the array back into the object.
             QJsonArray entries = o.value("entries").toArray();
             QJsonObject e = entries.at(0).toObject();
             e.remove("id");
             entries.replace(0, e);
             o.insert("entries", entries);
         },
         false, false, false},
        {"a running entry that does not read",
         [](QJsonObject& o) {
             // Times are stored as numbers, so a text in this place cannot be read.
             QJsonObject e = o.value("running").toObject();
             e.insert("start", "today");
             o.insert("running", e);
         },
         false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits its own copy; otherwise a key removed by one would be missing in those
        // after it.
        QJsonObject edited = full;
        c.edit(edited);
        const auto read = Tracker::Snapshot::decoded(QJsonDocument(edited).toJson(QJsonDocument::Compact));
        ASSERT_EQ(read.has_value(), c.reads);
        // Refused documents have nothing further to compare.
        if (!read) continue;
        EXPECT_EQ(read->running.has_value(), c.running);
        EXPECT_EQ(read->settings.has_value(), c.settings);
        EXPECT_EQ(read->entries.size(), 1u);
    }
    EXPECT_FALSE(Tracker::Snapshot::decoded("not json"));
    // Valid JSON, but an array at the top level is no snapshot.
    EXPECT_FALSE(Tracker::Snapshot::decoded("[]"));
}

// ---- Restoring and writing ----

namespace {

// Runs a tracker over a store in memory that outlives each reopening, so a test can prepare
// documents and queued changes first and then see what a new tracker makes of them.
class TrackerSnapshotTest : public ::testing::Test {
protected:
    void open(std::vector<EntryChange> queued = {})
    {
        // The tracker points into the old outbox and so must be destroyed before it is replaced.
        tracker.reset();
        // Queued changes have to be in the store before the outbox is opened over it, as if an
        // earlier run had left them there.
        for (auto& change : queued) QuorvelTest::waitFor(store->appendOutbox(std::move(change)));
        outbox = QuorvelTest::waitFor(Outbox::init(nullptr, store));
        tracker = std::make_unique<Tracker>(
            nullptr, outbox.get(), store,
            WorkspaceSummary{ws, QStringLiteral("o1"), QStringLiteral("Work"), WorkspaceRole::member},
            QuorvelTest::userTime());
        // The week that counts as the current one follows from this clock, not from the date of
        // the test run.
        tracker->setClock([this] { return now; });
    }

    void storeSnapshot(const Tracker::Snapshot& s)
    {
        QuorvelTest::waitFor(store->saveDocumentData(s.encoded(), Tracker::Snapshot::documentKey(ws)));
    }
    // Reads the row with plain SQL and a spelled-out key, so the tests also pin down the stored
    // key and the column type, which a changed documentKey would otherwise hide.
    std::optional<QByteArray> storedDocument()
    {
        const auto rows = QuorvelTest::waitFor(
            store->execute(QStringLiteral("SELECT value FROM document WHERE key = ?"), {QStringLiteral("workspace:w1")}));
        if (rows.empty()) return std::nullopt;
        const auto* blob = std::get_if<QByteArray>(&rows.front().front());
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the null pointer is handled below.
        EXPECT_TRUE(blob) << "stored as a BLOB";
        return blob ? std::optional(*blob) : std::nullopt;
    }

    // Declared first and so destroyed last, after the tracker and the outbox that use it.
    std::shared_ptr<LocalStore> store{LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<Outbox> outbox;
    std::unique_ptr<Tracker> tracker;
    Instant now = springWednesdayNoon;
};

} // namespace

TEST_F(TrackerSnapshotTest, ASnapshotOfThisWeekRestoresEverything)
{
    storeSnapshot(fullSnapshot());
    open();
    // Both server lists are in place before either tells of its change.
    std::optional<TimeEntryResponse> runningWhenEntriesChanged;
    // Connected after open, which creates the tracker, and before the restore, which sends the
    // signal.
    QObject::connect(tracker.get(), &Tracker::serverEntriesChanged, tracker.get(),
                     [&] { runningWhenEntriesChanged = tracker->serverRunning(); });
    QuorvelTest::waitFor(tracker->restoreSnapshot());
    EXPECT_EQ(runningWhenEntriesChanged, fullSnapshot().running);

    EXPECT_EQ(tracker->state(), Tracker::LoadState::loaded());
    // The restored week counts as loaded even though no server was asked.
    EXPECT_EQ(tracker->weeksLoaded(), 1);
    EXPECT_EQ(tracker->serverEntries(), fullSnapshot().entries);
    EXPECT_EQ(tracker->serverRunning(), fullSnapshot().running);
    EXPECT_EQ(tracker->settings(), snapshotSettings());
    EXPECT_EQ(tracker->catalog().projects(), fullSnapshot().projects);
    EXPECT_EQ(tracker->catalog().clients(), fullSnapshot().clients);
    EXPECT_EQ(tracker->catalog().tags(), fullSnapshot().tags);
    // With nothing queued, the running entry the tracker shows is the server's own.
    ASSERT_TRUE(tracker->running());
    EXPECT_EQ(tracker->running()->id, QStringLiteral("r1"));
}

TEST_F(TrackerSnapshotTest, ASnapshotOfLastWeekKeepsAllButItsEntries)
{
    Tracker::Snapshot last = fullSnapshot();
    // The Monday one week before the current one. The entry inside still dates from 24 March,
    // which lies in the current week, so it is the snapshot's weekStart that decides and not the
    // dates of its entries.
    last.weekStart = at(2025, 3, 17);
    storeSnapshot(last);
    open();
    QuorvelTest::waitFor(tracker->restoreSnapshot());

    EXPECT_EQ(tracker->state(), Tracker::LoadState::loaded());
    EXPECT_EQ(tracker->weeksLoaded(), 1);
    EXPECT_TRUE(tracker->serverEntries().empty());
    // The running entry, the settings and the catalog do not belong to a week, so they remain of
    // use from an older snapshot.
    EXPECT_EQ(tracker->serverRunning(), last.running);
    EXPECT_EQ(tracker->settings(), snapshotSettings());
    EXPECT_EQ(tracker->catalog().projects(), last.projects);
}

TEST_F(TrackerSnapshotTest, NoSnapshotOrAnUnreadableOneChangesNothing)
{
    // The empty value stands for no document and must come first, because the store is kept
    // between the rounds. The second is valid JSON that lacks the required lists.
    for (const QByteArray& stored : {QByteArray(), QByteArray("{\"weekStart\":1}")}) {
        SCOPED_TRACE(stored.toStdString());
        if (!stored.isEmpty()) QuorvelTest::waitFor(store->saveDocumentData(stored, Tracker::Snapshot::documentKey(ws)));
        open();
        QuorvelTest::waitFor(tracker->restoreSnapshot());
        // The tracker stays as it was built, still loading and with no week, so a failed restore
        // is not taken for an empty but loaded week.
        EXPECT_EQ(tracker->state(), Tracker::LoadState::loading());
        EXPECT_EQ(tracker->weeksLoaded(), 0);
        EXPECT_FALSE(tracker->serverRunning());
    }
}

TEST_F(TrackerSnapshotTest, WritesOnlyWhileLoaded)
{
    open();
    // Gives the tracker something to write, so a missing document is due to its state and not to a
    // lack of data.
    QuorvelTest::probe(*tracker).setServerRunning(fullSnapshot().running);
    QuorvelTest::waitFor(tracker->writeSnapshot());
    EXPECT_FALSE(storedDocument()) << "loading";

    QuorvelTest::probe(*tracker).setState(Tracker::LoadState::failed(QStringLiteral("Down")));
    QuorvelTest::waitFor(tracker->writeSnapshot());
    EXPECT_FALSE(storedDocument()) << "failed";

    // Only the state changes here; the same running entry is now written.
    QuorvelTest::probe(*tracker).setState(Tracker::LoadState::loaded());
    QuorvelTest::waitFor(tracker->writeSnapshot());
    ASSERT_TRUE(storedDocument());
    const auto back = Tracker::Snapshot::decoded(*storedDocument());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->running, fullSnapshot().running);
}

TEST_F(TrackerSnapshotTest, TheDocumentHoldsTheServersEntriesOfThisWeekOnly)
{
    // Has no stop, so the queue itself contains a running entry that the server does not know.
    const EntryRequest queued{.details = EntryDetails{.description = QStringLiteral("Queued")},
                              .start = at(2025, 3, 26, 10, 0), .stop = std::nullopt, .describeParts = std::nullopt};
    // One queued change adds an entry and the other deletes a server entry of this week. Neither
    // may leave a trace in the document.
    open({EntryChange::create(queued, QStringLiteral("q1"), ws),
          EntryChange::delete_(QStringLiteral("this"), ws, QStringLiteral("1"))});
    // The first entry lies in the last hour before the week and the second starts exactly at its
    // first moment, which tests the lower bound from both sides. The third is from the following
    // week and is kept too, so only entries before the start of the week are left out.
    QuorvelTest::probe(*tracker).setServerEntries({timeEntry(QStringLiteral("before"), at(2025, 3, 23, 23, 0), at(2025, 3, 23, 23, 30)),
                               timeEntry(QStringLiteral("this"), at(2025, 3, 24, 0, 0), at(2025, 3, 24, 1, 0)),
                               timeEntry(QStringLiteral("next"), at(2025, 4, 2, 9, 0), at(2025, 4, 2, 10, 0))});
    QuorvelTest::probe(*tracker).setState(Tracker::LoadState::loaded());
    // Three server entries less the deleted one plus the queued one make three. This shows that
    // the queue is in effect before the document is written.
    ASSERT_EQ(tracker->overlay().entries.size(), 3u) << "the queue shows";

    QuorvelTest::waitFor(tracker->writeSnapshot());
    // A missing document becomes empty bytes, which do not decode, so the check below fails
    // instead of an empty optional being read.
    const auto back = Tracker::Snapshot::decoded(storedDocument().value_or(QByteArray()));
    ASSERT_TRUE(back);
    // Derived from the clock: Wednesday, 26 March, belongs to the week of Monday, 24 March.
    EXPECT_EQ(back->weekStart, at(2025, 3, 24));
    QStringList ids;
    for (const auto& e : back->entries) ids << e.id;
    // The entry "this" is still written despite its queued deletion. The queue has its own rows in
    // the store and is laid over the server's entries again after a restart, so the document must
    // hold them unchanged.
    EXPECT_EQ(ids, (QStringList{"this", "next"}));
    // The queued q1 runs only in the overlay; the server has no running entry, so none is written.
    EXPECT_FALSE(back->running);
}
