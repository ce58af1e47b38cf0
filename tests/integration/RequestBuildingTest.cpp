// How an Input becomes the request on the wire: path escaping, query,
// If-Match, Accept and bodies, checked in the stand-in's request log.
#include "ClientHarness.h"
#include "TestOperations.h"

#include "Client/ClientErrors.h"

using namespace QuorvelAPI;
using QuorvelStandin::Answer;
using QuorvelTest::ClientHarness;
using QuorvelTest::TestDelete;
using QuorvelTest::TestEntries;

namespace {

// Runs a client against the scripted server and compares what arrived there, byte for byte, with
// what the input should give. Tests of refused inputs look at the call's error instead and check
// that the request log stayed empty.
class RequestBuilding : public ClientHarness {
protected:
    // Sends the input and returns the request the server got.
    QuorvelStandin::RecordedRequest sent(const TestEntries::Input& input, const QByteArray& path)
    {
        // Clearing first lets a test call this in a loop and still find exactly one request. The
        // path is scripted without a query, even when the input has one.
        server.clearRequests();
        server.script("POST", path, Answer::empty(204));
        QuorvelTest::waitFor(makeClient().call<TestEntries>(input));
        EXPECT_EQ(server.requestCount(), 1);
        // value(0) gives a default request when the log is empty, so a failed count is reported
        // without reading out of range.
        return server.requests().value(0);
    }
};

TEST_F(RequestBuilding, EscapesEachPathParameterAsOneSegment)
{
    struct Case {
        QString parameter;
        QByteArray escaped;
    };
    // Letters, digits and "-._~" stay as they are and the rest is escaped byte by byte in UTF-8,
    // so "é" becomes two escapes. An escaped slash keeps "a b/c" inside one segment. Dots alone
    // are no reason to refuse: "..." and "..a" go out unchanged.
    const Case cases[] = {
        {QStringLiteral("a b/c"), "a%20b%2Fc"},
        {QStringLiteral("é"), "%C3%A9"},
        {QStringLiteral("="), "%3D"},
        {QStringLiteral("\""), "%22"},
        {QStringLiteral("+"), "%2B"},
        {QStringLiteral("?#%"), "%3F%23%25"},
        {QStringLiteral("-._~AZaz09"), "-._~AZaz09"},
        {QStringLiteral("..."), "..."},
        {QStringLiteral("..a"), "..a"},
        {QStringLiteral("a."), "a."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter.toStdString());
        const QByteArray path = "/api/workspaces/w%201/time-entries/" + c.escaped + "/stop";
        const auto request = sent({.path = {QStringLiteral("w 1"), c.parameter}}, path);
        EXPECT_EQ(request.target, path);
    }
}

TEST_F(RequestBuilding, RefusesDotSegmentsWithoutSendingAnything)
{
    // URL handling resolves "." and ".." as steps in the path, so sending them could reach another
    // resource.
    for (const QString& parameter : {QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(parameter.toStdString());
        const auto error = QuorvelTest::callErrorOf(
            makeClient().call<TestEntries>({.path = {QStringLiteral("w"), parameter}}));
        EXPECT_TRUE(error.underlying<InvalidPathParameterError>());
        EXPECT_EQ(error.operationID, QStringLiteral("testEntries"));
        // The call fails before a request exists, so the error carries no request, base URL or
        // response. It does keep the operation and the input, which is held as std::any and has to
        // be cast back to its exact type.
        EXPECT_FALSE(error.request);
        EXPECT_FALSE(error.baseURL);
        EXPECT_FALSE(error.response);
        EXPECT_TRUE(std::any_cast<TestEntries::Input>(&error.input));
    }
    // The count is read only after settling, so that a request sent late would still be noticed.
    server.settle(50);
    EXPECT_EQ(server.requestCount(), 0);
}

// Qt 6.4 drops a path segment of "." and one more character ("/.a/" goes out
// as "//"): the transport refuses such a request instead.
TEST_F(RequestBuilding, RefusesAPathThatQtWouldRewrite)
{
    for (const QString& parameter : {QStringLiteral(".a"), QStringLiteral("._"), QStringLiteral(".~")}) {
        SCOPED_TRACE(parameter.toStdString());
        const auto error = QuorvelTest::callErrorOf(
            makeClient().call<TestEntries>({.path = {QStringLiteral("w"), parameter}}));
        EXPECT_TRUE(error.underlying<UnsafeRequestError>());
        // Unlike a dot segment, such a path is refused by the transport, and the cause says so.
        EXPECT_EQ(error.causeDescription, QStringLiteral("Transport threw an error."));
    }
    server.settle(50);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(RequestBuilding, WritesTheQueryInTheRowsOrderLeavingOutAbsentValues)
{
    const QByteArray path = "/api/workspaces/w/time-entries/e/stop";
    struct Case {
        const char* name;
        TestEntries::Query query;
        QByteArray target;
    };
    // Absent and empty differ: an unset search leaves no trace, while a set but empty one gives
    // "search=". In the same way false is written out, not dropped. Dates are in UTC with
    // milliseconds, so 1715032800000 becomes 2024-05-06T22:00:00.000Z with its colons escaped.
    const Case cases[] = {
        {"all absent", {}, path},
        {"a date", {.from = Instant::fromMillis(1715032800000)}, path + "?from=2024-05-06T22%3A00%3A00.000Z"},
        {"true", {.includeArchived = true}, path + "?includeArchived=true"},
        {"false and a limit", {.includeArchived = false, .limit = -3}, path + "?includeArchived=false&limit=-3"},
        {"text in row order",
         {.from = Instant::fromMillis(0), .search = QStringLiteral("a b&c=d"), .limit = 5},
         path + "?from=1970-01-01T00%3A00%3A00.000Z&search=a%20b%26c%3Dd&limit=5"},
        {"empty text is present", {.search = QString()}, path + "?search="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = sent({.path = {QStringLiteral("w"), QStringLiteral("e")}, .query = c.query}, path);
        EXPECT_EQ(request.target, c.target);
        // With all values absent there must be no bare "?" at the end either.
        EXPECT_EQ(request.hasQuery, c.target.contains('?'));
    }
}

TEST_F(RequestBuilding, WritesIfMatchAcceptAndBodyFieldsInThatOrder)
{
    const QByteArray path = "/api/workspaces/w/time-entries/e/stop";
    TestEntries::Input input{.path = {QStringLiteral("w"), QStringLiteral("e")}};
    // The equals sign, the space and the quotes are all percent-encoded in the header.
    input.headers.ifMatch = QStringLiteral("v=1 \"x\"");
    // A type without a quality is written without "q", while an explicit 0.0 is kept as "q=0".
    input.headers.accept = {{ContentType::json, 0.5}, {AcceptableContentType::other(QStringLiteral("text/plain"))},
                            {ContentType::applicationProblemJson, 0.0}};
    input.body = RequestBody<LogoutRequest>{{QStringLiteral("r/1")}};
    const auto request = sent(input, path);

    EXPECT_EQ(request.header("If-Match"), QByteArray("v%3D1%20%22x%22"));
    EXPECT_EQ(request.header("Accept"), QByteArray("application/json; q=0.5, text/plain, application/problem+json; q=0"));
    // The JSON is indented by four spaces, escapes the slash and ends in a newline. All of that
    // counts towards Content-Length, 31 bytes here.
    EXPECT_EQ(request.body, QByteArray("{\n    \"refreshToken\": \"r\\/1\"\n}\n"));
    EXPECT_EQ(request.header("Content-Length"), QByteArray::number(request.body.size()));
    const auto names = request.headerNames();
    const qsizetype ifMatch = names.indexOf("If-Match");
    // indexOf gives -1 for a missing name, which is no position to slice from, so the test stops
    // here.
    ASSERT_GE(ifMatch, 0);
    EXPECT_EQ(names.mid(ifMatch, 4), (QList<QByteArray>{"If-Match", "Accept", "Content-Type", "Content-Length"}));
}

// With no accept list in the input, both declared types are sent without a quality, problem+json
// first.
TEST_F(RequestBuilding, DefaultAcceptFollowsTheDeclaredOrder)
{
    const QByteArray path = "/api/workspaces/w/time-entries/e/stop";
    const auto request = sent({.path = {QStringLiteral("w"), QStringLiteral("e")}}, path);
    EXPECT_EQ(request.header("Accept"), QByteArray("application/problem+json, application/json"));
    EXPECT_FALSE(request.header("If-Match"));
}

TEST_F(RequestBuilding, AnAbsentOptionalBodySendsNoBodyFields)
{
    const QByteArray path = "/api/workspaces/w/time-entries/e/stop";
    const auto request = sent({.path = {QStringLiteral("w"), QStringLiteral("e")}}, path);
    EXPECT_EQ(request.method, "POST");
    // Even a POST goes out without "Content-Length: 0" when its body is absent.
    EXPECT_FALSE(request.header("Content-Type"));
    EXPECT_FALSE(request.header("Content-Length"));
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(RequestBuilding, AnOperationWithoutContentSendsNoAcceptAndNoBody)
{
    // Scripted by hand because sent() only handles the POST operation.
    server.script("DELETE", "/api/things/1", Answer::empty(204));
    const auto output = QuorvelTest::waitFor(makeClient().call<TestDelete>({}));
    EXPECT_NO_THROW(output.noContent());
    const auto request = server.requests().value(0);
    EXPECT_EQ(request.requestLine, "DELETE /api/things/1 HTTP/1.1");
    EXPECT_FALSE(request.header("Accept"));
    EXPECT_FALSE(request.header("Content-Length"));
    EXPECT_FALSE(request.header("Content-Type"));
}

// The quality is checked while the request is built, so 1.5 ends the call with an error and
// nothing reaches the server.
TEST_F(RequestBuilding, AnAcceptQualityOutsideZeroToOneFailsTheBuild)
{
    TestEntries::Input input{.path = {QStringLiteral("w"), QStringLiteral("e")}};
    input.headers.accept = {{ContentType::json, 1.5}};
    const auto error = QuorvelTest::callErrorOf(makeClient().call<TestEntries>(input));
    EXPECT_TRUE(error.underlying<InvalidAcceptQualityError>());
    server.settle(50);
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace
