// Refusals read into APIError through the real transport, and the
// middleware's handling of failures from further in.
#include "ClientHarness.h"
#include "TestOperations.h"

#include "Client/URLLoadingTransport.h"
#include "Connection/APIError.h"
#include "Connection/ProblemMiddleware.h"
#include "support/Paths.h"

using namespace QuorvelAPI;
using QuorvelKit::APIError;
using QuorvelKit::ConnectionError;
using QuorvelKit::ProblemMiddleware;
using QuorvelStandin::Answer;
using QuorvelTest::ClientHarness;
using QuorvelTest::TestEntries;

namespace {

const QByteArray refusedPath = "/api/workspaces/w/time-entries/e/stop";

// The entry is pasted in as raw JSON, without quoting, so a test can pass a damaged one. The
// status inside the body stays 412 even when the answer itself is sent with another status.
QByteArray changedBody(const QByteArray& entry, const QByteArray& type = "urn:quorvel:problem:entry-changed")
{
    return R"({"type":")" + type + R"(","title":"Changed elsewhere.","detail":"Reload.","status":412,"current":)"
        + entry + "}";
}

class ProblemMiddlewareTest : public ClientHarness {
protected:
    // The APIError that the call fails with, or none when it returns.
    std::optional<APIError> refusal(const Answer& answer)
    {
        server.script("POST", refusedPath, answer);
        Client client = makeClient({std::make_shared<ProblemMiddleware>()});
        try {
            QuorvelTest::waitFor(client.call<TestEntries>({.path = {QStringLiteral("w"), QStringLiteral("e")}}));
        } catch (const ClientCallError& e) {
            EXPECT_EQ(e.causeDescription, QStringLiteral("Middleware of type 'ProblemMiddleware' threw an error."));
            // The middleware throws instead of handing a response back, so the call error has none
            // to carry.
            EXPECT_FALSE(e.response);
            // The error is copied out here because the exception that owns it ends with this
            // handler.
            if (const auto* error = e.underlying<APIError>()) return *error;
            ADD_FAILURE() << "underlying error is not an APIError: " << e.what();
        }
        return std::nullopt;
    }

