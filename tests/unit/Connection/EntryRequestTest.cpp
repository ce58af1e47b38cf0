/*
 * Pins how an entry request turns into the body sent to the API and into the JSON stored locally,
 * and when two requests count as equal. The body tests start from one fixed start time, build a
 * request from details, and look at either the record or its encoded JSON. The stored tests write
 * a request with given coding options and read it back, with some keys taken out first. A last,
 * separate test covers picking a project colour by index.
 */
#include "Coding/Codec.h"
#include "Entries/EntryRequest.h"
#include "Support/ProjectColors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using QuorvelAPI::CodingOptions;
using QuorvelAPI::DecodingError;
using QuorvelAPI::Instant;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::SplitPart;

namespace {

const Instant nineOClock = Instant::fromMillis(1'893'488'400'000); // 2030-01-01T09:00:00Z

// Stop and describeParts start out empty, so a test that needs either sets it afterwards, and
// every other test sees the form without them.
EntryRequest requestWith(EntryDetails details)
{
    return EntryRequest{.details = std::move(details), .start = nineOClock, .stop = std::nullopt,
                        .describeParts = std::nullopt};
}

// Encodes to bytes and parses them again, so the tests see which keys are really written. A field
// that is unset shows up as a missing key here, which the record alone can't prove.
QJsonObject bodyOf(const EntryRequest& request)
{
    return QJsonDocument::fromJson(QuorvelAPI::json::encodeBody(request.apiBody())).object();
}

} // namespace

TEST(EntryRequestBody, DescriptionIsTrimmedAndAlwaysPresent)
{
    // Only the outer whitespace goes: tabs and line ends are cut, but the two spaces inside "a  b"
    // stay. Blank and null texts both end up as an empty description.
    const struct {
        QString typed;
        QString sent;
    } cases[] = {
        {QStringLiteral("  Standup\n"), QStringLiteral("Standup")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("\t Review \r\n"), QStringLiteral("Review")},
        {QString(), QString()},
        {QStringLiteral("a  b"), QStringLiteral("a  b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QJsonObject body = bodyOf(requestWith(EntryDetails{.description = c.typed}));
        // This must come before the comparison, because toString() on a missing key also gives an
        // empty string, and the blank cases would then pass without the key.
        ASSERT_TRUE(body.contains("description"));
        EXPECT_EQ(body.value("description").toString(), c.sent);
    }
}

TEST(EntryRequestBody, SharesAndTagsAreAlwaysSentAndAbsentFieldsStayAbsent)
{
    const QJsonObject body = bodyOf(requestWith(EntryDetails{.description = QStringLiteral("Plain")}));
    // toArray() gives an empty array for a value of another type too, so the type is checked
    // before the emptiness.
    EXPECT_TRUE(body.value("shares").isArray());
    EXPECT_TRUE(body.value("shares").toArray().isEmpty());
    EXPECT_TRUE(body.value("tagIds").isArray());
    EXPECT_FALSE(body.contains("projectId"));
    EXPECT_FALSE(body.contains("taskId"));
    EXPECT_FALSE(body.contains("isBillable"));
    EXPECT_FALSE(body.contains("stop"));
    EXPECT_FALSE(body.contains("describeParts"));
    EXPECT_EQ(body.value("start").toString(), QStringLiteral("2030-01-01T09:00:00.000Z"));
}

TEST(EntryRequestBody, TwoPartsBecomeTwoSharesWithTheirPercents)
{
    // The entry and its first share disagree on isBillable on purpose: false on the entry, true on
    // the share. Each must reach the body unchanged.
    EntryRequest request = requestWith(EntryDetails{
        .description = QStringLiteral("Split"),
        .projectId = QStringLiteral("p1"),
        .tagIds = {QStringLiteral("t1")},
        .isBillable = false,
        .shares = {SplitPart{.projectId = QStringLiteral("p1"), .isBillable = true, .percent = 40},
                   SplitPart{.projectId = QStringLiteral("p2"), .taskId = QStringLiteral("k2"), .isBillable = false,
                             .percent = 60, .description = QStringLiteral("Second")}}});
    request.describeParts = true;
    // One hour after the start; the result of addingSeconds has to be dereferenced before it can
    // be assigned.
    request.stop = *nineOClock.addingSeconds(3600);
    // Looks at the record before encoding, so unset fields can be compared with nullopt directly.
    const auto body = request.apiBody();
    ASSERT_TRUE(body.shares.has_value());
    ASSERT_EQ(body.shares->size(), 2u);
    EXPECT_EQ(body.shares->at(0),
              (QuorvelAPI::TimeShareRequest{.projectId = QStringLiteral("p1"), .taskId = std::nullopt,
                                            .isBillable = true, .percent = 40, .description = std::nullopt}));
    EXPECT_EQ(body.shares->at(1),
              (QuorvelAPI::TimeShareRequest{.projectId = QStringLiteral("p2"), .taskId = QStringLiteral("k2"),
                                            .isBillable = false, .percent = 60,
                                            .description = QStringLiteral("Second")}));
    EXPECT_EQ(body.isBillable, std::optional<bool>(false));
    EXPECT_EQ(body.describeParts, std::optional<bool>(true));
    EXPECT_EQ(body.stop, request.stop);
    EXPECT_EQ(body.tagIds, std::optional<std::vector<QString>>({QStringLiteral("t1")}));
}

TEST(EntryRequestValue, AbsentAndPresentOptionalsDiffer)
{
    const EntryRequest plain = requestWith(EntryDetails{.description = QStringLiteral("x")});
    EntryRequest described = plain;
    // False is a set value and differs from unset, in the hash as well as in the comparison.
    described.describeParts = false;
    EXPECT_NE(plain, described);
    EXPECT_NE(qHash(plain), qHash(described));
    EntryRequest stopped = plain;
    stopped.stop = nineOClock;
    EXPECT_NE(plain, stopped);

    EntryRequest unsetBillable = plain;
    EntryRequest falseBillable = plain;
    falseBillable.details.isBillable = false;
    EXPECT_NE(unsetBillable, falseBillable);
}

TEST(EntryRequestValue, CanonicallyEquivalentTextsAreEqual)
{
    // The first text has 4 UTF-16 units and the second 5, with the accent as a separate mark. A
    // plain QString comparison would call them different, so equality and hash must both treat the
    // two forms alike.
    const EntryRequest composed = requestWith(EntryDetails{.description = QStringLiteral("Caf\u00e9")});
    const EntryRequest decomposed = requestWith(EntryDetails{.description = QStringLiteral("Cafe\u0301")});
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));
}

