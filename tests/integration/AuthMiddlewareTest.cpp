// The bearer-token middleware in the signed-in chain (problem details, bearer
// token, live-sync header) over the real transport and the stand-in.
#include "AuthHarness.h"
#include "Operations/PasskeyOperations.h"
#include "Operations/WorkspaceOperations.h"

#include "Client/Client.h"
#include "Connection/AuthMiddleware.h"
#include "Connection/ProblemMiddleware.h"
#include "Connection/SyncConnectionMiddleware.h"
#include "Operations/PasskeyOperations.h"
#include "Operations/WorkspaceOperations.h"

using namespace QuorvelKit;
using QuorvelStandin::Answer;
using QuorvelTest::FunctionMiddleware;
using QuorvelTest::allOutcomes;
using QuorvelTest::apiErrorOf;
using QuorvelTest::closedPort;
using QuorvelTest::failsWith;
using QuorvelTest::failureOf;
using QuorvelTest::plusSeconds;
using QuorvelTest::tokensBody;

namespace {

// Answer body for the scripted GET /api/server calls. The client decodes it, so it must stay valid
// for getServer, and one test reads hosted back as false.
const QByteArray serverBody = R"({"hosted":false,"registrationOpen":true})";

class AuthMiddlewareTest : public QuorvelTest::AuthHarness {
protected:
    // Problem → [outer] → Auth → SyncConnection → [inner] → transport.
    QuorvelAPI::Client signedInClient(std::shared_ptr<QuorvelAPI::ClientMiddleware> outer = nullptr,
                                      std::shared_ptr<QuorvelAPI::ClientMiddleware> inner = nullptr)
    {
        // The order matters. With problem details outermost, a 401 that the auth middleware cures
        // by retrying does not surface as an error. What sits inside the auth middleware runs
        // again on each attempt, while outer runs once per call, before the token is set.
        std::vector<std::shared_ptr<QuorvelAPI::ClientMiddleware>> chain{std::make_shared<ProblemMiddleware>()};
        if (outer) chain.push_back(outer);
        // The middleware gets a plain pointer and the fixture keeps ownership, so a client must
        // not be used once TearDown has reset the session.
        chain.push_back(std::make_shared<AuthMiddleware>(session.get()));
        chain.push_back(std::make_shared<SyncConnectionMiddleware>(connection));
        if (inner) chain.push_back(inner);
        return makeClient(std::move(chain));
    }

    QList<QByteArray> sentTokens() const
    {
        QList<QByteArray> tokens;
        for (const auto& r : requestsTo("/api/server")) tokens.append(r.header("Authorization").value_or("<none>"));
        return tokens;
    }

    // Shared with the middleware, so a test can change the id after the client is built and later
    // attempts pick it up.
    std::shared_ptr<SyncConnection> connection = std::make_shared<SyncConnection>();
};

// The token is still valid on the test clock, yet 30 seconds is too little to send it with. The
// tests that leave 900 seconds show the other side, where no renewal comes first.
TEST_F(AuthMiddlewareTest, TokenWithThirtySecondsLeftIsRenewedBeforeSending)
{
    signInWith("at-1", "rt-1", plusSeconds(now, 30));
    server.script("POST", "/api/auth/refresh", Answer::json(200, tokensBody("at-2", "rt-2", plusSeconds(now, 900))));
    server.script("GET", "/api/server", Answer::json(200, serverBody));
    (void)QuorvelTest::waitFor(signedInClient().getServer({}));

    const auto requests = server.requests();
    // Login, refresh, then the GET: the renewal finishes before the request goes out, and at-1 is
    // never sent to /api/server.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].path, QByteArray("/api/auth/refresh"));
    EXPECT_EQ(requests[2].path, QByteArray("/api/server"));
    EXPECT_EQ(sentTokens(), QList<QByteArray>{"Bearer at-2"});
}

TEST_F(AuthMiddlewareTest, CurrentTokenIsSentAndAnOldHeaderReplaced)
{
    signInWith("at-1", "rt-1", plusSeconds(now, 900));
    // Placed outside the auth middleware, this leaves two Authorization headers spelled in
    // different case. Both must give way to the session's token, so replacing only the first, or
    // only an exact spelling, would fail the count below.
    auto basic = std::make_shared<FunctionMiddleware>(
        QStringLiteral("Basic"), [](QuorvelAPI::HTTPRequest r, std::optional<QByteArray> b, QUrl u, auto next) {
            r.headerFields.append("authorization", "Basic eDp5");
            r.headerFields.append("Authorization", "Bearer stale");
            return next(std::move(r), std::move(b), std::move(u));
        });
    connection->setConnectionId(QStringLiteral("conn-1"));
    server.script("GET", "/api/server", Answer::json(200, serverBody));
    (void)QuorvelTest::waitFor(signedInClient(basic).getServer({}));

    const auto get = requestsTo("/api/server").at(0);
    EXPECT_EQ(get.headerCount("Authorization"), 1);
    EXPECT_EQ(get.header("Authorization"), QByteArray("Bearer at-1"));
    EXPECT_EQ(get.header("X-Sync-Connection"), QByteArray("conn-1"));
    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 0);
}

