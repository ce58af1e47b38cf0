// The order of a call through the middlewares and the transport, and how
// each step's failure is wrapped.
#include "ClientHarness.h"
#include "Operations/SignInOperations.h"

#include "Client/URLLoadingTransport.h"
#include "Operations/SignInOperations.h"

#include <QTcpServer>

using namespace QuorvelAPI;
using QuorvelStandin::Answer;
using QuorvelTest::ClientHarness;
using QuorvelTest::FunctionMiddleware;
using Next = ClientMiddleware::Next;

namespace {

const QByteArray chainCallPath = "/api/auth/logout";

// Logout is a call with a body, which gives the tests something to compare when a request is sent
// twice or an error keeps its request body. Two inputs made here compare equal.
Operations::Logout::Input logoutInput()
{
    return {.body = {LogoutRequest{QStringLiteral("token/1")}}};
}

class MiddlewareChain : public ClientHarness {
protected:
    // A middleware that notes when it sees the request and the response.
    std::shared_ptr<ClientMiddleware> recording(const QString& name)
    {
        // The lambda is a coroutine that reads `name` and `this` from its closure again after the
        // co_await, so the closure has to live until the call ends.
        return std::make_shared<FunctionMiddleware>(
            name, [this, name](HTTPRequest request, std::optional<QByteArray> body, QUrl url,
                               Next next) -> QCoro::Task<ResponseWithBody> {
                events.append(name + QStringLiteral(" request"));
                // This appends and does not replace, so a field that an outer middleware added
                // stays in front of this one.
                request.headerFields.append("X-Seen-By", name.toUtf8());
                // An exception from further in leaves through this co_await, so the response event
                // is noted only when an answer came back. The failure tests rely on that.
                auto response = co_await next(std::move(request), std::move(body), std::move(url));
                events.append(name + QStringLiteral(" response"));
                co_return response;
            });
    }

    static std::shared_ptr<ClientMiddleware> throwing(const QString& name, std::exception_ptr error)
    {
        return std::make_shared<FunctionMiddleware>(
            name, [error](HTTPRequest, std::optional<QByteArray>, QUrl, Next) -> QCoro::Task<ResponseWithBody> {
                std::rethrow_exception(error);
                // Never reached, but the co_return makes the lambda a coroutine. The exception is
                // then kept in the task and comes out where the caller awaits it; without it the
                // lambda would throw at the call itself.
                co_return ResponseWithBody{};
            });
    }

