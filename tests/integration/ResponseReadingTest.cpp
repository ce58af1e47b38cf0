// How a response becomes an Output: content-type choice, missing bodies,
// decoding failures, file bodies and undocumented statuses.
#include "ClientHarness.h"
#include "TestOperations.h"

#include "Coding/DecodingError.h"

using namespace QuorvelAPI;
using QuorvelStandin::Answer;
using QuorvelTest::ClientHarness;
using QuorvelTest::TestEntries;
using QuorvelTest::TestExport;

namespace {

const QByteArray stopPath = "/api/workspaces/w/time-entries/e/stop";
// The two expiry times use different zone forms on purpose: one ends in Z, the other has a
// fraction and a +02:00 offset. The line break between the fields is plain JSON whitespace.
const QByteArray zonedTokensBody = R"({"accessToken":"a","accessTokenExpiresAt":"2024-05-06T22:00:00Z",
"refreshToken":"r","refreshTokenExpiresAt":"2024-05-06T22:00:00.5+02:00"})";

class ResponseReading : public ClientHarness {
protected:
    // The parameters w and e fill the operation's path, which has to come out as stopPath. Change
    // one and the other must follow, or the scripted answer is not the one requested.
    QCoro::Task<TestEntries::Output> callEntries()
    {
        return makeClient().call<TestEntries>({.path = {QStringLiteral("w"), QStringLiteral("e")}});
    }
};

TEST_F(ResponseReading, ChoosesTheAllowedContentTypeOrFails)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> contentType;   // none: no Content-Type header
        std::optional<QString> error;            // the call's cause, when it fails
    };
    // A missing header, a wildcard and text that is no media type at all still read as JSON. A
    // well-formed but different type fails, even application/problem+json, and the message repeats
    // the received header in full, charset included.
    const Case cases[] = {
        {"with a charset", "application/json; charset=utf-8", std::nullopt},
        {"upper case", "Application/JSON", std::nullopt},
        {"none", std::nullopt, std::nullopt},
        {"wildcard", "*/*", std::nullopt},
        {"subtype wildcard", "application/*", std::nullopt},
        {"not a media type", "json", std::nullopt},
        {"html", "text/html; charset=utf-8",
         QStringLiteral("Unexpected content type, expected: application/json, received: text/html; charset=utf-8")},
        {"problem where json is allowed", "application/problem+json",
         QStringLiteral("Unexpected content type, expected: application/json, received: application/problem+json")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer;
        answer.body = zonedTokensBody;
        if (c.contentType) answer.header("Content-Type", *c.contentType);
        server.script("POST", stopPath, answer);
        if (!c.error) {
            const auto output = QuorvelTest::waitFor(callEntries());
            // 22:00:00.5 at +02:00 is 20:00:00.5 UTC, which is 1715025600 seconds and 500 ms.
            // Losing the offset or the fraction would change the number.
            EXPECT_EQ(output.ok().body.json().refreshTokenExpiresAt, Instant::fromMillis(1715025600500));
            continue;
        }
        const auto error = QuorvelTest::callErrorOf(callEntries());
        EXPECT_EQ(error.causeDescription, *c.error);
        // The assertion stops the test here if the cause has another type, since the next line
        // dereferences the result.
        ASSERT_TRUE(error.underlying<UnexpectedContentTypeError>());
        EXPECT_EQ(error.underlying<UnexpectedContentTypeError>()->description(), *c.error);
        ASSERT_TRUE(error.response);
        EXPECT_EQ(error.response->status, 200);
        // The refused body must still be readable from the error, so choosing the content type may
        // not use it up.
        EXPECT_EQ(QuorvelTest::bodyText(error.responseBody), zonedTokensBody);
        ASSERT_TRUE(error.request);
        EXPECT_EQ(error.request->path, stopPath);
        EXPECT_EQ(error.baseURL, server.url());
    }
}

