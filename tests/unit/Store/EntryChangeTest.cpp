/*
 * Checks how a queued entry change combines with a newer one, how changes compare, and how they
 * survive being written as JSON and read back. The tests build changes from the ids e1 and w1 and
 * from instants counted in minutes after newYear, then mostly compare whole EntryChange values
 * instead of single fields. stored() and readChange() are the two directions of the stored form,
 * and both use CodingOptions::localDocument(), so a round trip is judged under one set of coding
 * rules. Input that cannot be read is expected to throw a DecodingError.
 */
#include "Coding/Codec.h"
#include "Entries/EntryChange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ostream>

using QuorvelAPI::CodingOptions;
using QuorvelAPI::DecodingError;
using QuorvelAPI::Instant;
using QuorvelKit::EntryChange;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::SplitPart;

namespace QuorvelKit {
// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// EntryChange. Outside it, a failed EXPECT_EQ would not print the change as its stored JSON.
void PrintTo(const EntryChange& change, std::ostream* os)
{
    *os << QuorvelAPI::json::write(change.toJson(CodingOptions::localDocument()), CodingOptions::localDocument())
               .toStdString();
}
} // namespace QuorvelKit

namespace {

// 2024-01-01T00:00:00Z
const Instant newYear = Instant::fromMillis(1'704'067'200'000);

// Counts minutes, so newYearMinute(10) is 600 seconds after newYear. The result of addingSeconds
// is dereferenced unchecked, which suits the small offsets used here.
Instant newYearMinute(double count) { return *newYear.addingSeconds(count * 60); }

// Leaving out stop gives a request for an entry that is still running.
EntryRequest changeRequest(const char* description, Instant start, std::optional<Instant> stop = std::nullopt)
{
    return EntryRequest{.details = EntryDetails{.description = QString::fromUtf8(description)},
                        .start = start, .stop = stop, .describeParts = std::nullopt};
}

const QString entryE1 = QStringLiteral("e1");
const QString workspaceW1 = QStringLiteral("w1");

QJsonObject stored(const EntryChange& change) { return change.toJson(CodingOptions::localDocument()).toObject(); }

// Text that is not valid JSON gives an empty object here, so it would be reported as having the
// wrong number of case keys and not as a syntax error.
EntryChange readChange(const QByteArray& json)
{
    return EntryChange::fromJson(QJsonDocument::fromJson(json).object(), CodingOptions::localDocument());
}

} // namespace

// ---- merging

TEST(EntryChangeMerging, AllSixteenPairs)
{
    using Merged = std::optional<std::optional<EntryChange>>;
    // The two requests differ in description, start and stop, so a merged result shows which of
    // them it was built from.
    const EntryRequest queuedRequest = changeRequest("queued", newYearMinute(10));
    const EntryRequest newerRequest = changeRequest("newer", newYearMinute(20), newYearMinute(50));
    // Queued changes carry v1 and newer ones v2. The expected results that have a version use v1,
    // because a merge keeps the version the queued change was based on.
    const std::optional<QString> v1 = QStringLiteral("v1");
    const std::optional<QString> v2 = QStringLiteral("v2");

    const EntryChange create = EntryChange::create(queuedRequest, entryE1, workspaceW1);
    const EntryChange update = EntryChange::update(queuedRequest, entryE1, workspaceW1, v1);
    const EntryChange stop = EntryChange::stop(newYearMinute(30), entryE1, workspaceW1, v1);
    const EntryChange del = EntryChange::delete_(entryE1, workspaceW1, v1);

    const EntryChange newerCreate = EntryChange::create(newerRequest, entryE1, workspaceW1);
    const EntryChange newerUpdate = EntryChange::update(newerRequest, entryE1, workspaceW1, v2);
    const EntryChange newerStop = EntryChange::stop(newYearMinute(40), entryE1, workspaceW1, v2);
    const EntryChange newerDelete = EntryChange::delete_(entryE1, workspaceW1, v2);

    // Folding a stop into a request replaces its stop only: the description stays "queued", the
    // start stays at minute 10 and the stop becomes 40.
    EntryRequest stoppedAt40 = queuedRequest;
    stoppedAt40.stop = newYearMinute(40);

    // The outer optional tells whether the pair can merge, the inner one whether a change remains
    // afterwards. An empty outer value means both changes must stay apart.
    const Merged cannot = std::nullopt;
    // Spelled as an empty optional<EntryChange> so that the outer optional is engaged. Writing
    // std::nullopt here would give the same value as cannot.
    const Merged nothingLeft = std::optional<EntryChange>();
    // A newer create merges with nothing, and nothing merges into a queued delete. A create
    // followed by a delete cancels out, while an update or a stop followed by a delete leaves a
    // delete under v1. A stop followed by an update becomes a full update, since the newer request
    // states every field.
    const struct {
        const char* name;
        EntryChange queued;
        EntryChange newer;
        Merged merged;
    } cases[] = {
        {"create, create", create, newerCreate, cannot},
        {"create, update", create, newerUpdate, EntryChange::create(newerRequest, entryE1, workspaceW1)},
        {"create, stop", create, newerStop, EntryChange::create(stoppedAt40, entryE1, workspaceW1)},
        {"create, delete", create, newerDelete, nothingLeft},
        {"update, create", update, newerCreate, cannot},
        {"update, update", update, newerUpdate, EntryChange::update(newerRequest, entryE1, workspaceW1, v1)},
        {"update, stop", update, newerStop, EntryChange::update(stoppedAt40, entryE1, workspaceW1, v1)},
        {"update, delete", update, newerDelete, EntryChange::delete_(entryE1, workspaceW1, v1)},
        {"stop, create", stop, newerCreate, cannot},
        // the newer request's own stop (50) decides, not the queued 30
        {"stop, update", stop, newerUpdate, EntryChange::update(newerRequest, entryE1, workspaceW1, v1)},
        {"stop, stop", stop, newerStop, cannot},
        {"stop, delete", stop, newerDelete, EntryChange::delete_(entryE1, workspaceW1, v1)},
        {"delete, create", del, newerCreate, cannot},
        {"delete, update", del, newerUpdate, cannot},
        {"delete, stop", del, newerStop, cannot},
        {"delete, delete", del, newerDelete, cannot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.queued.merging(c.newer), c.merged);
    }
}

