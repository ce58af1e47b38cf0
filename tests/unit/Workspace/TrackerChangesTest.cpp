// The one change each single-entry operation builds, and the stop's check of
// the entry rules (an in-memory store; nothing is sent). How the server's
// lists take the outbox's reports: ServerEntriesTest.
#include "Workspace/TrackerChanges.h"

#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/TimeEntries.h"
#include "support/TrackerProbe.h"

#include "TrackerPieces.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using QuorvelAPI::Instant;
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
using QuorvelTest::TrackerPieces::describedRequest;
using QuorvelTest::TrackerPieces::ws;
namespace Changes = QuorvelKit::TrackerChanges;

namespace {

// The fixed project, tag and billable flag give the entry details worth copying, so a continued or
// duplicated entry that lost them would not match.
TimeEntryResponse inWorkspace(TimeEntryResponse entry, const QString& workspace, const QString& version)
{
    entry.workspaceId = workspace;
    entry.version = version;
    entry.projectId = QStringLiteral("p1");
    entry.tagIds = {QStringLiteral("t1")};
    entry.isBillable = true;
    return entry;
}

} // namespace

TEST(TrackerChangeBuilders, NewIdsAreCanonicalLowerCaseUuids)
{
    // The third group must begin with 4, the version of a random UUID, and the fourth with 8, 9, a
    // or b, its variant. Upper case and surrounding braces do not match.
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = Changes::newEntryId();
        EXPECT_TRUE(canonical.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // The set drops repeats, so 50 members mean that all 50 ids differ.
    EXPECT_EQ(seen.size(), 50);
}

TEST(TrackerChangeBuilders, OneChangePerOperation)
{
    // Three distinct times tell the operations apart: a continued entry starts at now, while a
    // duplicate keeps nine and ten.
    const Instant nine = at(2025, 3, 26, 9, 0);
    const Instant ten = at(2025, 3, 26, 10, 0);
    const Instant now = at(2025, 3, 26, 12, 0);
    // Entries of another workspace keep their own workspace id and version.
    const TimeEntryResponse stopped = inWorkspace(timeEntry(QStringLiteral("e1"), nine, ten), QStringLiteral("w2"),
                                                  QStringLiteral("v7"));
    const TimeEntryResponse running = inWorkspace(timeEntry(QStringLiteral("r1"), nine, std::nullopt),
                                                  QStringLiteral("w2"), QStringLiteral("v3"));
    const EntryRequest edited = describedRequest(QStringLiteral("Edited"), nine, ten);
    const EntryDetails details{.description = QStringLiteral("Timer"), .projectId = QStringLiteral("p9")};

    struct Case {
        const char* name;
        EntryChange built;
        EntryChange expected;
    };
    // The tracker's workspace is w1 and the entries live in w2, so each expected change shows
    // which id is used. Start, continue and the creates take the tracker's; stop, update,
    // duplicate and delete take the entry's. Deleting by id stays in the given workspace and reads
    // only the version v7 from the entry. A stop at 8:00 for an entry begun at 9:00 becomes 9:00,
    // so no entry ends before it starts.
    const std::vector<Case> cases{
        {"start: a running create in the tracker's workspace", Changes::start(ws, details, nine, "n1"),
         EntryChange::create(EntryRequest{.details = details, .start = nine, .stop = std::nullopt,
                                          .describeParts = std::nullopt},
                             "n1", ws)},
        {"stop: at the given time", Changes::stop(running, ten), EntryChange::stop(ten, "r1", "w2", "v3")},
        {"stop: before the start is the start", Changes::stop(running, at(2025, 3, 26, 8, 0)),
         EntryChange::stop(nine, "r1", "w2", "v3")},
        {"update: the entry's id, workspace and version", Changes::update(stopped, edited),
         EntryChange::update(edited, "e1", "w2", "v7")},
        {"save: without an entry, a create under the caller's id", Changes::save(ws, std::nullopt, edited, "given"),
         EntryChange::create(edited, "given", ws)},
        {"save: with an entry, its update", Changes::save(ws, stopped, edited, "given"),
         EntryChange::update(edited, "e1", "w2", "v7")},
        {"continue: the entry's details from now, in the tracker's workspace",
         Changes::continuing(ws, stopped, now, "n2"),
         EntryChange::create(EntryRequest{.details = QuorvelKit::details(stopped), .start = now, .stop = std::nullopt,
                                          .describeParts = std::nullopt},
                             "n2", ws)},
        {"duplicate: the same times in the entry's own workspace", *Changes::duplicate(stopped, "n3"),
         EntryChange::create(EntryRequest{.details = QuorvelKit::details(stopped), .start = nine, .stop = ten,
                                          .describeParts = std::nullopt},
                             "n3", "w2")},
        {"delete: the entry's id, workspace and version", Changes::remove(stopped),
         EntryChange::delete_("e1", "w2", "v7")},
        {"create: the request under a new id", Changes::create(ws, edited, "n4"),
         EntryChange::create(edited, "n4", ws)},
        {"delete by id: the visible entry's version", Changes::removeById(ws, "e1", stopped),
         EntryChange::delete_("e1", ws, "v7")},
        {"delete by id: an unknown id without a version", Changes::removeById(ws, "gone", std::nullopt),
         EntryChange::delete_("gone", ws, std::nullopt)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole changes are compared, so a wrong id, workspace, version or time fails, not only a
        // wrong kind of change.
        EXPECT_EQ(c.built, c.expected);
    }
    // A duplicate needs a stop time to copy; without one the result is empty, and a caller has to
    // check it before use.
    EXPECT_FALSE(Changes::duplicate(running, "n5")) << "a running entry is not duplicated";
    // Index 0 is the create alternative, which the std::get below relies on: it throws if the
    // variant holds another kind.
    EXPECT_FALSE(Changes::start(ws, details, nine, "n1").value.index() != 0);
    EXPECT_FALSE(std::get<EntryChange::CreateChange>(Changes::start(ws, details, nine, "n1").value)
                     .request.describeParts);
}

// ---- The tracker over a queue stored beforehand ----

namespace {

class TrackerChangesTest : public ::testing::Test {
protected:
    // Can be called again within a test: the store stays, and a new outbox and tracker are built
    // over it.
    void open(WorkspaceRole role = WorkspaceRole::member)
    {
        // The tracker holds a plain pointer to the outbox, so it has to go before the outbox is
        // replaced.
        tracker.reset();
        // The outbox is opened from the store and must be ready before the tracker receives its
        // pointer.
        outbox = QuorvelTest::waitFor(Outbox::init(nullptr, store));
        tracker = std::make_unique<Tracker>(
            nullptr, outbox.get(), store,
            WorkspaceSummary{ws, QStringLiteral("o1"), QStringLiteral("Work"), role}, QuorvelTest::userTime());
        // The clock reads the member at each call, so a test can move the time by assigning now.
        tracker->setClock([this] { return now; });
    }

    // Members are destroyed in reverse order: first the tracker, then the outbox it points to,
    // then this hold on the store.
    std::shared_ptr<LocalStore> store{LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<Outbox> outbox;
    std::unique_ptr<Tracker> tracker;
    Instant now = at(2025, 3, 26, 12, 0);
};

} // namespace

TEST_F(TrackerChangesTest, AStopThatLacksRequiredDetailsSendsNothing)
{
    open();
    WorkspaceSettingsResponse settings;
    // This is the one rule the entry breaks, because its description is cleared below.
    settings.requireDescription = true;
    QuorvelTest::probe(*tracker).setSettings(settings);
    TimeEntryResponse running = timeEntry(QStringLiteral("r"), at(2025, 3, 26, 10, 0), std::nullopt);
    running.description.clear();
    QuorvelTest::probe(*tracker).setServerRunning(running);

    const Tracker::StopOutcome outcome = QuorvelTest::waitFor(tracker->stopTimer(now));
    // The outcome carries the running entry itself, so a caller can ask for the missing details
    // without looking it up again.
    EXPECT_EQ(outcome, Tracker::StopOutcome{Tracker::StopOutcome::NeedsDetails{running}});
    EXPECT_TRUE(outbox->pending().empty());
    // Looks at the stored rows as well as the queue in memory. If the load gives no value, the
    // fallback list has one row, so a failed read cannot pass for an empty queue.
    EXPECT_EQ(QuorvelTest::waitFor(store->loadOutbox()).value_or(std::vector<LocalStore::OutboxRow>{1}).size(), 0u);

    // Nothing runs: stopped, and nothing queued.
    QuorvelTest::probe(*tracker).setServerRunning(std::nullopt);
    // The rule about descriptions is still set, but without a running entry there is nothing to
    // check it against.
    EXPECT_TRUE(QuorvelTest::waitFor(tracker->stopTimer(now)).is<Tracker::StopOutcome::Stopped>());
    EXPECT_TRUE(outbox->pending().empty());
}
