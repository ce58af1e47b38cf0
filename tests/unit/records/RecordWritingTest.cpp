/*
 * Pins the exact text that json::encodeBody writes for records and scalars, and the errors raised
 * when a body cannot be written or read. Without options the output is indented by four spaces and
 * ends in a line break; with indented off it is one compact line. Each test builds its own values,
 * so the tests share no state.
 */
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/RatePeriodResponse.h"
#include "Records/StopTimeEntryRequest.h"
#include "Records/TimeEntryRequest.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace QuorvelAPI;

TEST(RecordWriting, SortsKeysPrettyPrintsAndEscapesSlashes)
{
    const ProblemDetails problem{._type = "https://example.com/problems/late",
                                 .title = "Too late",
                                 .status = 409,
                                 .detail = "a/b \u00e9"};
    EXPECT_EQ(json::encodeBody(problem), QByteArray("{\n"
                                                    "    \"detail\": \"a\\/b \u00e9\",\n"
                                                    "    \"status\": 409,\n"
                                                    "    \"title\": \"Too late\",\n"
                                                    "    \"type\": \"https:\\/\\/example.com\\/problems\\/late\"\n"
                                                    "}\n"));
    // And reads back to the same slashes.
    EXPECT_EQ(json::decodeBody<ProblemDetails>(json::encodeBody(problem))._type, problem._type);
}

TEST(RecordWriting, WritesOnlyPresentFields)
{
    EXPECT_EQ(json::encodeBody(StopTimeEntryRequest{}), "{\n}\n");
    // The instant lies 400 microseconds past the full second. Only three decimals are written, so
    // .000400 comes out as .000Z.
    EXPECT_EQ(json::encodeBody(TimeEntryRequest{.stop = Instant::fromMicros(1709631000000400)}),
              "{\n    \"stop\": \"2024-03-05T09:30:00.000Z\"\n}\n");
    // A map that is present but empty is written as {}, whereas an absent one leaves no key at
    // all.
    EXPECT_EQ(json::encodeBody(HttpValidationProblemDetails{.errors = HttpValidationProblemDetails::ErrorsPayload{}},
                               CodingOptions{.indented = false}),
              R"({"errors":{}})");
    // Keys are sorted, but the texts inside a list keep their order: "2" stays ahead of "1".
    EXPECT_EQ(json::encodeBody(
                  HttpValidationProblemDetails{.errors = HttpValidationProblemDetails::ErrorsPayload{
                                                   {{"b", {"2", "1"}}, {"a", {}}}}},
                  CodingOptions{.indented = false}),
              R"({"errors":{"a":[],"b":["2","1"]}})");
}

TEST(RecordWriting, NonFiniteRealsRefuseToEncode)
{
    // JSON has no notation for infinity or NaN, so encoding must throw and name the field.
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        try {
            json::encodeBody(RatePeriodResponse{.id = "r1", .amount = bad});
            ADD_FAILURE() << "written";
        } catch (const EncodingError& e) {
            EXPECT_EQ(e.path(), "amount");
        }
    }
}

TEST(RecordWriting, BodiesThatAreNotJsonFailAsCorruptData)
{
    // None of these is one whole JSON value; "1, 2" fails on what follows its first number. No
    // field is to blame, hence the empty path.
    for (const char* body : {"", "{", R"({"id": "r1"} x)", "[1, 2", "nul", "1, 2"}) {
        SCOPED_TRACE(body);
        try {
            json::decodeBody<RatePeriodResponse>(body);
            ADD_FAILURE() << "read";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(e.path(), QString());
        }
    }
}

TEST(RecordWriting, TopLevelScalarsReadAndWrite)
{
    EXPECT_EQ(json::decodeBody<qint64>(" 42 "), 42);
    EXPECT_EQ(json::decodeBody<QString>(R"("a\/b")"), "a/b");
    EXPECT_EQ(json::encodeBody(QString("a/b")), R"("a\/b")");
    EXPECT_EQ(json::decodeBody<std::vector<QString>>(R"(["x"])"), std::vector<QString>{"x"});
    // A plain qint32 has no absent state, so null cannot be read into it.
    EXPECT_THROW(json::decodeBody<qint32>("null"), DecodingError);
}
