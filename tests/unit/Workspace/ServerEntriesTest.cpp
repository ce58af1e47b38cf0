// The tracker's copy of the server's lists as a plain value: folding fetched
// ranges in, and taking the outbox's answers.
#include "Workspace/ServerEntries.h"

#include "Entries/EntryChange.h"
#include "support/TimeEntries.h"

#include "TrackerPieces.h"

#include <gtest/gtest.h>

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::EntryChange;
using QuorvelKit::ServerEntries;
using QuorvelTest::at;
using QuorvelTest::timeEntry;
using QuorvelTest::TrackerPieces::describedRequest;
using QuorvelTest::TrackerPieces::ws;

namespace {

// Serves as the current time when an answer is applied. The start times in the tests below are
// placed around this noon.
const Instant sentAt = at(2025, 3, 26, 12, 0);

// Keeps list order and repeated ids, so the tests can check both.
QStringList serverEntryIds(const ServerEntries& server)
{
    QStringList list;
    for (const auto& e : server.entries) list.push_back(e.id);
    return list;
}

} // namespace

TEST(ServerEntries, AFetchedRangeReplacesWhatStartedInIt)
{
    // The range includes its start and excludes its end. "deleted-elsewhere" starts exactly at the
    // first instant and goes; "at-end" starts exactly at the last and stays.
    const Instant from = at(2025, 3, 24);
    const Instant to = at(2025, 3, 31);
    // Starts inside the range but is missing from the fetched list. It is held apart from the
    // entries, and the fold leaves it alone.
    const TimeEntryResponse running = timeEntry(QStringLiteral("r"), at(2025, 3, 26, 9, 0), std::nullopt);
    ServerEntries server{ws,
                         {
                             timeEntry(QStringLiteral("before"), at(2025, 3, 23, 9, 0), at(2025, 3, 23, 10, 0)),
                             timeEntry(QStringLiteral("deleted-elsewhere"), from, at(2025, 3, 24, 1, 0)),
                             timeEntry(QStringLiteral("kept"), at(2025, 3, 25, 9, 0), at(2025, 3, 25, 10, 0)),
                             timeEntry(QStringLiteral("moved-in"), at(2025, 3, 20, 9, 0), at(2025, 3, 20, 10, 0)),
                             timeEntry(QStringLiteral("at-end"), to, at(2025, 3, 31, 1, 0)),
                         },
                         running};
    TimeEntryResponse kept = timeEntry(QStringLiteral("kept"), at(2025, 3, 25, 9, 0), at(2025, 3, 25, 11, 0));
    TimeEntryResponse moved = timeEntry(QStringLiteral("moved-in"), at(2025, 3, 27, 9, 0), at(2025, 3, 27, 10, 0));

    server.replace({moved, kept}, from, to);
    // Entries that stay keep their order, and the fetched ones follow in the order the server
    // gave, not sorted by time. "moved-in" used to start on 20 March, outside the range, so its
    // old copy is dropped because of its id, not its start.
    EXPECT_EQ(serverEntryIds(server), (QStringList{"before", "at-end", "moved-in", "kept"}));
    EXPECT_EQ(server.entries[3], kept);
    EXPECT_EQ(server.running, running);

    // The same fetch again changes nothing.
    const ServerEntries once = server;
    server.replace({moved, kept}, from, to);
    EXPECT_EQ(server, once);

    // A range the server now lists nothing for empties it.
    server.replace({}, at(2025, 3, 1), at(2025, 4, 1));
    // All four remaining entries start in March, so the wider range covers them.
    EXPECT_TRUE(server.entries.empty());
}