// A stop at minute 5 for an entry that starts at minute 10 is moved up to 10, which leaves a
// zero-length entry instead of a negative one. The stop at exactly 10 gives the same result and
// marks the boundary.
TEST(EntryChangeMerging, StopBeforeTheStartStopsAtTheStart)
{
    const EntryRequest running = changeRequest("running", newYearMinute(10));
    EntryRequest stoppedAtStart = running;
    stoppedAtStart.stop = newYearMinute(10);
    const EntryChange earlyStop = EntryChange::stop(newYearMinute(5), entryE1, workspaceW1, QStringLiteral("v2"));
    const EntryChange exactStop = EntryChange::stop(newYearMinute(10), entryE1, workspaceW1, QStringLiteral("v2"));

    for (const EntryChange& stop : {earlyStop, exactStop}) {
        // Deduction copies the inner optional instead of nesting it, so the right side is a single
        // optional<EntryChange>. The comparison still passes only if both layers of the merge
        // result hold a value.
        EXPECT_EQ(EntryChange::create(running, entryE1, workspaceW1).merging(stop),
                  std::optional(std::optional(EntryChange::create(stoppedAtStart, entryE1, workspaceW1))));
        EXPECT_EQ(EntryChange::update(running, entryE1, workspaceW1, QStringLiteral("v1")).merging(stop),
                  std::optional(std::optional(
                      EntryChange::update(stoppedAtStart, entryE1, workspaceW1, QStringLiteral("v1")))));
    }
}

// The newer stop wins even though it is the earlier time: 90 becomes 40. The queued update has no
// version, and the v9 of the stop must not fill it in.
TEST(EntryChangeMerging, AStopReplacesTheStopARequestAlreadyHad)
{
    const EntryRequest stopped = changeRequest("stopped", newYearMinute(10), newYearMinute(90));
    EntryRequest restopped = stopped;
    restopped.stop = newYearMinute(40);
    const auto merged = EntryChange::update(stopped, entryE1, workspaceW1, std::nullopt)
                            .merging(EntryChange::stop(newYearMinute(40), entryE1, workspaceW1, QStringLiteral("v9")));
    EXPECT_EQ(merged, std::optional(std::optional(EntryChange::update(restopped, entryE1, workspaceW1, std::nullopt))));
}

// ---- accessors

