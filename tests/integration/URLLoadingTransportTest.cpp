// The Qt transport against the stand-in: URLs, redirects, resends, header
// injection, refusals with bodies, time-outs and keep-alive.
#include "ClientHarness.h"
#include "Operations/SignInOperations.h"
#include "Records/RefreshRequest.h"
#include "TestOperations.h"

#include "Client/URLLoadingTransport.h"
#include "Connection/APIError.h"
#include "Connection/SyncConnectionMiddleware.h"
#include "Connection/normalizeError.h"
#include "Operations/SignInOperations.h"
#include "standin/StandinFaults.h"

#include <QElapsedTimer>
#include <QTest>

#include <thread>

using namespace QuorvelAPI;
using QuorvelStandin::Answer;
using QuorvelTest::ClientHarness;
using QuorvelTest::FunctionMiddleware;
using QuorvelTest::TestEntries;
using Next = ClientMiddleware::Next;

namespace {

// A complete sign-in answer with both tokens. Tests that expect no second request also script it
// as a sentinel, so a wrong resend or a followed redirect would end in a success and be noticed.
const QByteArray loginTokensBody = R"({"accessToken":"a","accessTokenExpiresAt":"2024-05-06T22:00:00Z",
"refreshToken":"r","refreshTokenExpiresAt":"2024-05-06T22:00:00Z"})";

Operations::Login::Input loginInput()
{
    return {.body = {LoginRequest{QStringLiteral("a@b.c"), QStringLiteral("pw"), std::nullopt}}};
}

class URLLoadingTransportTest : public ClientHarness {};

TEST_F(URLLoadingTransportTest, AppendsThePathToTheBasePathAndDropsTheBaseQuery)
{
    // Only the joined path has an answer, so the login below succeeds only when the base's own
    // path is kept in front of the operation's path.
    server.script("POST", "/base/api/auth/login", Answer::json(200, loginTokensBody));
    const QUrl base(QStringLiteral("http://127.0.0.1:%1/base?x=1").arg(server.port()));
    // Checks the joining alone, without sending: the base's x=1 goes, while y=2 stays because it
    // belongs to the request's own path. The login below then checks the target the server really
    // receives.
    EXPECT_EQ(URLLoadingTransport::requestURL(base, "/api/auth/login?y=2").toEncoded(),
              QStringLiteral("http://127.0.0.1:%1/base/api/auth/login?y=2").arg(server.port()).toUtf8());
    QuorvelTest::waitFor(makeClient({}, base).login(loginInput())).ok();
    EXPECT_EQ(server.requests().value(0).target, "/base/api/auth/login");
}