// Whether a fold changes the entries is told before it, without a copy: the
// answer is always what folding a copy and comparing it would say.
TEST(ServerEntries, ReplaceChangesTellsWhetherTheFoldChangesTheEntries)
{
    const Instant from = at(2025, 3, 24);
    const Instant to = at(2025, 3, 31);
    const TimeEntryResponse before = timeEntry(QStringLiteral("before"), at(2025, 3, 23, 9, 0), at(2025, 3, 23, 10, 0));
    const TimeEntryResponse after = timeEntry(QStringLiteral("after"), to, at(2025, 3, 31, 1, 0));
    const TimeEntryResponse a = timeEntry(QStringLiteral("a"), at(2025, 3, 25, 9, 0), at(2025, 3, 25, 10, 0));
    const TimeEntryResponse b = timeEntry(QStringLiteral("b"), at(2025, 3, 26, 9, 0), at(2025, 3, 26, 10, 0));
    TimeEntryResponse longerB = b;
    longerB.stop = at(2025, 3, 26, 11, 0);
    // Has the id of b but starts before the range. A fold that drops old copies by start alone
    // would leave this one beside the fetched b.
    TimeEntryResponse bMovedOut = b;
    bMovedOut.start = at(2025, 3, 20, 9, 0);
    bMovedOut.stop = at(2025, 3, 20, 10, 0);
    const TimeEntryResponse c = timeEntry(QStringLiteral("c"), at(2025, 3, 27, 9, 0), at(2025, 3, 27, 10, 0));

    using List = std::vector<TimeEntryResponse>;
    // Order counts as a change: {a, b, before, after} with a and b fetched becomes {before, after,
    // a, b}, the same entries in other places. An entry outside the range that is fetched again at
    // the end of the list changes nothing, because it is taken out and appended where it was.
    const struct {
        const char* name;
        List entries;
        List fetched;
    } cases[] = {
        {"the same range again", {before, after, a, b}, {a, b}},
        {"nothing loaded, nothing fetched", {}, {}},
        {"nothing loaded", {}, {a}},
        {"a new entry", {before, after, a}, {a, b}},
        {"an entry deleted elsewhere", {before, after, a, b}, {a}},
        {"everything in the range gone", {before, a, b}, {}},
        {"an entry changed", {before, after, a, b}, {a, longerB}},
        {"the server's order changed", {before, after, a, b}, {b, a}},
        {"the range's entries listed before the others", {a, b, before, after}, {a, b}},
        {"a fetched entry that started outside before", {before, bMovedOut, a}, {a, b}},
        {"a kept entry the fetch lists again", {before, bMovedOut, a, b}, {a, b}},
        {"an entry outside the range fetched", {before, after, a}, {a, bMovedOut}},
        {"an entry outside the range fetched again", {before, after, a, bMovedOut}, {a, bMovedOut}},
        {"only entries outside the range", {before, after}, {}},
        {"one more at the end", {before, after, a, b}, {a, b, c}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const ServerEntries server{ws, test.entries, std::nullopt};
        ServerEntries folded = server;
        folded.replace(test.fetched, from, to);
        // The expected value is computed by really folding a copy, so a later change to the fold
        // has to be matched by the prediction.
        EXPECT_EQ(server.replaceChanges(test.fetched, from, to), folded.entries != server.entries);
    }
}

TEST(ServerEntries, ARunningCreateClosesTheEntryThatRanBefore)
{
    // An entry without a stop is running. The server is expected to have at most one, so a new
    // running entry must give this one a stop.
    const TimeEntryResponse old = timeEntry(QStringLiteral("old"), at(2025, 3, 26, 8, 0), std::nullopt);
    struct Case {
        const char* name;
        Instant newStart;
        Instant closedAt;
    };
    // max(its start, min(now, new start))
    const std::vector<Case> cases{
        {"new start before now", at(2025, 3, 26, 11, 0), at(2025, 3, 26, 11, 0)},
        {"new start after now", at(2025, 3, 26, 13, 0), sentAt},
        {"new start before the old one's", at(2025, 3, 26, 7, 0), at(2025, 3, 26, 8, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old entry is both in the list and the running one, and both places have to change:
        // the list copy gets a stop and the new entry takes over as running. For a new start at
        // 13:00 the stop is min(12:00, 13:00) = 12:00. For 7:00 it is max(8:00, 7:00) = 8:00,
        // which gives an entry of zero length instead of a negative one.
        ServerEntries server{ws, {old}, old};
        const TimeEntryResponse created = timeEntry(QStringLiteral("new"), c.newStart, std::nullopt);
        server.applySent(EntryChange::create(describedRequest("New", c.newStart, std::nullopt), "new", ws), created,
                         sentAt);

        ASSERT_EQ(serverEntryIds(server), (QStringList{"old", "new"}));
        EXPECT_EQ(server.entries[0].stop, c.closedAt);
        EXPECT_EQ(server.running, created);
    }
}

// One value is carried through the steps, so each expectation also depends on what the steps
// before it left behind.
TEST(ServerEntries, TakingAnswers)
{
    const TimeEntryResponse a = timeEntry(QStringLiteral("a"), at(2025, 3, 26, 8, 0), at(2025, 3, 26, 9, 0));
    const TimeEntryResponse running = timeEntry(QStringLiteral("r"), at(2025, 3, 26, 10, 0), std::nullopt);
    // The running entry is not in the list at first, which shows that the two are stored
    // separately.
    ServerEntries server{ws, {}, running};

    // A stopped create's answer leaves the running entry alone.
    server.applySent(EntryChange::create(describedRequest("A", a.start, a.stop), "a", ws), a, sentAt);
    EXPECT_EQ(server.running, running);
    EXPECT_EQ(serverEntryIds(server), QStringList{"a"});

    // A create without an answer changes nothing.
    server.applySent(EntryChange::create(describedRequest("B", a.start, a.stop), "b", ws), std::nullopt, sentAt);
    EXPECT_EQ(serverEntryIds(server), QStringList{"a"});

    // A delete removes every copy of its id, and the running entry with it.
    server.entries = {a, running, a};
    server.applySent(EntryChange::delete_("a", ws, "1"), std::nullopt, sentAt);
    EXPECT_EQ(serverEntryIds(server), QStringList{"r"});
    // The answer passed with this delete is the entry itself. It must not be stored again: what
    // counts for a delete is the id in the change.
    server.applySent(EntryChange::delete_("r", ws, "1"), running, sentAt);
    EXPECT_TRUE(serverEntryIds(server).isEmpty());
    EXPECT_FALSE(server.running);

    // A stopped version of the running entry (a conflict's, a stop's) ends it.
    server.entries = {running};
    server.running = running;
    // Same id, now with a stop. Applying it has to replace the list copy and clear the running
    // entry, or a finished entry would go on counting as running.
    TimeEntryResponse stoppedElsewhere = running;
    stoppedElsewhere.stop = at(2025, 3, 26, 11, 0);
    server.applyServerEntry(stoppedElsewhere);
    EXPECT_FALSE(server.running);
    EXPECT_EQ(server.entries, std::vector<TimeEntryResponse>{stoppedElsewhere});

    // An update's running answer becomes the running entry.
    server.applySent(EntryChange::update(describedRequest("R", running.start, std::nullopt), "r", ws, "1"), running,
                     sentAt);
    // Nothing was running before this step. An answer without a stop is enough to set the running
    // entry, and the list copy is replaced, not doubled.
    EXPECT_EQ(server.running, running);
    EXPECT_EQ(server.entries, std::vector<TimeEntryResponse>{running});

    // Removing ids takes them from the list and the running entry.
    server.remove({QStringLiteral("r"), QStringLiteral("unknown")});
    // An id that isn't there is passed over without affecting the others.
    EXPECT_TRUE(server.entries.empty());
    EXPECT_FALSE(server.running);
}

TEST(ServerEntries, AnotherWorkspacesEntryIsReplacedButNeverAdded)
{
    // Two things decide an upsert: whether the id is already listed, and whether the entry belongs
    // to this workspace. A known id is replaced whatever its workspace; an unknown one from
    // elsewhere is dropped.
    ServerEntries server{ws, {}, std::nullopt};
    TimeEntryResponse other = timeEntry(QStringLiteral("o"), at(2025, 3, 26, 8, 0), at(2025, 3, 26, 9, 0));
    other.workspaceId = QStringLiteral("w2");
    server.upsert(other);
    EXPECT_TRUE(server.entries.empty());

    const TimeEntryResponse mine = timeEntry(QStringLiteral("m"), at(2025, 3, 26, 7, 0), at(2025, 3, 26, 8, 0));
    server.entries = {other, mine};
    other.description = QStringLiteral("Changed");
    server.upsert(other);
    // The replaced entry keeps its place at the front, unlike in a range fold, where fetched
    // entries move to the end.
    ASSERT_EQ(serverEntryIds(server), (QStringList{"o", "m"}));
    EXPECT_EQ(server.entries[0].description, QStringLiteral("Changed"));
}