TEST(EntryChangeAccessors, VersionAndWithVersion)
{
    const EntryRequest r = changeRequest("x", newYear);
    const std::optional<QString> v1 = QStringLiteral("v1");
    const std::optional<QString> v7 = QStringLiteral("v7");

    const EntryChange create = EntryChange::create(r, entryE1, workspaceW1);
    // A create carries no version, so stamping one on it must return an equal change and not turn
    // it into another case.
    EXPECT_EQ(create.version(), std::nullopt);
    EXPECT_EQ(create.withVersion(v7), create);

    const struct {
        const char* name;
        EntryChange change;
        EntryChange restamped;
    } cases[] = {
        {"update", EntryChange::update(r, entryE1, workspaceW1, v1), EntryChange::update(r, entryE1, workspaceW1, v7)},
        {"stop", EntryChange::stop(newYear, entryE1, workspaceW1, v1), EntryChange::stop(newYear, entryE1, workspaceW1, v7)},
        {"delete", EntryChange::delete_(entryE1, workspaceW1, v1), EntryChange::delete_(entryE1, workspaceW1, v7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.change.version(), v1);
        EXPECT_EQ(c.change.entryId(), entryE1);
        EXPECT_EQ(c.change.workspaceId(), workspaceW1);
        EXPECT_EQ(c.change.withVersion(v7), c.restamped);
        // Passing no version clears the one that was there; it does not mean "leave as it is".
        EXPECT_EQ(c.change.withVersion(std::nullopt).version(), std::nullopt);
    }
}

TEST(EntryChangeValue, CaseAndVersionTakePartInEquality)
{
    const EntryRequest r = changeRequest("x", newYear);
    const EntryChange update = EntryChange::update(r, entryE1, workspaceW1, std::nullopt);
    EXPECT_NE(EntryChange::create(r, entryE1, workspaceW1), update);
    // A present but empty version is not an absent one. Folding the two together would make these
    // changes equal.
    EXPECT_NE(update, EntryChange::update(r, entryE1, workspaceW1, QString()));
    EXPECT_EQ(update, EntryChange::update(r, entryE1, workspaceW1, std::nullopt));
    // Equal values must have equal hashes, or lookups in a QHash or QSet would miss them.
    EXPECT_EQ(qHash(update), qHash(EntryChange::update(r, entryE1, workspaceW1, std::nullopt)));
}

// ---- stored form

TEST(EntryChangeStored, OneCaseKeyWithTheCaseFieldsAndNoAbsentVersion)
{
    const EntryRequest r = changeRequest("x", newYear);
    const struct {
        const char* name;
        EntryChange change;
        // Listed in sorted order, because QJsonObject::keys() returns its keys sorted; the
        // underscore of "_0" comes before lowercase letters.
        QStringList inner;
    } cases[] = {
        {"create", EntryChange::create(r, entryE1, workspaceW1), {"_0", "id", "workspaceId"}},
        {"update", EntryChange::update(r, entryE1, workspaceW1, std::nullopt), {"_0", "id", "workspaceId"}},
        {"update", EntryChange::update(r, entryE1, workspaceW1, QStringLiteral("v1")), {"_0", "id", "version", "workspaceId"}},
        {"stop", EntryChange::stop(newYear, entryE1, workspaceW1, std::nullopt), {"at", "id", "workspaceId"}},
        {"delete", EntryChange::delete_(entryE1, workspaceW1, QStringLiteral("v1")), {"id", "version", "workspaceId"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject json = stored(c.change);
        // The row name doubles as the expected JSON key, which is why two rows are called
        // "update". This is an ASSERT because the checks below look inside that key.
        ASSERT_EQ(json.keys(), QStringList{QString::fromLatin1(c.name)});
        const QJsonObject inner = json.value(QLatin1String(c.name)).toObject();
        EXPECT_EQ(inner.keys(), c.inner);
        EXPECT_EQ(inner.value("id").toString(), entryE1);
        EXPECT_EQ(EntryChange::fromJson(json, CodingOptions::localDocument()), c.change);
    }
}

TEST(EntryChangeStored, DatesAreSecondsSince2001AndSubSecondInstantsRoundTrip)
{
    // 2024-01-01 is 8400 days after 2001-01-01: 23 years of 365 days plus the leap days of 2004,
    // 2008, 2012, 2016 and 2020. At 86400 seconds a day that makes 725760000.
    EXPECT_EQ(stored(EntryChange::stop(newYear, entryE1, workspaceW1, std::nullopt))
                  .value("stop").toObject().value("at").toDouble(),
              725760000.0);

    // Fractions such as 0.123457 have no exact binary form, so reading has to land on the same
    // microsecond again. The stop below adds 999999 microseconds and so crosses into the next
    // second.
    const Instant odd = Instant::fromMicros(newYear.micros + 123'457);
    EntryRequest r = changeRequest("x", odd, Instant::fromMicros(odd.micros + 999'999));
    r.describeParts = true;
    const EntryChange changes[] = {
        EntryChange::stop(odd, entryE1, workspaceW1, QStringLiteral("v1")),
        EntryChange::update(r, entryE1, workspaceW1, QStringLiteral("v1")),
    };
    for (const EntryChange& change : changes) {
        // Goes through the written text and not just the QJsonObject, so digits lost while
        // formatting the number would show up.
        const QByteArray text = QuorvelAPI::json::write(stored(change), CodingOptions::localDocument());
        EXPECT_EQ(readChange(text), change) << text.toStdString();
    }
}

TEST(EntryChangeStored, MissingAndNullVersionReadAsAbsent)
{
    const QByteArray bodies[] = {
        R"({"delete":{"id":"e1","workspaceId":"w1"}})",
        R"({"delete":{"id":"e1","workspaceId":"w1","version":null}})",
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        const EntryChange change = readChange(body);
        EXPECT_EQ(change, EntryChange::delete_(entryE1, workspaceW1, std::nullopt));
        // Once read, a null version is not written back as null: the key is left out.
        EXPECT_FALSE(stored(change).value("delete").toObject().contains("version"));
    }
}

TEST(EntryChangeStored, AStoredRequestWithoutOptionalKeysReadsWithThemAbsent)
{
    // The unknown key "extra" is ignored, and "shares" may be missing although "tagIds" may not.
    const EntryChange change =
        readChange(R"({"create":{"_0":{"details":{"description":"d","tagIds":[]},"start":725760000},"id":"e1","workspaceId":"w1","extra":1}})");
    // std::get throws if the variant holds another case, so this line also checks that a create
    // was read.
    const auto& create = std::get<EntryChange::CreateChange>(change.value);
    EXPECT_EQ(create.request.stop, std::nullopt);
    EXPECT_EQ(create.request.describeParts, std::nullopt);
    EXPECT_TRUE(create.request.details.shares.empty());
    EXPECT_EQ(create.request.start, newYear);
}

TEST(EntryChangeStored, ReadingFailures)
{
    // One message covers two known cases, an empty object, and an object whose only key, "remove",
    // is not a known case.
    const QString oneKey = QStringLiteral("Invalid number of keys found, expected one.");
    const struct {
        const char* name;
        QByteArray body;
        DecodingError::Kind kind;
        // Keys from the root down to the failure, joined by dots. It is empty when the root object
        // itself is at fault.
        QString path;
        // Without a value the description is not compared.
        std::optional<QString> description;
    } cases[] = {
        {"two case keys", R"({"create":{},"delete":{"id":"e1","workspaceId":"w1"}})", DecodingError::Kind::typeMismatch, "", oneKey},
        {"no case key", R"({"remove":{"id":"e1","workspaceId":"w1"}})", DecodingError::Kind::typeMismatch, "", oneKey},
        {"empty object", R"({})", DecodingError::Kind::typeMismatch, "", oneKey},
        {"missing _0", R"({"update":{"id":"e1","workspaceId":"w1"}})", DecodingError::Kind::keyNotFound, "update._0", std::nullopt},
        {"missing at", R"({"stop":{"id":"e1","workspaceId":"w1"}})", DecodingError::Kind::keyNotFound, "stop.at", std::nullopt},
        {"missing id", R"({"delete":{"workspaceId":"w1"}})", DecodingError::Kind::keyNotFound, "delete.id", std::nullopt},
        {"at as text", R"({"stop":{"at":"2024-01-01T00:00:00Z","id":"e1","workspaceId":"w1"}})", DecodingError::Kind::typeMismatch, "stop.at", std::nullopt},
        {"request without start", R"({"create":{"_0":{"details":{"description":"d","tagIds":[]}},"id":"e1","workspaceId":"w1"}})", DecodingError::Kind::keyNotFound, "create._0.start", std::nullopt},
        {"details without tags", R"({"create":{"_0":{"details":{"description":"d"},"start":1},"id":"e1","workspaceId":"w1"}})", DecodingError::Kind::keyNotFound, "create._0.details.tagIds", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readChange(c.body);
            // Reached only when reading did not throw. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << "read";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.path(), c.path);
            if (c.description) {
                EXPECT_EQ(error.description(), *c.description);
            }
        }
    }
}