TEST_F(AuthMiddlewareTest, UnauthorizedOnTheCurrentTokenForcesOneRenewalAndOneRetry)
{
    signInWith("at-1", "rt-1", plusSeconds(now, 900));
    connection->setConnectionId(QStringLiteral("conn-1"));
    // Live sync reconnects while the first attempt is out.
    auto reconnect = std::make_shared<FunctionMiddleware>(
        QStringLiteral("Reconnect"),
        [this](QuorvelAPI::HTTPRequest r, std::optional<QByteArray> b, QUrl u, auto next) -> QCoro::Task<QuorvelAPI::ResponseWithBody> {
            // The id changes only after the response is in, so the first attempt has already gone
            // out with conn-1. The retry passes through the live-sync middleware again and reads
            // conn-2. A header copied from the first attempt would still say conn-1.
            auto response = co_await next(std::move(r), std::move(b), std::move(u));
            connection->setConnectionId(QStringLiteral("conn-2"));
            co_return response;
        });
    server.script("GET", "/api/server", Answer::problem(401, R"({"status":401,"title":"Expired."})"));
    server.script("GET", "/api/server", Answer::json(200, serverBody));
    server.script("POST", "/api/auth/refresh", Answer::json(200, tokensBody("at-2", "rt-2", plusSeconds(now, 900))));
    const auto output = QuorvelTest::waitFor(signedInClient(nullptr, reconnect).getServer({}));
    // Reading the decoded 200 body shows that the caller gets the retry's answer and not the first
    // 401.
    EXPECT_FALSE(output.ok().body.json().hosted);

    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 1);
    EXPECT_EQ(sentTokens(), (QList<QByteArray>{"Bearer at-1", "Bearer at-2"}));
    const auto gets = requestsTo("/api/server");
    EXPECT_EQ(gets[0].header("X-Sync-Connection"), QByteArray("conn-1"));
    EXPECT_EQ(gets[1].header("X-Sync-Connection"), QByteArray("conn-2"));
}

TEST_F(AuthMiddlewareTest, RetryKeepsTheBodyBytes)
{
    signInWith("at-1", "rt-1", plusSeconds(now, 900));
    server.script("POST", "/api/auth/passkeys/login", Answer::empty(401));
    server.script("POST", "/api/auth/passkeys/login", Answer::json(200, tokensBody("at-9", "rt-9", plusSeconds(now, 900))));
    server.script("POST", "/api/auth/refresh", Answer::json(200, tokensBody("at-2", "rt-2", plusSeconds(now, 900))));
    QuorvelAPI::Operations::NativePasskeyLogin::Input input;
    // The escaped quotes and the non-ASCII letter would expose a retry that encodes the body anew
    // or differently.
    input.body.json = {.challengeToken = QStringLiteral("ct"), .credentialJson = QStringLiteral("{\"a\":\"ü\"}")};
    (void)QuorvelTest::waitFor(signedInClient().nativePasskeyLogin(input));
    const auto posts = requestsTo("/api/auth/passkeys/login");
    ASSERT_EQ(posts.size(), 2);
    // Without this check, two empty bodies would compare equal and the test would pass.
    EXPECT_FALSE(posts[0].body.isEmpty());
    EXPECT_EQ(posts[1].body, posts[0].body);
}

TEST_F(AuthMiddlewareTest, UnauthorizedOnAReplacedTokenRetriesWithTheNewerOne)
{
    signInWith("at-1", "rt-1", plusSeconds(now, 900));
    // Another request renews while this one is out.
    bool renewed = false;
    auto other = std::make_shared<FunctionMiddleware>(
        QStringLiteral("Other"),
        [this, &renewed](QuorvelAPI::HTTPRequest r, std::optional<QByteArray> b, QUrl u,
                         auto next) -> QCoro::Task<QuorvelAPI::ResponseWithBody> {
            // This runs inside the auth middleware, so at-1 is already on the request when the
            // session moves to at-2. std::exchange returns false only the first time, which keeps
            // the retry from renewing again.
            if (!std::exchange(renewed, true)) (void)co_await session->renewAccessToken();
            co_return co_await next(std::move(r), std::move(b), std::move(u));
        });
    server.script("POST", "/api/auth/refresh", Answer::json(200, tokensBody("at-2", "rt-2", plusSeconds(now, 900))));
    server.script("GET", "/api/server", Answer::empty(401));
    server.script("GET", "/api/server", Answer::json(200, serverBody));
    (void)QuorvelTest::waitFor(signedInClient(nullptr, other).getServer({}));

    // The one refresh is the one made above. The 401 was for at-1 while the session already held
    // at-2, so the retry takes at-2 without another renewal.
    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 1);
    EXPECT_EQ(sentTokens(), (QList<QByteArray>{"Bearer at-1", "Bearer at-2"}));
}