TEST(EntryRequestStored, RoundTripsWithEitherDateStrategy)
{
    EntryRequest request = requestWith(EntryDetails{
        .description = QStringLiteral("Both"),
        .isBillable = true,
        .shares = {SplitPart{.isBillable = true, .percent = 50}, SplitPart{.isBillable = false, .percent = 50}}});
    // Instant holds microseconds, so dividing by 1000 gives milliseconds. The stop lies 1.234
    // seconds after the start, which makes the round trip fail if fractions of a second are lost.
    request.stop = Instant::fromMillis(nineOClock.micros / 1000 + 1'234);
    request.describeParts = true;
    for (const auto* options : {&CodingOptions::rest(), &CodingOptions::localDocument()}) {
        const QJsonValue json = request.toJson(*options);
        EXPECT_EQ(EntryRequest::fromJson(json, *options), request);
    }
    // The local form stores the start as a number, while the request body carries it as ISO text.
    EXPECT_TRUE(request.toJson(CodingOptions::localDocument()).toObject().value("start").isDouble());
}

TEST(EntryRequestStored, AbsentStopAndDescribePartsAreNotWritten)
{
    const QJsonObject json =
        requestWith(EntryDetails{.description = QStringLiteral("x")}).toJson(CodingOptions::localDocument()).toObject();
    // keys() returns the names sorted, and comparing the whole list also catches any extra key.
    EXPECT_EQ(json.keys(), (QStringList{"details", "start"}));
}

TEST(EntryRequestStored, ReadingNeedsDetailsAndStart)
{
    const QJsonObject json =
        requestWith(EntryDetails{.description = QStringLiteral("x")}).toJson(CodingOptions::localDocument()).toObject();
    for (const char* key : {"details", "start"}) {
        SCOPED_TRACE(key);
        // A fresh copy on each pass keeps the other key in place, so the error can only come from
        // the one removed.
        QJsonObject without = json;
        without.remove(QLatin1String(key));
        try {
            EntryRequest::fromJson(without, CodingOptions::localDocument());
            ADD_FAILURE() << "read without " << key;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::keyNotFound);
        }
    }
}

TEST(EntryRequestStored, DetailsWithoutSharesReadAsUnsplit)
{
    QJsonObject json =
        requestWith(EntryDetails{.description = QStringLiteral("x")}).toJson(CodingOptions::localDocument()).toObject();
    // toObject() returns a copy, so the changed details have to be inserted again for the removal
    // to count.
    QJsonObject details = json.value("details").toObject();
    details.remove("shares");
    json.insert("details", details);
    EXPECT_TRUE(EntryRequest::fromJson(json, CodingOptions::localDocument()).details.shares.empty());
}

TEST(ProjectColors, IndexWrapsAroundTheFifteenColours)
{
    // The index is taken modulo 15: 14 is the last colour, 15 and 30 land on the first again, and
    // 16 on the second.
    const struct {
        std::size_t index;
        const char* color;
    } cases[] = {{0, "#0B83D9"}, {1, "#9E5BD9"}, {14, "#991102"}, {15, "#0B83D9"}, {16, "#9E5BD9"}, {30, "#0B83D9"}};
    for (const auto& c : cases) EXPECT_EQ(QuorvelKit::ProjectColors::color(c.index), QLatin1String(c.color)) << c.index;
    EXPECT_EQ(QuorvelKit::ProjectColors::all().size(), 15u);
}
