/*
 * Checks how changes not yet sent are laid over the server's entries, so that the list and the
 * running entry look as if the changes had already happened. Each test passes changes, a server
 * list and a running entry through the overlay helper, which calls EntryChange::applyPending for
 * workspace "w1", and compares both parts of the result. Changes apply in the order given, each to
 * the outcome of those before it. The last test covers matches, which tells whether a server entry
 * already holds what a change asks for.
 */
#include "Entries/EntryChange.h"

#include <gtest/gtest.h>

namespace EntryChangeOverlayTests {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::TimeShareResponse;
using QuorvelKit::EntryChange;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::SplitPart;

namespace {

const Instant nine = Instant::fromMillis(1'704'099'600'000); // 2024-01-01T09:00:00Z

// Negative minutes give times before nine. The dereference relies on the sum staying in the range
// Instant can hold.
Instant at(double minutesAfterNine) { return *nine.addingSeconds(minutesAfterNine * 60); }

const QString ws = QStringLiteral("w1");
const QString otherWs = QStringLiteral("w2");

// Derives the texts, project and version from the id, so entries with different ids differ in
// those fields and a mix-up shows in a comparison. Without a stop the entry is running.
TimeEntryResponse entry(const char* id, Instant start, std::optional<Instant> stop, const QString& workspace = ws)
{
    TimeEntryResponse e;
    e.id = QString::fromLatin1(id);
    e.workspaceId = workspace;
    e.description = QStringLiteral("Server ") + e.id;
    e.projectId = QStringLiteral("p-") + e.id;
    e.tagIds = {QStringLiteral("t1")};
    e.isBillable = true;
    e.start = start;
    e.stop = stop;
    e.version = QStringLiteral("v-") + e.id;
    return e;
}

// Leaves project, tags and shares unset, and without a stop the request describes a running entry.
EntryRequest request(const char* description, Instant start, std::optional<Instant> stop = std::nullopt)
{
    return EntryRequest{.details = EntryDetails{.description = QString::fromUtf8(description)},
                        .start = start, .stop = stop, .describeParts = std::nullopt};
}

QStringList ids(const std::vector<TimeEntryResponse>& entries)
{
    QStringList list;
    for (const auto& e : entries) list.push_back(e.id);
    return list;
}

// Answers false, while the entries built above are billable, so a flag taken from the default can
// be told from one kept from the entry.
const EntryChange::BillableDefault notBillable = [](const std::optional<QString>&) { return false; };

// The viewed workspace is always "w1" here; entries of "w2" are the foreign ones.
EntryChange::Overlay overlay(const std::vector<EntryChange>& changes, const std::vector<TimeEntryResponse>& entries,
                             const std::optional<TimeEntryResponse>& running,
                             const EntryChange::BillableDefault& billable = notBillable)
{
    return EntryChange::applyPending(changes, entries, running, ws, billable);
}

} // namespace

// Even with no changes the server list is filtered: a repeated id keeps its first copy, and
// entries of other workspaces are left out. The order stays as the server gave it, with "b" before
// "a" although it starts later. The running entry is kept even though it belongs to another
// workspace.
TEST(EntryChangeOverlay, WithoutChangesTheServerListStandsWithoutRepeatsOrOtherWorkspaces)
{
    TimeEntryResponse repeat = entry("a", at(0), at(10));
    repeat.description = QStringLiteral("second copy");
    const TimeEntryResponse running = entry("r", at(30), std::nullopt, otherWs);
    const auto result = overlay({}, {entry("b", at(20), at(30)), entry("a", at(0), at(10)), repeat,
                                     entry("x", at(0), at(5), otherWs)},
                                running);
    EXPECT_EQ(ids(result.entries), (QStringList{"b", "a"}));
    // Compares the whole entry to show that the first copy won over the one with the changed
    // description.
    EXPECT_EQ(result.entries[1], entry("a", at(0), at(10)));
    EXPECT_EQ(result.running, running);
}

// Only one entry runs after a create without a stop, so the old one is stopped where the new one
// starts. If the old one starts later than that, it stops at its own start: with starts at 40 and
// 30 the stop is 40, which avoids a negative length.
TEST(EntryChangeOverlay, ACreateWithoutStopStopsTheRunningEntry)
{
    const struct {
        const char* name;
        TimeEntryResponse running;
        // When false, the old entry is known only as the running one. In this workspace it is then
        // added to the list, now stopped; in another workspace it is left out.
        bool listedByServer;
        Instant newStart;
        QStringList listed;
        std::optional<Instant> runningStop; // as listed, when listed
    } cases[] = {
        {"listed, started earlier", entry("r", at(0), std::nullopt), true, at(30), {"a", "r", "new"}, at(30)},
        {"listed, started later", entry("r", at(40), std::nullopt), true, at(30), {"a", "r", "new"}, at(40)},
        {"same start", entry("r", at(30), std::nullopt), true, at(30), {"a", "r", "new"}, at(30)},
        {"not listed, this workspace", entry("r", at(0), std::nullopt), false, at(30), {"a", "r", "new"}, at(30)},
        {"not listed, other workspace", entry("r", at(0), std::nullopt, otherWs), false, at(30), {"a", "new"}, std::nullopt},
        {"listed, other workspace", entry("r", at(0), std::nullopt, otherWs), true, at(30), {"a", "new"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimeEntryResponse> server{entry("a", at(-60), at(-30))};
        if (c.listedByServer) server.push_back(c.running);
        const auto result =
            overlay({EntryChange::create(request("  New  ", c.newStart), QStringLiteral("new"), ws)}, server, c.running);
        EXPECT_EQ(ids(result.entries), c.listed);
        if (c.runningStop) {
            TimeEntryResponse stopped = c.running;
            stopped.stop = c.runningStop;
            // Position 1 lies between "a" and the new entry. Nothing but the stop may differ from
            // the running entry, so its version stays as well.
            EXPECT_EQ(result.entries[1], stopped);
        }
        ASSERT_TRUE(result.running);
        EXPECT_EQ(result.running->id, QStringLiteral("new"));
        // The new entry is appended at the end, and the running entry is equal to the listed one.
        EXPECT_EQ(result.running, result.entries.back());
    }
}

// Follows each field from the request into the entry. White space around the description is
// trimmed, and the billable flag comes from the default for the project when the request has none.
TEST(EntryChangeOverlay, ACreatedEntryIsBuiltFromItsRequest)
{
    EntryRequest r = request(" \n Planning\t", at(0), at(45));
    r.details.projectId = QStringLiteral("p9");
    r.details.taskId = QStringLiteral("k9");
    r.details.tagIds = {QStringLiteral("t2"), QStringLiteral("t3")};
    // Records the projects that the default was asked about, so both the argument and the number
    // of calls can be checked.
    std::vector<std::optional<QString>> askedFor;
    const EntryChange::BillableDefault billableByProject = [&](const std::optional<QString>& project) {
        askedFor.push_back(project);
        return project == QStringLiteral("p9");
    };

    const auto result = overlay({EntryChange::create(r, QStringLiteral("n"), ws)}, {}, std::nullopt, billableByProject);
    ASSERT_EQ(result.entries.size(), 1u);
    TimeEntryResponse expected;
    expected.id = QStringLiteral("n");
    expected.workspaceId = ws;
    expected.description = QStringLiteral("Planning");
    expected.projectId = QStringLiteral("p9");
    expected.taskId = QStringLiteral("k9");
    expected.tagIds = {QStringLiteral("t2"), QStringLiteral("t3")};
    expected.isBillable = true;
    expected.start = at(0);
    expected.stop = at(45);
    expected.version = QString();
    EXPECT_EQ(result.entries[0], expected);
    EXPECT_EQ(askedFor, (std::vector<std::optional<QString>>{QStringLiteral("p9")}));
    // The request has a stop, so the new entry does not become the running one.
    EXPECT_EQ(result.running, std::nullopt);

    // A flag in the details wins over the default, which is not asked.
    r.details.isBillable = false;
    // Cleared so that the check below sees only the calls of the second overlay.
    askedFor.clear();
    EXPECT_FALSE(overlay({EntryChange::create(r, QStringLiteral("n"), ws)}, {}, std::nullopt, billableByProject)
                     .entries[0].isBillable);
    EXPECT_TRUE(askedFor.empty());
}

// The id decides whether a create adds or replaces. The replaced entry keeps its place between "a"
// and "c" but nothing of its old content, and the server's version "v-b" is gone too.
TEST(EntryChangeOverlay, ACreateWithAKnownIdReplacesThatEntryInPlace)
{
    const auto result = overlay({EntryChange::create(request("again", at(5), at(6)), QStringLiteral("b"), ws)},
                                {entry("a", at(0), at(1)), entry("b", at(2), at(3)), entry("c", at(3), at(4))},
                                std::nullopt);
    EXPECT_EQ(ids(result.entries), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(result.entries[1].description, QStringLiteral("again"));
    EXPECT_EQ(result.entries[1].version, QString());
}

// The list shows one workspace, but the running entry is tracked across all of them, so this
// create changes only the latter.
TEST(EntryChangeOverlay, ACreateForAnotherWorkspaceRunsButIsNotListed)
{
    const auto result = overlay({EntryChange::create(request("elsewhere", at(10)), QStringLiteral("n"), otherWs)},
                                {entry("a", at(0), at(5))}, std::nullopt);
    EXPECT_EQ(ids(result.entries), QStringList{"a"});
    ASSERT_TRUE(result.running);
    EXPECT_EQ(result.running->id, QStringLiteral("n"));
    EXPECT_EQ(result.running->workspaceId, otherWs);
}

TEST(EntryChangeOverlay, PartDescriptionsFollowTheDescribePartsFlag)
{
    // The first text has white space around it and the second part has no text, which shows where
    // trimming happens and how a missing text is passed on.
    const std::vector<SplitPart> twoParts{
        SplitPart{.projectId = QStringLiteral("p1"), .isBillable = true, .percent = 60,
                  .description = QStringLiteral("  Design \n")},
        SplitPart{.projectId = QStringLiteral("p2"), .taskId = QStringLiteral("k2"), .isBillable = false,
                  .percent = 40, .description = std::nullopt}};
    const std::vector<SplitPart> onePart{SplitPart{.projectId = QStringLiteral("p1"), .isBillable = true,
                                                   .percent = 100, .description = QStringLiteral("Part")}};
    // Builds the expected share from a part, with the description given apart because it is the
    // one field that depends on the flag.
    const auto share = [](const SplitPart& part, std::optional<QString> description) {
        return TimeShareResponse{.projectId = part.projectId, .taskId = part.taskId, .isBillable = part.isBillable,
                                 .percent = qint32(part.percent), .description = std::move(description)};
    };
    // With the flag set and two parts, the entry takes the trimmed part text "Design" while the
    // share keeps its text untrimmed, and a missing text becomes a present QString(). With one
    // part the entry keeps its own description. With the flag false the part texts are dropped,
    // and with no flag they pass through as they are.
    const struct {
        const char* name;
        std::vector<SplitPart> parts;
        std::optional<bool> describeParts;
        QString description;
        std::vector<TimeShareResponse> shares;
    } cases[] = {
        {"described, two parts", twoParts, true, "Design",
         {share(twoParts[0], QStringLiteral("  Design \n")), share(twoParts[1], QString())}},
        {"described, one part", onePart, true, "Whole entry", {share(onePart[0], QStringLiteral("Part"))}},
        {"not described", twoParts, false, "Whole entry", {share(twoParts[0], std::nullopt), share(twoParts[1], std::nullopt)}},
        {"flag absent", twoParts, std::nullopt, "Whole entry",
         {share(twoParts[0], QStringLiteral("  Design \n")), share(twoParts[1], std::nullopt)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRequest r = request(" Whole entry ", at(0), at(60));
        r.details.shares = c.parts;
        r.describeParts = c.describeParts;
        const auto result = overlay({EntryChange::create(r, QStringLiteral("n"), ws)}, {}, std::nullopt);
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_EQ(result.entries[0].description, c.description);
        EXPECT_EQ(result.entries[0].shares, c.shares);
    }
}

// An update does not create the entry it fails to find, and a stop does not touch a running entry
// with a different id.
TEST(EntryChangeOverlay, UpdatesAndStopsOfUnknownEntriesChangeNothing)
{
    const std::vector<TimeEntryResponse> server{entry("a", at(0), at(10))};
    const TimeEntryResponse running = entry("r", at(20), std::nullopt);
    const auto result = overlay({EntryChange::update(request("x", at(0)), QStringLiteral("zz"), ws, std::nullopt),
                                 EntryChange::stop(at(30), QStringLiteral("zz"), ws, std::nullopt)},
                                server, running);
    EXPECT_EQ(result.entries, server);
    EXPECT_EQ(result.running, running);
}

// A stop clears the running entry and sets the stop of the listed one, if there is one. It does
// not add a missing entry to the list, unlike a create that displaces a running entry.
TEST(EntryChangeOverlay, Stops)
{
    const struct {
        const char* name;
        std::vector<TimeEntryResponse> server;
        std::optional<TimeEntryResponse> running;
        // A time before the entry's start is raised to it: a stop at 5 on an entry that began at
        // 10 gives 10. An entry that already has a stop keeps it, so 15 is not replaced by 20.
        Instant stopAt;
        std::vector<TimeEntryResponse> listed;
    } cases[] = {
        {"running entry not listed: cleared, nothing added", {entry("a", at(0), at(5))}, entry("r", at(10), std::nullopt),
         at(20), {entry("a", at(0), at(5))}},
        {"listed running entry", {entry("r", at(10), std::nullopt)}, entry("r", at(10), std::nullopt), at(20),
         {entry("r", at(10), at(20))}},
        {"before the start: stops at the start", {entry("r", at(10), std::nullopt)}, entry("r", at(10), std::nullopt),
         at(5), {entry("r", at(10), at(10))}},
        {"already stopped: unchanged, running copy still cleared", {entry("r", at(10), at(15))},
         entry("r", at(10), std::nullopt), at(20), {entry("r", at(10), at(15))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The change carries version "v" while the entry has "v-r"; the overlay applies it all the
        // same, and the entry keeps its own version.
        const auto result = overlay({EntryChange::stop(c.stopAt, QStringLiteral("r"), ws, QStringLiteral("v"))},
                                    c.server, c.running);
        EXPECT_EQ(result.entries, c.listed);
        EXPECT_EQ(result.running, std::nullopt);
    }
}

// Unlike a create, an update that reopens an entry takes over as the running one without stopping
// the entry that ran before. Both are then listed without a stop.
TEST(EntryChangeOverlay, AnUpdateThatRemovesTheStopMakesTheEntryRun)
{
    const TimeEntryResponse other = entry("r", at(0), std::nullopt);
    EntryRequest reopened = request("reopened", at(30));
    reopened.details.isBillable = std::nullopt; // the entry keeps its own flag
    const auto result = overlay({EntryChange::update(reopened, QStringLiteral("a"), ws, QStringLiteral("v-a"))},
                                {entry("a", at(30), at(40)), other}, other);
    // Guards the indexing below, which would be out of bounds on a shorter list.
    ASSERT_EQ(result.entries.size(), 2u);
    EXPECT_EQ(result.entries[0].stop, std::nullopt);
    EXPECT_EQ(result.entries[0].description, QStringLiteral("reopened"));
    EXPECT_EQ(result.entries[0].version, QStringLiteral("v-a"));
    // The overlay was given a default of false, so true can only have come from the entry itself.
    EXPECT_TRUE(result.entries[0].isBillable);
    EXPECT_EQ(result.entries[1], other); // not stopped
    EXPECT_EQ(result.running, result.entries[0]);
}

// The running entry is found by id although the list is empty. With a stop it no longer runs, and
// the update does not add it to the list.
TEST(EntryChangeOverlay, AnUpdateThatStopsTheRunningEntryClearsIt)
{
    const TimeEntryResponse running = entry("r", at(0), std::nullopt);
    const auto result = overlay({EntryChange::update(request("done", at(0), at(25)), QStringLiteral("r"), ws, std::nullopt)},
                                {}, running);
    EXPECT_TRUE(result.entries.empty()); // not in the server's list
    EXPECT_EQ(result.running, std::nullopt);
}

// The delete removes "r" from the list and as the running entry. The update has no stop and would
// make the entry run again if it still found one, so the order of the changes matters here.
TEST(EntryChangeOverlay, AfterADeleteLaterChangesFindNothing)
{
    const TimeEntryResponse running = entry("r", at(0), std::nullopt);
    const auto result = overlay({EntryChange::delete_(QStringLiteral("r"), ws, std::nullopt),
                                 EntryChange::update(request("back", at(0)), QStringLiteral("r"), ws, std::nullopt),
                                 EntryChange::stop(at(30), QStringLiteral("r"), ws, std::nullopt)},
                                {entry("a", at(-20), at(-10)), running}, running);
    EXPECT_EQ(ids(result.entries), QStringList{"a"});
    EXPECT_EQ(result.running, std::nullopt);
}

// A delete does not block a later create with the same id. The new entry appears once and in the
// old place, before "b", although it now starts later than "b".
TEST(EntryChangeOverlay, AnEntryCreatedAgainAfterItsDeleteIsListedOnce)
{
    const auto result = overlay({EntryChange::delete_(QStringLiteral("a"), ws, std::nullopt),
                                 EntryChange::create(request("again", at(50), at(55)), QStringLiteral("a"), ws)},
                                {entry("a", at(0), at(10)), entry("b", at(20), at(30))}, std::nullopt);
    EXPECT_EQ(ids(result.entries), (QStringList{"a", "b"}));
}

// Starts from a request equal to the server's entry and then varies one field at a time, so each
// failed match has a single cause.
TEST(EntryChangeMatches, OnlyAnUpdateOrStopThatTheServerAlreadyHolds)
{
    TimeEntryResponse server = entry("a", at(0), at(30));
    // Two shares make sure that a copy through fromEntry also compares equal when the entry is
    // split.
    server.shares = {TimeShareResponse{.projectId = QStringLiteral("p1"), .isBillable = true, .percent = 70},
                     TimeShareResponse{.projectId = QStringLiteral("p2"), .isBillable = false, .percent = 30}};
    EntryRequest same = EntryRequest::fromEntry(server);
    // White space around the description does not count as a difference.
    same.details.description = QStringLiteral(" \n") + server.description + QStringLiteral("\t ");
    // A request without a flag leaves the entry's own flag alone, so it matches whatever the
    // server holds.
    same.details.isBillable = std::nullopt;

    // The version "old" differs from the entry's "v-a"; only the content is compared.
    EXPECT_TRUE(EntryChange::update(same, server.id, ws, QStringLiteral("old")).matches(server));

    EntryRequest otherTags = same;
    otherTags.details.tagIds = {QStringLiteral("t9")};
    EXPECT_FALSE(EntryChange::update(otherTags, server.id, ws, std::nullopt).matches(server));
    EntryRequest otherStop = same;
    otherStop.stop = at(31);
    EXPECT_FALSE(EntryChange::update(otherStop, server.id, ws, std::nullopt).matches(server));
    EntryRequest otherBillable = same;
    otherBillable.details.isBillable = false;
    EXPECT_FALSE(EntryChange::update(otherBillable, server.id, ws, std::nullopt).matches(server));

    // The content is the same as in the matching update, so it is the kind of change that rules
    // out a match.
    EXPECT_FALSE(EntryChange::create(same, server.id, ws).matches(server));
    EXPECT_FALSE(EntryChange::delete_(server.id, ws, std::nullopt).matches(server));

    // A stop holds when the entry stopped at that instant, and only then.
    EXPECT_TRUE(EntryChange::stop(at(30), server.id, ws, std::nullopt).matches(server));
    EXPECT_FALSE(EntryChange::stop(at(29), server.id, ws, std::nullopt).matches(server));
    // The same entry without its stop: the server has not stopped it yet, so the change still has
    // something to do.
    TimeEntryResponse running = server;
    running.stop.reset();
    EXPECT_FALSE(EntryChange::stop(at(30), server.id, ws, std::nullopt).matches(running));
}

} // namespace EntryChangeOverlayTests