    // One list for all recorders of a test, so it shows their order relative to each other. It
    // starts empty, as each test gets a fresh fixture.
    QStringList events;
};

TEST_F(MiddlewareChain, TheFirstMiddlewareSeesTheRequestFirstAndTheResponseLast)
{
    server.script("POST", chainCallPath, Answer::empty(204));
    Client client = makeClient({recording(QStringLiteral("A")), recording(QStringLiteral("B")),
                                recording(QStringLiteral("C"))});
    QuorvelTest::waitFor(client.logout(logoutInput())).noContent();
    // The calls nest: A awaits B, and B awaits C, so the responses unwind in the reverse order of
    // the requests.
    EXPECT_EQ(events, (QStringList{"A request", "B request", "C request", "C response", "B response", "A response"}));
    EXPECT_EQ(server.requests().value(0).headerCount("X-Seen-By"), 1);  // joined into one line
    EXPECT_EQ(server.requests().value(0).header("X-Seen-By"), QByteArray("A, B, C"));
}

TEST_F(MiddlewareChain, AThrowingMiddlewareStopsTheChainAndIsNamedInTheCause)
{
    Client client = makeClient({recording(QStringLiteral("A")),
                                throwing(QStringLiteral("B"), std::make_exception_ptr(std::runtime_error("no"))),
                                recording(QStringLiteral("C"))});
    const auto error = QuorvelTest::callErrorOf(client.logout(logoutInput()));
    EXPECT_EQ(error.causeDescription, QStringLiteral("Middleware of type 'B' threw an error."));
    ASSERT_TRUE(error.underlying<std::runtime_error>());
    EXPECT_STREQ(error.underlying<std::runtime_error>()->what(), "no");
    // B throws before it calls next, so C sees nothing, and A has no response event because the
    // exception passes through it.
    EXPECT_EQ(events, QStringList{"A request"});
    EXPECT_EQ(error.operationID, QStringLiteral("logout"));
    ASSERT_TRUE(error.request);
    EXPECT_EQ(error.request->path, chainCallPath);
    EXPECT_FALSE(error.request->headerFields.contains("X-Seen-By"));  // the request as built
    EXPECT_TRUE(error.requestBody);
    EXPECT_EQ(error.baseURL, server.url());
    EXPECT_FALSE(error.response);
    // any_cast throws unless the stored type is exactly this one, so the line checks the type of
    // the input as well as its value.
    EXPECT_EQ(std::any_cast<Operations::Logout::Input>(error.input), logoutInput());
    // Gives a stray request time to arrive; without the wait the count could be zero just because
    // it was read too early.
    server.settle(50);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(MiddlewareChain, ACallErrorFromInsidePassesTheOuterMiddlewaresUnchanged)
{
    // The thrown error is already a ClientCallError, so it is not wrapped again: it keeps the
    // operationID "inner" where a wrapped one would say "logout", and has no underlying error.
    ClientCallError inner;
    inner.operationID = QStringLiteral("inner");
    inner.causeDescription = QStringLiteral("from inside");
    Client client = makeClient({recording(QStringLiteral("A")),
                                throwing(QStringLiteral("B"), std::make_exception_ptr(inner))});
    const auto error = QuorvelTest::callErrorOf(client.logout(logoutInput()));
    EXPECT_EQ(error.operationID, QStringLiteral("inner"));
    EXPECT_EQ(error.causeDescription, QStringLiteral("from inside"));
    EXPECT_FALSE(error.underlyingError);
}

TEST_F(MiddlewareChain, AMiddlewareCallingNextTwiceSendsTheSameBytes)
{
    // The two answers are used up in order: the first send gets 401, which makes the middleware
    // send again, and the second gets 204.
    server.script("POST", chainCallPath, Answer::text(401, "again", "text/plain"));
    server.script("POST", chainCallPath, Answer::empty(204));
    auto twice = std::make_shared<FunctionMiddleware>(
        QStringLiteral("Twice"),
        [](HTTPRequest request, std::optional<QByteArray> body, QUrl url, Next next) -> QCoro::Task<ResponseWithBody> {
            // Passes the arguments without moving them, because the second call needs them whole;
            // only that last call may give them up.
            auto first = co_await next(request, body, url);
            if (first.response.status != 401) co_return first;
            co_return co_await next(std::move(request), std::move(body), std::move(url));
        });
    // The temporary client lives until the end of this full expression, so it is still there while
    // waitFor runs the call.
    const auto output = QuorvelTest::waitFor(makeClient({twice}).logout(logoutInput()));
    EXPECT_NO_THROW(output.noContent());
    ASSERT_EQ(server.requestCount(), 2);
    const auto requests = server.requests();
    EXPECT_EQ(requests[0].body, requests[1].body);
    // Two empty bodies would also be equal, so this keeps the comparison above meaningful.
    EXPECT_FALSE(requests[0].body.isEmpty());
    EXPECT_EQ(requests[0].headers, requests[1].headers);
}

TEST_F(MiddlewareChain, AClosedPortIsATransportFailure)
{
    // Port 0 lets the system pick a free port. Once the listener is closed nobody accepts there,
    // so a connection is refused at once. The number has to be read before close(), as
    // serverPort() gives 0 when not listening.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();

    Client client = makeClient({recording(QStringLiteral("A"))}, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    const auto error = QuorvelTest::callErrorOf(client.logout(logoutInput()));
    EXPECT_EQ(error.causeDescription, QStringLiteral("Transport threw an error."));
    ASSERT_TRUE(error.underlying<NetworkError>());
    EXPECT_EQ(error.underlying<NetworkError>()->code(), QNetworkReply::ConnectionRefusedError);
    EXPECT_FALSE(error.response);
    EXPECT_EQ(events, QStringList{"A request"});  // the wrapped error passes A
}

} // namespace
