/*
 * Fixes what equality means for records and that qHash agrees with it, which hashed Qt containers
 * depend on. Most tests build two records, by hand or by decoding two bodies, and compare them
 * through one helper when they should be equal. Text compares by canonical equivalence, reals by
 * numeric value, instants by the moment they name, and lists by order. The last test puts these
 * rules to use in a QSet.
 */
#include "Records/HttpValidationProblemDetails.h"
#include "Records/RetainerPeriodResponse.h"
#include "Records/TimeEntryRequest.h"
#include "Records/TimeEntryResponse.h"

#include "support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

#include <limits>

using namespace QuorvelAPI;

namespace {

// Returns a new record on every call, so tests can alter theirs freely. The start, 1709631000000
// ms, is 2024-03-05T09:30:00Z, and stop is left unset.
TimeEntryResponse entryRecord()
{
    return TimeEntryResponse{.id = "e1",
                             .workspaceId = "w1",
                             .description = "Caf\u00e9",
                             .tagIds = {"t1"},
                             .start = Instant::fromMillis(1709631000000),
                             .shares = {TimeShareResponse{.isBillable = true, .percent = 100}},
                             .version = "1"};
}

// Equal records must hash alike under any seed, because Qt's hashed containers pass a seed of
// their own. Seed 42 stands beside the default to catch a field hashed without regard to canonical
// equivalence or signed zero.
template<class R>
void expectEqualAndSameHash(const R& a, const R& b)
{
    EXPECT_TRUE(a == b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a, 42), qHash(b, 42));
}

} // namespace

TEST(RecordEquality, CanonicallyEquivalentTextIsEqualAndHashesAlike)
{
    struct Case {
        QString a;
        QString b;
    };
    // The pairs differ in code points but share one normal form. In the last two, the dot below
    // sorts before the dot above whichever was typed first, so both orders compose to U+1E69.
    const Case cases[] = {
        {QString::fromUtf8("Caf\u00e9"), QString::fromUtf8("Cafe\u0301")},
        {QStringLiteral("\u212A"), QStringLiteral("K")},           // Kelvin sign: its NFC is ASCII
        {QStringLiteral("\u00c5ngstr\u00f6m"), QStringLiteral("\u212Bngstro\u0308m")},
        {QStringLiteral("\u1e69"), QStringLiteral("s\u0323\u0307")}, // reordered marks
        {QStringLiteral("\u1e69"), QStringLiteral("s\u0307\u0323")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b.toStdString());
        auto a = entryRecord();
        auto b = entryRecord();
        a.description = c.a;
        b.description = c.b;
        expectEqualAndSameHash(a, b);
    }
    // Equivalence goes no further than normalization: losing the accent or changing the case of a
    // letter makes a different text.
    auto a = entryRecord();
    auto b = entryRecord();
    b.description = "Cafe";
    EXPECT_FALSE(a == b);
    b.description = "caf\u00e9";
    EXPECT_FALSE(a == b);
}

TEST(RecordEquality, EveryFieldCounts)
{
    // Each block starts again from a fresh record, so exactly one field differs in every
    // comparison.
    auto other = entryRecord();
    other.version = "2";
    EXPECT_FALSE(entryRecord() == other);
    EXPECT_TRUE(entryRecord() != other);

    other = entryRecord();
    other.stop = Instant::fromMillis(1709631000001);
    EXPECT_FALSE(entryRecord() == other);

    other = entryRecord();
    // A difference inside a nested record of a list has to reach the outer comparison.
    other.shares[0].percent = 99;
    EXPECT_FALSE(entryRecord() == other);

    other = entryRecord();
    other.tagIds = {"t1", "t2"};
    EXPECT_FALSE(entryRecord() == other);

    // Absent and present-but-empty differ.
    EXPECT_FALSE(TimeEntryRequest{} == TimeEntryRequest{.tagIds = std::vector<QString>{}});
    // The optional here holds a null QString, which still counts as present.
    EXPECT_FALSE(TimeEntryRequest{} == TimeEntryRequest{.description = QString()});
    EXPECT_NE(qHash(TimeEntryRequest{}), qHash(TimeEntryRequest{.tagIds = std::vector<QString>{}}));
}