TEST_F(URLLoadingTransportTest, ARedirectComesBackAsAStatusAndIsNotFollowed)
{
    const QByteArray path = "/api/workspaces/w/time-entries/e/stop";
    server.script("POST", path, Answer::empty(302).header("Location", server.url("/elsewhere").toEncoded()));
    // Both methods are scripted because a client that follows a 302 may either repeat the POST or
    // turn it into a GET. Either way the call would end with 200 instead of 302.
    server.script("GET", "/elsewhere", Answer::json(200, loginTokensBody));  // sentinel
    server.script("POST", "/elsewhere", Answer::json(200, loginTokensBody)); // sentinel
    TestEntries::Input input{.path = {QStringLiteral("w"), QStringLiteral("e")}};
    const auto output = QuorvelTest::waitFor(makeClient().call<TestEntries>(input));
    ASSERT_TRUE(output.undocumented());
    EXPECT_EQ(output.statusCode(), 302);
    EXPECT_TRUE(output.undocumented()->headerFields.value("Location")->endsWith("/elsewhere"));
    // A followed redirect could arrive after the call has returned, so the server gets a moment
    // before the requests are counted.
    server.settle(100);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(URLLoadingTransportTest, ABodyIsSentOnceWhenTheServerClosesWithoutAnswer)
{
    // The two answers queue on one route: the first request meets the closed connection, and a
    // second one would take the login answer and succeed. A POST must not be repeated silently,
    // since the server may have acted on it before closing.
    server.script("POST", "/api/auth/login", Answer::close());
    server.script("POST", "/api/auth/login", Answer::json(200, loginTokensBody));  // sentinel for a resend
    const auto error = QuorvelTest::callErrorOf(makeClient().login(loginInput()));
    EXPECT_EQ(error.causeDescription, QStringLiteral("Transport threw an error."));
    EXPECT_TRUE(error.underlying<NetworkError>());
    server.settle(200);
    EXPECT_EQ(server.requestCount(), 1);
    // One of the two scripted answers is still waiting, which shows from the queue's side too that
    // nothing was resent.
    EXPECT_EQ(server.pendingAnswers("POST", "/api/auth/login"), 1);
}

TEST_F(URLLoadingTransportTest, RefusesHeaderValuesWithLineBreaksBeforeSending)
{
    // The id reaches a header through the app's own middleware. Written out as it is, its line
    // break would end that header and make X-Injected a header of its own.
    auto connection = std::make_shared<QuorvelKit::SyncConnection>();
    connection->setConnectionId(QStringLiteral("a\r\nX-Injected: 1"));
    Client client = makeClient({std::make_shared<QuorvelKit::SyncConnectionMiddleware>(connection)});
    const auto error = QuorvelTest::callErrorOf(client.login(loginInput()));
    EXPECT_EQ(error.causeDescription, QStringLiteral("Transport threw an error."));
    EXPECT_TRUE(error.underlying<UnsafeRequestError>());
    // Not a connection failure: it stays as it is for the caller.
    EXPECT_THROW(std::rethrow_exception(QuorvelKit::normalizeError(std::make_exception_ptr(error))),
                 UnsafeRequestError);

    // A lone line feed, a lone carriage return and a NUL are each refused, not just the pair. The
    // NUL case states its length of 3, because QByteArray would otherwise stop at the NUL and hold
    // only "a".
    for (const QByteArray& value : {QByteArray("a\nb"), QByteArray("a\rb"), QByteArray("a\0b", 3)}) {
        auto setting = std::make_shared<FunctionMiddleware>(
            QStringLiteral("Setting"),
            [value](HTTPRequest request, std::optional<QByteArray> body, QUrl url, Next next) {
                request.headerFields.set("X-Value", value);
                return next(std::move(request), std::move(body), std::move(url));
            });
        EXPECT_TRUE(QuorvelTest::callErrorOf(makeClient({setting}).login(loginInput())).underlying<UnsafeRequestError>());
    }
    server.settle(50);
    // The count covers all four refused calls, the one with the connection id and the three in the
    // loop: not one of them reached the server.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(URLLoadingTransportTest, RefusalsWithBodiesReachTheMiddlewaresAsResponses)
{
    struct Case {
        int status;
        Answer answer;
    };
    // The 401 comes with and without a challenge header, because Qt's network access has
    // authentication handling of its own. In both forms the refusal must arrive as an ordinary
    // response with its body.
    const Case cases[] = {
        {401, Answer::problem(401, R"({"title":"Sign in."})").header("WWW-Authenticate", "Bearer")},
        {401, Answer::problem(401, R"({"title":"Sign in."})")},
        {404, Answer::text(404, "not here", "text/plain")},
        {500, Answer::text(500, "<html>oops</html>", "text/html")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.script("POST", "/api/auth/refresh", c.answer);
        std::optional<int> seen;
        QByteArray seenBody;
        // The lambda captures seen and seenBody by reference, which holds because waitFor() ends
        // the call before they leave scope.
        auto peek = std::make_shared<FunctionMiddleware>(
            QStringLiteral("Peek"),
            [&](HTTPRequest request, std::optional<QByteArray> body, QUrl url, Next next) -> QCoro::Task<ResponseWithBody> {
                auto response = co_await next(std::move(request), std::move(body), std::move(url));
                seen = response.response.status;
                auto source = response.body;
                // Reads the body inside the middleware, before the client gets the response, and
                // without a size limit, so that it can be compared byte for byte with what was
                // scripted.
                seenBody = co_await source->collect(HTTPBody::unlimited);
                co_return response;
            });
        const auto output =
            QuorvelTest::waitFor(makeClient({peek}).refreshTokens({.body = {RefreshRequest{QStringLiteral("r")}}}));
        EXPECT_EQ(seen, c.status);
        EXPECT_EQ(seenBody, c.answer.body);
        EXPECT_EQ(output.statusCode(), c.status);
    }
}

TEST_F(URLLoadingTransportTest, ATimeOutIsAConnectionFailure)
{
    server.script("POST", "/api/auth/login", Answer::hanging());
    // Replaced before makeClient() is called, so that the login runs with the 200 ms time-out.
    transport = std::make_shared<URLLoadingTransport>(nullptr, std::chrono::milliseconds(200));
    const auto error = QuorvelTest::callErrorOf(makeClient().login(loginInput()));
    EXPECT_EQ(error.causeDescription, QStringLiteral("Transport threw an error."));
    EXPECT_TRUE(error.underlying<NetworkError>());
    try {
        // Only a ConnectionError is caught here. If normalizeError() gave back another type, it
        // would leave the test body and googletest would report a failure.
        std::rethrow_exception(QuorvelKit::normalizeError(std::make_exception_ptr(error)));
    } catch (const QuorvelKit::ConnectionError& e) {
        EXPECT_EQ(e.errorDescription(), QStringLiteral("Couldn't reach Quorvel. Check your connection and try again."));
        EXPECT_FALSE(e.underlying.isEmpty());
    }
}

// No answer holds a request for ever: a head that never ends is cut at the
// head's deadline, a body that trickles (each byte well inside Qt's
// inactivity time-out) at the exchange's deadline. Both fail as time-outs,
// which the app reports as a connection failure.
TEST_F(URLLoadingTransportTest, EveryRequestEndsByItsDeadlinesHoweverTheAnswerTrickles)
{
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        Answer answer;
        std::chrono::milliseconds timeout;
        std::chrono::milliseconds deadline;
        bool readsBody;
    };
    // The JSON string is opened and never closed, and a million filler bytes at one every 20 ms
    // would take 20,000 seconds. Since 20 ms is far below the 400 ms time-out, the inactivity
    // limit never ends this case.
    Answer trickled = Answer::json(200, R"([{"id":"t1","name":")");
    trickled.fillerLength = 1'000'000;
    trickled.fillerByte = 'a';
    trickled.trickleMs = 20;
    const Case cases[] = {
        // The head's deadline (the time-out) ends it long before the exchange's.
        {"a head that never ends", Answer::endlessHeadOf(200), 400ms, 60s, false},
        // Bytes come every 20 ms: only the exchange's deadline ends it.
        {"a trickled body", trickled, 400ms, 1500ms, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.script("GET", "/slow", c.answer);
        transport = std::make_shared<URLLoadingTransport>(nullptr, c.timeout, c.deadline);
        QElapsedTimer clock;
        clock.start();
        // Stays NoError when nothing is thrown, so the comparison after the catch fails in that
        // case as well.
        QNetworkReply::NetworkError code = QNetworkReply::NoError;
        try {
            HTTPRequest request{.method = "GET", .path = "/slow", .headerFields = {}};
            // The 30 s here limits the test's own wait. It is shorter than the 60 s exchange
            // deadline of the first case, so that deadline cannot stand in for a head time-out
            // that fails to work.
            const ResponseWithBody answer = QuorvelTest::waitFor(
                transport->send(std::move(request), std::nullopt, server.url(), QStringLiteral("slow"), CallAbort()), 30s);
            // send() returns once the head is in. The endless head must throw before this point,
            // while the trickled body must get past it and fail in collect().
            ASSERT_TRUE(c.readsBody) << "the head ended";
            ASSERT_TRUE(answer.body);
            QuorvelTest::waitFor(answer.body->collect(HTTPBody::unlimited), 30s);
            ADD_FAILURE() << "the whole body was read";
        } catch (const NetworkError& e) {
            code = e.code();
            EXPECT_THROW(std::rethrow_exception(QuorvelKit::normalizeError(std::current_exception())),
                         QuorvelKit::ConnectionError);
        }
        EXPECT_EQ(code, QNetworkReply::TimeoutError);
        // The expected end is 400 ms for the head and 1500 ms for the body. With the tolerances
        // below, the accepted ranges are 350 to 10,400 ms and 1450 to 11,500 ms, wide above for
        // slow machines and still far from 60 s.
        const std::chrono::milliseconds bound = c.readsBody ? c.deadline : c.timeout;
        EXPECT_GE(clock.elapsed(), bound.count() - 50);
        EXPECT_LT(clock.elapsed(), bound.count() + 10'000);
        server.settle(50);
    }
}

// The code of the NetworkError the call failed with; -1 for anything else.
int networkErrorCode(const ClientCallError& error)
{
    const auto* network = error.underlying<NetworkError>();
    // Qt's error codes start at 0 for NoError, so -1 cannot be mistaken for one of them.
    return network ? int(network->code()) : -1;
}

TEST_F(URLLoadingTransportTest, AnAbortEndsTheRequestInFlightAndClosesItsConnection)
{
    server.faults().hold("POST", "/api/auth/login");
    const CallAbort abort;
    // Only this client is tied to the abort. The plain client made at the end of the test has no
    // part in it and can still send.
    const Client client = makeClient().abortingWith(abort);
    auto task = client.login(loginInput());
    // The request must have reached the server before the abort, or the test would cover a call
    // cancelled before sending instead of one in flight.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.heldCount(), 1);

    // The thread works on a copy of the abort, so copies must share one state for the client to
    // notice it. The join makes sure abort() has returned before the call's error is awaited.
    std::thread([abort] { abort.abort(); }).join(); // from another thread
    const ClientCallError error = QuorvelTest::callErrorOf(std::move(task));
    EXPECT_EQ(error.causeDescription, QStringLiteral("Transport threw an error."));
    EXPECT_EQ(networkErrorCode(error), int(QNetworkReply::OperationCanceledError));
    // The server sees the connection close: the held request is dropped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 0; }, 10000));

    // Once aborted, the client sends nothing more; the plain client still does.
    EXPECT_EQ(networkErrorCode(QuorvelTest::callErrorOf(client.login(loginInput()))),
              int(QNetworkReply::OperationCanceledError));
    // The hold on the login route has to go first, or the plain client's request would be held as
    // well and never answered.
    server.faults().clearAll();
    server.script("POST", "/api/auth/login", Answer::json(200, loginTokensBody));
    QuorvelTest::waitFor(makeClient().login(loginInput())).ok();
    // The two are the aborted request and the plain client's. The call made on the aborted client
    // in between never arrived.
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(URLLoadingTransportTest, AnAbortEndsTheReadingOfABody)
{
    Answer longBody = Answer::text(200, "start", "text/plain");
    // One GiB of filler keeps the body from being complete when the abort comes, right after the
    // head. The cast makes the shift happen in 64 bits.
    longBody.fillerLength = qint64(1) << 30;
    server.script("GET", "/long", longBody);
    const CallAbort abort;
    HTTPRequest request{.method = "GET", .path = "/long", .headerFields = {}};
    const ResponseWithBody answer = QuorvelTest::waitFor(
        transport->send(std::move(request), std::nullopt, server.url(), QStringLiteral("long"), abort));
    ASSERT_EQ(answer.response.status, 200);
    ASSERT_TRUE(answer.body);

    // The abort comes after send() has returned and before collect() starts, so it must still hold
    // for the body once the head has been delivered.
    abort.abort();
    try {
        QuorvelTest::waitFor(answer.body->collect(HTTPBody::unlimited));
        ADD_FAILURE() << "the whole body was read";
    } catch (const NetworkError& e) {
        EXPECT_EQ(e.code(), QNetworkReply::OperationCanceledError);
    }
}

TEST_F(URLLoadingTransportTest, KeepsOneConnectionForRequestsInTurn)
{
    Client client = makeClient();
    for (int i = 0; i < 3; ++i) {
        server.script("POST", "/api/auth/login", Answer::json(200, loginTokensBody));
        // Each login is finished before the next begins. Overlapping requests could rightly open
        // further connections, and the count of one below would no longer hold.
        QuorvelTest::waitFor(client.login(loginInput())).ok();
    }
    EXPECT_EQ(server.requestCount(), 3);
    EXPECT_EQ(server.connectionCount(), 1);
}

} // namespace