TEST_F(ResponseReading, ADocumentedBodyThatIsMissingFailsTheCall)
{
    // 412 is a status whose body is documented, so an empty answer is an error here and not an
    // empty value.
    server.script("POST", stopPath, Answer::empty(412));
    const auto missing = QuorvelTest::callErrorOf(callEntries());
    EXPECT_EQ(missing.causeDescription, QStringLiteral("Missing required response body"));
    EXPECT_TRUE(missing.underlying<MissingRequiredBodyError>());
    EXPECT_EQ(missing.response->status, 412);
    EXPECT_FALSE(missing.responseBody);

    // A status without documented content is not read at all.
    server.script("POST", stopPath, Answer::text(404, "<html>gone</html>", "text/html"));
    // The HTML type would be refused if this body were read, as the html case above shows. That
    // nothing is thrown proves the content type is not looked at.
    EXPECT_NO_THROW(QuorvelTest::waitFor(callEntries()).notFound());
    server.script("POST", stopPath, Answer::text(204, "ignored", "text/html"));
    EXPECT_NO_THROW(QuorvelTest::waitFor(callEntries()).noContent());
}

TEST_F(ResponseReading, ABodyOfTheWrongShapeFailsWithTheReadersError)
{
    struct Case {
        const char* name;
        QByteArray body;
        // Where the reader's error should point; an empty path means that the case does not check
        // it.
        QString path;
    };
    // The replace touches only accessTokenExpiresAt: the refresh time continues with ".5+02:00"
    // and so does not contain the searched text ending in Z.
    const Case cases[] = {
        {"missing key", R"({"accessToken":"a"})", QString()},
        {"not an ISO date", QByteArray(zonedTokensBody).replace("2024-05-06T22:00:00Z", "yesterday"),
         QStringLiteral("accessTokenExpiresAt")},
        {"not JSON", "<html>", QString()},
        {"an array", "[]", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.script("POST", stopPath, Answer::json(200, c.body));
        const auto error = QuorvelTest::callErrorOf(callEntries());
        // The call's own cause stays general; what went wrong in the body is told by the
        // underlying DecodingError.
        EXPECT_EQ(error.causeDescription, QStringLiteral("Unknown"));
        ASSERT_TRUE(error.underlying<DecodingError>());
        if (!c.path.isEmpty()) {
            EXPECT_EQ(error.underlying<DecodingError>()->path(), c.path);
        }
        EXPECT_EQ(error.response->status, 200);
        // Decoding has already read the body by now, so the error must still be able to give out
        // the same bytes.
        EXPECT_EQ(QuorvelTest::bodyText(error.responseBody), c.body);
    }
}

TEST_F(ResponseReading, AJSONBodyOverItsLimitFailsAsADecodingErrorAndIsReadNoFurther)
{
    // 40 MiB, announced or only found out while reading; a body at the limit reads.
    const qint64 over = 40 * 1024 * 1024;
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "to the end of the connection");
        // The text opens a string that the filler never closes, so the JSON is broken as well. The
        // check for "32 MiB" in the description makes sure that the limit is what ended the
        // reading.
        Answer answer = Answer::json(200, R"({"accessToken":")");
        answer.fillerLength = over;
        answer.fillerByte = 'a';
        answer.sendContentLength = announced;
        // Without a Content-Length the end of the body is marked by closing the connection, so the
        // client cannot know the size beforehand.
        if (!announced) answer.header("Connection", "close");
        server.script("POST", stopPath, answer);
        const auto error = QuorvelTest::callErrorOf(callEntries());
        const DecodingError* decoding = error.underlying<DecodingError>();
        ASSERT_TRUE(decoding);
        EXPECT_EQ(decoding->kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_TRUE(decoding->description().contains(QStringLiteral("32 MiB"))) << decoding->description().toStdString();
        EXPECT_EQ(error.response->status, 200);
    }
    EXPECT_EQ(jsonBodyLimit, 32 * 1024 * 1024);

    Answer padded = Answer::json(200, zonedTokensBody);
    // Body and filler together make exactly 33554432 bytes, so the limit itself is still allowed.
    // Subtracting the body's size matters: a full limit of filler would push the total over.
    padded.fillerLength = jsonBodyLimit - zonedTokensBody.size();
    server.script("POST", stopPath, padded);
    EXPECT_EQ(QuorvelTest::waitFor(callEntries()).ok().body.json().accessToken, QStringLiteral("a"));
}

TEST_F(ResponseReading, UndocumentedStatusesKeepStatusHeadersAndBody)
{
    // None of these has a case of its own in the output, not even 201, which is a success status.
    for (int status : {201, 400, 418, 500}) {
        SCOPED_TRACE(status);
        server.script("POST", stopPath, Answer::text(status, "body " + QByteArray::number(status), "text/plain")
                                        .header("X-Request-Id", "r-1"));
        const auto output = QuorvelTest::waitFor(callEntries());
        ASSERT_TRUE(output.undocumented());
        EXPECT_EQ(output.statusCode(), status);
        // The header was sent as X-Request-Id and is looked up in lower case, so the lookup must
        // not depend on case.
        EXPECT_EQ(output.undocumented()->headerFields.value("x-request-id"), QByteArray("r-1"));
        EXPECT_EQ(QuorvelTest::bodyText(output.undocumented()->body), "body " + QByteArray::number(status));
        try {
            output.ok();
            // Reached only when ok() returns, which would otherwise let the test pass without
            // checking the exception.
            ADD_FAILURE() << "ok() did not throw";
        } catch (const UnexpectedResponseError& e) {
            EXPECT_EQ(e.description(), QStringLiteral("Unexpected response, expected status code: ok, response: "
                                                      "undocumented(statusCode: %1)").arg(status));
        }
    }
}

TEST_F(ResponseReading, FileBodiesArePassedOnUnreadInTheirContentType)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> contentType;
        ContentType chosen;
    };
    const Case cases[] = {
        {"pdf", "application/pdf", ContentType::pdf},
        {"no content type: the first allowed", std::nullopt, ContentType::csv},
        {"spreadsheet", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
         ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer;
        answer.body = "file:";
        answer.fillerLength = 3 * 1024 * 1024;
        answer.fillerByte = 'x';
        if (c.contentType) answer.header("Content-Type", *c.contentType);
        server.script("GET", "/api/export", answer);
        const auto output = QuorvelTest::waitFor(makeClient().call<TestExport>({}));
        const auto& body = output.ok().body;
        EXPECT_EQ(body.contentType, c.chosen);
        // The 5 is the length of "file:", so the total is 3145733 bytes. The length is known
        // before anything is collected.
        EXPECT_EQ(body.stream->length(), 5 + 3 * 1024 * 1024);
        const QByteArray bytes = QuorvelTest::waitFor(body.stream->collect());
        EXPECT_EQ(bytes.size(), 5 + 3 * 1024 * 1024);
        EXPECT_TRUE(bytes.startsWith("file:xxx"));
        // One case is enough for the typed accessors: the matching one returns, the other names
        // both the wanted and the actual type.
        if (c.chosen == ContentType::pdf) {
            EXPECT_NO_THROW(body.pdf());
            try {
                body.csv();
                ADD_FAILURE() << "csv() did not throw";
            } catch (const UnexpectedResponseBodyError& e) {
                EXPECT_EQ(e.description(), QStringLiteral("Unexpected response body, expected content type: text/csv, "
                                                          "body: body(application/pdf)"));
            }
        }
    }
}

TEST_F(ResponseReading, ABodyCollectsOnlyUpToItsLimitAndNeverCut)
{
    Answer answer = Answer::text(200, "", "application/pdf");
    answer.sendContentLength = false;  // read to the end of the connection
    answer.fillerLength = 300 * 1024;
    answer.header("Connection", "close");
    server.script("GET", "/api/export", answer);
    const auto output = QuorvelTest::waitFor(makeClient().call<TestExport>({}));
    const auto stream = output.ok().body.pdf();
    EXPECT_FALSE(stream->length());
    // The body has 307200 bytes and the limit is 307199. With no length announced, the excess
    // shows only while reading, and the result must be an error instead of the first 307199 bytes.
    EXPECT_THROW(QuorvelTest::waitFor(stream->collect(300 * 1024 - 1)), BodyTooLongError);
}

} // namespace