TEST(RecordEquality, RealsCompareNumerically)
{
    RetainerPeriodResponse a{.start = "2024-03-01", .end = "2024-03-31", .fee = 0.0, .overageAmount = 1.5};
    RetainerPeriodResponse b = a;
    // 0.0 and -0.0 compare equal but have different bits, so a hash taken from the raw bits would
    // break the helper's second check.
    b.fee = -0.0;
    expectEqualAndSameHash(a, b);

    // NaN equals nothing, not even itself.
    a.laborCost = std::numeric_limits<double>::quiet_NaN();
    // One NaN field makes the whole record unequal to itself, so a QSet could not find such a
    // record again by equality.
    EXPECT_FALSE(a == a);
}

// The second body lists its members backwards and gives the start as 11:30 at +02:00, which is the
// same instant as 09:30Z. Equality works on the decoded values, so none of this shows.
TEST(RecordEquality, BodiesDifferingInOrderOrWhiteSpaceAreEqual)
{
    const TimeEntryResponse a = json::decodeBody<TimeEntryResponse>(
        R"({"id":"e1","workspaceId":"w1","description":"x","tagIds":["a","b"],"isBillable":true,)"
        R"("start":"2024-03-05T09:30:00Z","shares":[{"isBillable":true,"percent":100}],"version":"3"})");
    const TimeEntryResponse b = json::decodeBody<TimeEntryResponse>(R"({
        "version": "3", "shares": [ { "percent": 100, "isBillable": true } ],
        "start": "2024-03-05T11:30:00.000+02:00", "isBillable": true,
        "tagIds": [ "a", "b" ], "description": "x", "workspaceId": "w1", "id": "e1" })");
    expectEqualAndSameHash(a, b);

    // List order matters.
    const TimeEntryResponse c = json::decodeBody<TimeEntryResponse>(
        R"({"id":"e1","workspaceId":"w1","description":"x","tagIds":["b","a"],"isBillable":true,)"
        R"("start":"2024-03-05T09:30:00Z","shares":[{"isBillable":true,"percent":100}],"version":"3"})");
    EXPECT_FALSE(a == c);
}

// The errors compare as a map, so the order of Name and Email is ignored, but the messages under
// one name are a list and their order counts.
TEST(RecordEquality, ErrorMapsIgnoreMemberOrder)
{
    const auto a = json::decodeBody<HttpValidationProblemDetails>(
        R"({"errors": {"Name": ["Required."], "Email": ["Invalid.", "Taken."]}})");
    const auto b = json::decodeBody<HttpValidationProblemDetails>(
        R"({"errors": {"Email": ["Invalid.", "Taken."], "Name": ["Required."]}})");
    expectEqualAndSameHash(a, b);

    const auto swappedMessages = json::decodeBody<HttpValidationProblemDetails>(
        R"({"errors": {"Email": ["Taken.", "Invalid."], "Name": ["Required."]}})");
    EXPECT_FALSE(a == swappedMessages);
    const auto fewer = json::decodeBody<HttpValidationProblemDetails>(R"({"errors": {"Name": ["Required."]}})");
    EXPECT_FALSE(a == fewer);
    const auto empty = json::decodeBody<HttpValidationProblemDetails>(R"({"errors": {}})");
    // A present map without members is not the same as no map at all.
    EXPECT_FALSE(empty == HttpValidationProblemDetails{});
}

TEST(RecordEquality, RecordsServeAsKeysOfQtSets)
{
    auto a = entryRecord();
    auto b = entryRecord();
    b.description = QString::fromUtf8("Cafe\u0301");
    auto c = entryRecord();
    c.id = "e2";
    // b differs from a only in how the accented letter is encoded, so it is a duplicate, and the
    // set keeps a and c. That takes both an equal hash and an equal comparison.
    const QSet<TimeEntryResponse> set{a, b, c};
    EXPECT_EQ(set.size(), 2);
}