    // GoogleTest builds a new fixture object for each test, so the file is read again every time
    // and no test sees another's changes.
    QByteArray entry = QuorvelTest::readFixture(QStringLiteral("records/TimeEntryResponse.json"));
};

TEST_F(ProblemMiddlewareTest, ReadsRefusalsIntoAPIError)
{
    ASSERT_FALSE(entry.isEmpty());
    struct Case {
        const char* name;
        Answer answer;
        APIError expected;
    };
    // Reading is all or nothing: one field of the wrong type, such as a text status or a number
    // among the messages, discards the title too and leaves only the status. A null field counts
    // as missing and spoils nothing. The status comes from the response line, so a body that says
    // 418 in a 400 answer still gives 400.
    const std::vector<Case> cases{
        {"no body", Answer::empty(404), APIError(404)},
        {"a web page", Answer::text(502, "<html><body>Bad gateway</body></html>", "text/html"), APIError(502)},
        {"problem with field errors",
         Answer::problem(400, R"({"title":"Invalid.","status":400,"instance":"/x","errors":{"name":["Too long.","Taken."]}})"),
         APIError(400, QStringLiteral("Invalid."), std::nullopt,
                  {{QStringLiteral("name"), {QStringLiteral("Too long."), QStringLiteral("Taken.")}}})},
        {"any content type is tried", Answer::text(403, R"({"detail":"No."})", "text/plain"),
         APIError(403, std::nullopt, QStringLiteral("No."))},
        {"nulls are absent", Answer::problem(409, R"({"title":null,"detail":"d","errors":null,"type":null})"),
         APIError(409, std::nullopt, QStringLiteral("d"))},
        {"a string status spoils the problem", Answer::problem(400, R"({"title":"t","status":"x"})"), APIError(400)},
        {"errors not lists of strings", Answer::problem(400, R"({"title":"t","errors":{"a":[1]}})"), APIError(400)},
        {"the body's status is not used", Answer::problem(400, R"({"title":"t","status":418})"),
         APIError(400, QStringLiteral("t"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = refusal(c.answer);
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.expected) << error->errorDescription().toStdString();
    }
}

TEST_F(ProblemMiddlewareTest, KeepsTheServersEntryOfAnEntryChangedRefusal)
{
    const auto changed = refusal(Answer::problem(412, changedBody(entry)));
    ASSERT_TRUE(changed);
    ASSERT_TRUE(changed->current);
    EXPECT_EQ(changed->current->version, QStringLiteral("W/\"3\""));
    // Three things must hold together: status 412, the entry-changed type and an entry that could
    // be read. The cases below take away one at a time.
    EXPECT_TRUE(changed->isEntryChanged());
    EXPECT_EQ(changed->errorDescription(), QStringLiteral("Changed elsewhere. Reload."));

    // A start that is no ISO 8601 date loses the entry, not the problem.
    QByteArray badStart = entry;
    // This relies on the fixture holding exactly this start text. If the fixture's date changes,
    // nothing is replaced, the entry stays readable and the checks below fail.
    badStart.replace("2024-03-05T09:30:00.000Z", "5 March");
    const auto unreadable = refusal(Answer::problem(412, changedBody(badStart)));
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->title, QStringLiteral("Changed elsewhere."));
    EXPECT_EQ(unreadable->type, APIError::entryChangedType);
    EXPECT_FALSE(unreadable->current);
    EXPECT_FALSE(unreadable->isEntryChanged());

    // The entry is kept, since the type matches, but status 409 alone is enough to make
    // isEntryChanged() false.
    const auto conflict = refusal(Answer::problem(409, changedBody(entry)));
    ASSERT_TRUE(conflict);
    EXPECT_TRUE(conflict->current);
    EXPECT_FALSE(conflict->isEntryChanged());

    // The type is compared with case, and under any other type the entry is not read at all.
    const auto otherType = refusal(Answer::problem(412, changedBody(entry, "urn:quorvel:problem:Entry-Changed")));
    ASSERT_TRUE(otherType);
    EXPECT_FALSE(otherType->current);
}

TEST_F(ProblemMiddlewareTest, ReadsBodiesUpToOneMebibyte)
{
    const QByteArray problem = R"({"title":"Big"})";
    struct Case {
        const char* name;
        qint64 length;
        bool announced;
        bool read;
    };
    const Case cases[] = {
        {"exactly the limit", ProblemMiddleware::bodyLimit, true, true},
        {"one byte more", ProblemMiddleware::bodyLimit + 1, true, false},
        {"exactly the limit, streamed", ProblemMiddleware::bodyLimit, false, true},
        {"one byte more, streamed", ProblemMiddleware::bodyLimit + 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer = Answer::problem(400, problem);
        // The filler brings the whole body to the wanted length: the problem is 15 bytes, so the
        // case at the limit adds bodyLimit - 15. It follows the JSON object, so it has to be
        // something the reader accepts there, or that case would lose its title.
        answer.fillerLength = c.length - problem.size();
        answer.sendContentLength = c.announced;
        // Without a Content-Length the end of the connection marks the end of the body.
        if (!c.announced) answer.header("Connection", "close");
        const auto error = refusal(answer);
        ASSERT_TRUE(error);
        // A body over the limit is no error of its own: the status is still reported, just without
        // the title.
        EXPECT_EQ(*error, c.read ? APIError(400, QStringLiteral("Big")) : APIError(400));
    }
}

TEST_F(ProblemMiddlewareTest, PassesResponsesBelow400Untouched)
{
    for (int status : {201, 302, 399}) {
        SCOPED_TRACE(status);
        server.script("POST", refusedPath, Answer::text(status, "kept", "text/plain"));
        Client client = makeClient({std::make_shared<ProblemMiddleware>()});
        const auto output =
            QuorvelTest::waitFor(client.call<TestEntries>({.path = {QStringLiteral("w"), QStringLiteral("e")}}));
        // TestEntries documents none of these statuses, so they arrive as undocumented output. The
        // body must still be readable there, which shows that the middleware did not use it up.
        ASSERT_TRUE(output.undocumented());
        EXPECT_EQ(output.statusCode(), status);
        EXPECT_EQ(QuorvelTest::bodyText(output.undocumented()->body), "kept");
    }
}

// Called directly, with a next step that fails in different ways.
TEST_F(ProblemMiddlewareTest, TurnsOnlyAnUnwrappedNetworkFailureIntoConnectionError)
{
    ProblemMiddleware middleware;
    // The co_return is never reached, but it makes the lambda a coroutine, so the error comes out
    // of the awaited task, as with a real transport, and not out of the call itself.
    auto failingWith = [](std::exception_ptr error) {
        return [error](HTTPRequest, std::optional<QByteArray>, QUrl) -> QCoro::Task<ResponseWithBody> {
            std::rethrow_exception(error);
            co_return ResponseWithBody{};
        };
    };
    auto run = [&](std::exception_ptr error) {
        return middleware.intercept(HTTPRequest{"GET", "/api/me", {}}, std::nullopt, server.url(),
                                    QStringLiteral("getMe"), failingWith(std::move(error)));
    };

    try {
        QuorvelTest::waitFor(run(std::make_exception_ptr(
            NetworkError(QNetworkReply::TimeoutError, QStringLiteral("Socket operation timed out")))));
        // Without this line a call that returns normally would pass the test unnoticed.
        ADD_FAILURE() << "did not throw";
    } catch (const ConnectionError& e) {
        EXPECT_EQ(e.underlying, QStringLiteral("Socket operation timed out"));
    }

    // The inner failure is the same kind of timeout as above. Only the wrapping differs, and it
    // must be enough for the middleware to let the error through as it is.
    ClientCallError wrapped;
    wrapped.causeDescription = QStringLiteral("Transport threw an error.");
    wrapped.underlyingError = std::make_exception_ptr(NetworkError(QNetworkReply::TimeoutError, QStringLiteral("t")));
    try {
        QuorvelTest::waitFor(run(std::make_exception_ptr(wrapped)));
        ADD_FAILURE() << "did not throw";
    } catch (const ClientCallError& e) {
        EXPECT_EQ(e.causeDescription, QStringLiteral("Transport threw an error."));
    }

    EXPECT_THROW(QuorvelTest::waitFor(run(std::make_exception_ptr(std::logic_error("other")))), std::logic_error);
}

} // namespace