TEST_F(AuthMiddlewareTest, SecondUnauthorizedReachesTheCaller)
{
    signInWith("at-1", "rt-1", plusSeconds(now, 900));
    // Both the original token and the renewed one are refused. The counts below show that the call
    // stops after one retry and does not loop.
    server.script("GET", "/api/server", Answer::problem(401, R"({"status":401,"title":"Still no."})"));
    server.script("GET", "/api/server", Answer::problem(401, R"({"status":401,"title":"Still no."})"));
    server.script("POST", "/api/auth/refresh", Answer::json(200, tokensBody("at-2", "rt-2", plusSeconds(now, 900))));
    const auto error = apiErrorOf(failureOf(signedInClient().getServer({})));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status, 401);
    EXPECT_EQ(error->title, QStringLiteral("Still no."));
    EXPECT_EQ(countOf("GET", "/api/server"), 2);
    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 1);
    // A 401 from an ordinary endpoint does not sign the user out, even after a renewal. A refused
    // refresh does end the session, as RefusedRenewalSendsNothing shows.
    EXPECT_TRUE(session->isSignedIn());
}

TEST_F(AuthMiddlewareTest, TwoRequestsRefusedForTheSameTokenShareOneRenewal)
{
    signInWith("at-1", "rt-1", plusSeconds(now, 900));
    server.script("GET", "/api/server", Answer::empty(401));
    server.script("GET", "/api/server", Answer::empty(401));
    server.script("GET", "/api/server", Answer::json(200, serverBody));
    server.script("GET", "/api/server", Answer::json(200, serverBody));
    server.script("POST", "/api/auth/refresh",
                  Answer::json(200, tokensBody("at-2", "rt-2", plusSeconds(now, 900))).header("X-Unused", "1"));
    // A named client, because the tasks live past the statements that start them. Elsewhere a
    // temporary is enough, since it lasts until waitFor returns.
    auto client = signedInClient();
    // QCoro tasks start when called, so both requests are under way before allOutcomes awaits the
    // first.
    std::vector<QCoro::Task<QuorvelAPI::Operations::GetServer::Output>> calls;
    calls.push_back(client.getServer({}));
    calls.push_back(client.getServer({}));
    for (const auto& o : QuorvelTest::waitFor(allOutcomes(std::move(calls)))) EXPECT_FALSE(o);
    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 1);
    // Both first attempts arrive before either retry, so the two 401s go to at-1 and the two 200s
    // to at-2.
    EXPECT_EQ(sentTokens(), (QList<QByteArray>{"Bearer at-1", "Bearer at-1", "Bearer at-2", "Bearer at-2"}));
}

// Five seconds left forces a renewal before sending. Its 401 reaches the caller as sessionEnded,
// not as a plain 401 error.
TEST_F(AuthMiddlewareTest, RefusedRenewalSendsNothing)
{
    signInWith("at-1", "rt-1", plusSeconds(now, 5));
    server.script("POST", "/api/auth/refresh", Answer::problem(401, R"({"status":401})"));
    QSignalSpy ended(session.get(), &AuthSession::sessionEnded);
    const auto error = apiErrorOf(failureOf(signedInClient().getServer({})));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, APIError::sessionEnded());
    EXPECT_EQ(countOf("GET", "/api/server"), 0);
    EXPECT_EQ(ended.count(), 1);

    // With no refresh token left, still nothing goes out.
    EXPECT_EQ(*apiErrorOf(failureOf(signedInClient().getServer({}))), APIError::sessionEnded());
    EXPECT_EQ(countOf("GET", "/api/server"), 0);
    // The second call fails the same way, but the end of the session is announced just once.
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(AuthMiddlewareTest, RenewalWithoutNetworkFailsWithTheConnectionError)
{
    // A second session whose address refuses connections. It shares the fixture's store but has
    // had no login, so it holds no access token and must renew first.
    auto offline = makeSession(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())));
    // Stored directly under this session's own key, which gives it a refresh token to try.
    store->set(QStringLiteral("rt-1"), offline->storeKey());
    auto client = makeClient({std::make_shared<ProblemMiddleware>(), std::make_shared<AuthMiddleware>(offline.get())});
    EXPECT_TRUE(failsWith<ConnectionError>(failureOf(client.getServer({}))));
    // Zero here, not one, because this test never calls signInWith. The GET must not go out
    // without a token.
    EXPECT_EQ(server.requestCount(), 0);
    // Unlike a refusal, a lost connection says nothing about the refresh token, so it stays stored
    // for a later attempt.
    EXPECT_EQ(store->get(offline->storeKey()), QStringLiteral("rt-1"));
}

} // namespace
