// The authentication session against the stand-in server: sign-in calls,
// token age, the single shared renewal, the end of a session and sign-out.
#include "AuthHarness.h"

#include <QSignalSpy>
#include "Operations/WorkspaceOperations.h"
#include "Records/NativePasskeyOptionsResponse.h"
#include "Records/ServerResponse.h"

#include "Client/Client.h"
#include "Client/ClientErrors.h"
#include "Connection/AuthMiddleware.h"
#include "Connection/ProblemMiddleware.h"
#include "Connection/SyncConnectionMiddleware.h"
#include "Operations/WorkspaceOperations.h"
#include "Records/NativePasskeyOptionsResponse.h"
#include "Records/ServerResponse.h"

#include <QCoroFuture>
#include <QPromise>

using namespace QuorvelKit;
using QuorvelStandin::Answer;
using QuorvelTest::allOutcomes;
using QuorvelTest::apiErrorOf;
using QuorvelTest::bodyObject;
using QuorvelTest::closedPort;
using QuorvelTest::failsWith;
using QuorvelTest::failureOf;
using QuorvelTest::plusSeconds;
using QuorvelTest::tokensBody;

namespace {

// Compared with the error that callers receive when a renewal is refused. The scripted 401 carries
// the title "Invalid token.", so a match shows that the session put its own sentence in place of
// the server's.
const QString sessionEndedTitle = QStringLiteral("Your session has ended. Please sign in again.");

class AuthSessionTest : public QuorvelTest::AuthHarness {};

// Pins the boundary of the renewal rule: a token with 60 seconds or less left is renewed before it
// is handed out, one with 61 seconds is used as it is.
TEST_F(AuthSessionTest, TokenIsRenewedAtSixtySecondsLeftAndUsedAtSixtyOne)
{
    struct Case {
        // Counted from the test's clock, so a negative value is a token that has already expired.
        qint64 secondsLeft;
        bool renews;
    };
    for (const Case c : {Case{60, true}, Case{61, false}, Case{0, true}, Case{-5, true}, Case{3600, false}}) {
        // Drops the requests of the previous case, so that the refresh count below belongs to this
        // case alone.
        server.clearRequests();
        signInWith("at-1", "rt-1", plusSeconds(now, c.secondsLeft));
        // The refresh answer is scripted just for the cases that should use it up. Scripted for
        // the 61 second case, it would stay unused and could be taken by the next one.
        if (c.renews)
            server.script("POST", "/api/auth/refresh", Answer::json(200, tokensBody("at-2", "rt-2", plusSeconds(now, 900))));
        const QString token = QuorvelTest::waitFor(session->validAccessToken());
        EXPECT_EQ(token, c.renews ? QStringLiteral("at-2") : QStringLiteral("at-1")) << c.secondsLeft;
        // The token held in memory is handed out again, not used up.
        EXPECT_EQ(QuorvelTest::waitFor(session->validAccessToken()), token) << c.secondsLeft;
        // Counted after both calls. With 60 seconds left the first call fetches at-2, valid for
        // 900 seconds, and the second finds it fresh, so the total stays 1.
        EXPECT_EQ(countOf("POST", "/api/auth/refresh"), c.renews ? 1 : 0) << c.secondsLeft;
    }
}

TEST_F(AuthSessionTest, StoredTokenAtStartRenewsOnFirstUse)
{
    // The token comes first and the key second. It has to be in the store before the session is
    // made, since the test is about a session that finds it there at its start.
    store->set(QStringLiteral("rt-stored"), server.url().toString());
    session = makeSession(server.url());
    EXPECT_TRUE(session->isSignedIn());
    // A stored refresh token is enough to count as signed in; there is no access token until the
    // first call that needs one.
    EXPECT_EQ(session->accessToken(), std::nullopt);

    server.script("POST", "/api/auth/refresh", Answer::json(200, tokensBody("at-new", "rt-new", plusSeconds(now, 900))));
    EXPECT_EQ(QuorvelTest::waitFor(session->validAccessToken()), QStringLiteral("at-new"));
    const auto refreshes = requestsTo("/api/auth/refresh");
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(bodyObject(refreshes[0]).value(QStringLiteral("refreshToken")).toString(), QStringLiteral("rt-stored"));
    // The renewal brought a new refresh token as well, and it replaces rt-stored under the same
    // key.
    EXPECT_EQ(store->get(key()), QStringLiteral("rt-new"));
    EXPECT_EQ(session->accessTokenExpiresAt(), plusSeconds(now, 900));
}

TEST_F(AuthSessionTest, StoreKeyIsTheAddressAsGivenAndPathsNeverDoubleTheSlash)
{
    // The same address with one slash added. Joined carelessly with a path it would give
    // "//api/auth/login", which the last check rules out.
    const QUrl withSlash(server.url().toString() + QLatin1Char('/'));
    session = makeSession(withSlash);
    EXPECT_EQ(session->storeKey(), withSlash.toString());
    signInWith("at-1", "rt-1", plusSeconds(now, 900));
    EXPECT_EQ(store->get(withSlash.toString()), QStringLiteral("rt-1"));
    // The key is not normalised: the address without the slash is a different key and holds
    // nothing.
    EXPECT_EQ(store->get(server.url().toString()), std::nullopt);
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].target, QByteArray("/api/auth/login"));
}

TEST_F(AuthSessionTest, TenStaleCallersShareOneRefresh)
{
    server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw"));
    QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw")));
    // Moves the test's clock an hour past real time, which makes the token from the sign-in stale
    // for the session.
    now = plusSeconds(AuthSession::systemNow(), 3600);

    // The auth middleware is given a plain pointer, so the session has to outlive this client.
    auto client = makeClient({std::make_shared<ProblemMiddleware>(), std::make_shared<AuthMiddleware>(session.get()),
                              std::make_shared<SyncConnectionMiddleware>(std::make_shared<SyncConnection>())});
    const QByteArray serverBody = R"({"hosted":false,"registrationOpen":true})";
    std::vector<QCoro::Task<QuorvelAPI::Operations::GetServer::Output>> calls;
    for (int i = 0; i < 10; ++i) {
        server.script("GET", "/api/server", Answer::json(200, serverBody));
        // A QCoro task starts running when it is called, not when it is awaited. After the loop
        // all ten calls are therefore under way and have met the stale token.
        calls.push_back(client.getServer({}));
    }
    // Checked before the event loop is run to completion, while the shared renewal is still out.
    EXPECT_TRUE(session->isRenewing());
    const auto outcomes = QuorvelTest::waitFor(allOutcomes(std::move(calls)));
    // An outcome holds the call's exception, so an empty one means that the call succeeded.
    for (const auto& o : outcomes) EXPECT_FALSE(o);
    EXPECT_FALSE(session->isRenewing());

    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 1);
    const auto gets = requestsTo("/api/server");
    ASSERT_EQ(gets.size(), 10);
    // The first request serves as the pattern for the other nine. A missing header becomes an
    // empty value and fails the next check instead of being read as a token.
    const QByteArray authorization = gets[0].header("Authorization").value_or(QByteArray());
    EXPECT_TRUE(authorization.startsWith("Bearer at-")) << authorization.toStdString();
    EXPECT_EQ(authorization, "Bearer " + session->accessToken()->toUtf8());
    // Skips the 7 characters of "Bearer " to leave the bare token.
    EXPECT_TRUE(server.auth().userForAccessToken(authorization.mid(7)));
    for (const auto& get : gets) EXPECT_EQ(get.header("Authorization"), authorization);
}

TEST_F(AuthSessionTest, RefusedRenewalEndsTheSessionOnceForEveryWaiter)
{
    // Ten seconds left is under the limit of sixty, so validAccessToken has to renew.
    signInWith("at-1", "rt-1", plusSeconds(now, 10));
    QSignalSpy ended(session.get(), &AuthSession::sessionEnded);
    // One answer for ten waiters: they can all fail alike only if they share the one request.
    server.script("POST", "/api/auth/refresh", Answer::problem(401, R"({"status":401,"title":"Invalid token."})"));

    std::vector<QCoro::Task<QString>> waiters;
    // Each call starts at once, so all ten are waiting on the renewal before its answer can be
    // handled.
    for (int i = 0; i < 10; ++i) waiters.push_back(session->validAccessToken());
    const auto outcomes = QuorvelTest::waitFor(allOutcomes(std::move(waiters)));
    for (const auto& o : outcomes) {
        const auto error = apiErrorOf(o);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status, 401);
        EXPECT_EQ(error->title, sessionEndedTitle);
    }
    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 1);
    // Ten callers fail, yet the end of the session is announced once, because it belongs to the
    // renewal and not to its waiters.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(store->get(key()), std::nullopt);
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_EQ(session->accessToken(), std::nullopt);
    EXPECT_FALSE(session->isRenewing());
}

TEST_F(AuthSessionTest, RenewalThatFailsOtherwiseKeepsTheRefreshToken)
{
    // A closed port: a connection error, the token kept, and the next call tries again.
    auto offline = makeSession(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())));
    // Stored under the offline session's own address, so it does not mix with the token of the
    // fixture's session further down.
    store->set(QStringLiteral("rt-kept"), offline->storeKey());
    QSignalSpy ended(offline.get(), &AuthSession::sessionEnded);
    // The second round shows that a failed renewal leaves nothing behind that would block the next
    // try or answer it with the old failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(failsWith<ConnectionError>(failureOf(offline->validAccessToken()))) << attempt;
        EXPECT_FALSE(offline->isRenewing());
        EXPECT_EQ(store->get(offline->storeKey()), QStringLiteral("rt-kept"));
    }
    EXPECT_EQ(ended.count(), 0);

    // A server error: passed on as it is; the next request renews.
    store->set(QStringLiteral("rt-kept"), key());
    server.script("POST", "/api/auth/refresh", Answer::problem(503, R"({"status":503,"title":"Down for a moment."})"));
    // This session has a stored refresh token but no access token in memory, so asking for one
    // goes straight to the refresh request.
    const auto error = apiErrorOf(failureOf(session->validAccessToken()));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status, 503);
    EXPECT_EQ(store->get(key()), QStringLiteral("rt-kept"));
    server.script("POST", "/api/auth/refresh", Answer::json(200, tokensBody("at-2", "rt-2", plusSeconds(now, 900))));
    EXPECT_EQ(QuorvelTest::waitFor(session->validAccessToken()), QStringLiteral("at-2"));
    // The 503 and the success that followed. The two offline attempts went to another port and are
    // not counted here.
    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 2);
}

TEST_F(AuthSessionTest, MissingRefreshTokenFailsWithoutAnEvent)
{
    signInWith("at-1", "rt-1", plusSeconds(now, 10));
    // Taken from the store behind the session's back: the access token stays in memory, but there
    // is nothing left to renew it with.
    store->remove(key());
    QSignalSpy ended(session.get(), &AuthSession::sessionEnded);
    // Removes the sign-in request, so that a count of 0 below means the renewal failed before
    // sending anything.
    server.clearRequests();

    const auto error = apiErrorOf(failureOf(session->validAccessToken()));
    ASSERT_TRUE(error);
    // The caller gets the same error as after a refused renewal. The difference lies in the side
    // effects: no event, and nothing cleared.
    EXPECT_EQ(*error, APIError::sessionEnded());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(session->takeSessionEnded());
    EXPECT_EQ(session->accessToken(), QStringLiteral("at-1"));  // nothing cleared
    // Being signed in goes by the stored refresh token and not by the access token, which is still
    // there.
    EXPECT_FALSE(session->isSignedIn());
}

TEST_F(AuthSessionTest, LateListenerReceivesExactlyOneEvent)
{
    for (int round = 0; round < 2; ++round) {  // two ends nobody heard: still one event
        // Each round needs a new sign-in, since the refused renewal of the round before has ended
        // the session.
        signInWith("at-1", "rt-1", plusSeconds(now, 10));
        server.script("POST", "/api/auth/refresh", Answer::empty(401));
        // Asks for a renewal directly, whatever the age of the token; the 401 ends the session
        // while no listener is registered.
        EXPECT_TRUE(failureOf(session->renewAccessToken()));
    }

    QObject context;
    int heard = 0;
    session->onSessionEnded(&context, [&heard] { ++heard; });
    // Lets queued deliveries run, so that a second event, if there were one, would be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);

    int heardLater = 0;
    // The waiting event was used up by the first listener, so one that registers afterwards hears
    // nothing of the past ends.
    session->onSessionEnded(&context, [&heardLater] { ++heardLater; });
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(heardLater, 0);

    // A listener present at the end hears it at once, and only once.
    signInWith("at-1", "rt-1", plusSeconds(now, 10));
    server.script("POST", "/api/auth/refresh", Answer::empty(401));
    EXPECT_TRUE(failureOf(session->renewAccessToken()));
    QCoreApplication::processEvents();
    // The sum was 1 before this end, so 2 means that just one of the two listeners heard it. The
    // test leaves open which one.
    EXPECT_EQ(heard + heardLater, 2);
    // An end that was heard is not also kept for later.
    EXPECT_FALSE(session->takeSessionEnded());
}

TEST_F(AuthSessionTest, SignOut)
{
    // Stand-in stopped: returns normally and forgets the tokens.
    auto offline = makeSession(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())));
    // The session was made before this token was stored, so sign-out has to look in the store at
    // the time of the call.
    store->set(QStringLiteral("rt-1"), offline->storeKey());
    QuorvelTest::waitFor(offline->signOut());
    EXPECT_EQ(store->get(offline->storeKey()), std::nullopt);

    // A refusal is not looked at either.
    signInWith("at-1", "rt-1", plusSeconds(now, 900));
    // The server answers the logout with an error; the tokens must go all the same.
    server.script("POST", "/api/auth/logout", Answer::problem(500, R"({"status":500})"));
    QSignalSpy ended(session.get(), &AuthSession::sessionEnded);
    QuorvelTest::waitFor(session->signOut());
    EXPECT_EQ(session->accessToken(), std::nullopt);
    EXPECT_FALSE(session->isSignedIn());
    const auto logouts = requestsTo("/api/auth/logout");
    ASSERT_EQ(logouts.size(), 1);
    EXPECT_EQ(bodyObject(logouts[0]).value(QStringLiteral("refreshToken")).toString(), QStringLiteral("rt-1"));
    // A sign-out the user asked for is not reported as a session that ended.
    EXPECT_EQ(ended.count(), 0);

    // Nothing stored: nothing sent.
    server.clearRequests();
    // The store was emptied by the sign-out above, so there is no refresh token to revoke and no
    // reason for a request.
    QuorvelTest::waitFor(session->signOut());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(AuthSessionTest, RegisterAlwaysSendsAcceptTermsAndNoInvitation)
{
    // Both values matter: a refusal must travel as an explicit false and not as a missing field.
    for (const bool accept : {false, true}) {
        server.clearRequests();
        server.script("POST", "/api/auth/register", Answer::json(200, tokensBody("at-r", "rt-r", plusSeconds(now, 900))));
        QuorvelTest::waitFor(session->register_(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com"),
                                                QStringLiteral("pw-12345"), accept, QStringLiteral("Europe/Berlin")));
        ASSERT_EQ(server.requestCount(), 1);
        const QJsonObject body = bodyObject(server.requests()[0]);
        // Needed beside the value check, because toBool() gives false for a missing field and
        // would pass unnoticed when accept is false.
        EXPECT_TRUE(body.value(QStringLiteral("acceptTerms")).isBool());
        EXPECT_EQ(body.value(QStringLiteral("acceptTerms")).toBool(), accept);
        EXPECT_FALSE(body.contains(QStringLiteral("invitationToken")));
        EXPECT_EQ(body.value(QStringLiteral("fullName")).toString(), QStringLiteral("Ann Lee"));
        EXPECT_EQ(body.value(QStringLiteral("timeZone")).toString(), QStringLiteral("Europe/Berlin"));
        EXPECT_EQ(body.value(QStringLiteral("deviceName")).toString(), QStringLiteral("Linux app on box"));
        // Registering signs the user in at once: the tokens of the answer are kept just as after a
        // sign-in.
        EXPECT_EQ(store->get(key()), QStringLiteral("rt-r"));
        EXPECT_EQ(session->accessToken(), QStringLiteral("at-r"));
    }
}

TEST_F(AuthSessionTest, ExchangeStoresTokensForANewAccountToo)
{
    for (const bool created : {true, false}) {
        server.clearRequests();
        // Both rounds receive the same tokens, so without this the second store check could pass
        // on what the first round left.
        store->remove(key());
        server.script("POST", "/api/auth/external/exchange",
                      Answer::json(200, tokensBody("at-x", "rt-x", plusSeconds(now, 900), created)));
        // The call returns the server's flag for a newly created account; the tokens are stored
        // for either value.
        EXPECT_EQ(QuorvelTest::waitFor(session->exchangeExternalSignIn(QStringLiteral("code-1"), QStringLiteral("verifier-1"))),
                  created);
        EXPECT_EQ(store->get(key()), QStringLiteral("rt-x"));
        EXPECT_EQ(session->currentAccessToken(), QStringLiteral("at-x"));
        const QJsonObject body = bodyObject(server.requests()[0]);
        // Compares the whole object, so an additional field fails as well. The outer parentheses
        // keep the macro from splitting the braces at their commas.
        EXPECT_EQ(body, (QJsonObject{{QStringLiteral("code"), QStringLiteral("code-1")},
                                     {QStringLiteral("codeVerifier"), QStringLiteral("verifier-1")},
                                     {QStringLiteral("deviceName"), QStringLiteral("Linux app on box")}}));
    }
}

TEST_F(AuthSessionTest, PasskeySignInAndServerDescription)
{
    // The options are JSON inside a JSON string, hence the escaped quotes. The session has to undo
    // one level of escaping and leave the text otherwise unchanged.
    server.script("POST", "/api/auth/passkeys/options",
                  Answer::json(200, R"({"optionsJson":"{\"challenge\":\"AAECAwQFBgcICQoLDA0ODw\",\"rpId\":\"q\"}",)"
                                    R"("challengeToken":"ct-1"})"));
    const auto options = QuorvelTest::waitFor(session->passkeyOptions());
    EXPECT_EQ(options.challengeToken, QStringLiteral("ct-1"));
    EXPECT_EQ(options.optionsJson, QStringLiteral(R"({"challenge":"AAECAwQFBgcICQoLDA0ODw","rpId":"q"})"));
    const auto optionsRequest = server.requests().at(0);
    EXPECT_EQ(optionsRequest.method, QByteArray("POST"));
    EXPECT_EQ(optionsRequest.header("Accept"), QByteArray("application/problem+json, application/json"));
    // A POST without a body must not announce one, so neither of the two content headers may
    // appear.
    EXPECT_EQ(optionsRequest.headerCount("Content-Type"), 0);
    EXPECT_EQ(optionsRequest.headerCount("Content-Length"), 0);
    EXPECT_TRUE(optionsRequest.body.isEmpty());
    // Fetching the options is only the first step; the session begins with the login call below.
    EXPECT_FALSE(session->isSignedIn());

    server.script("POST", "/api/auth/passkeys/login", Answer::json(200, tokensBody("at-p", "rt-p", plusSeconds(now, 900))));
    QuorvelTest::waitFor(session->signInWithPasskey(QStringLiteral(R"({"id":"x"})"), QStringLiteral("ct-1")));
    EXPECT_EQ(store->get(key()), QStringLiteral("rt-p"));
    const QJsonObject body = bodyObject(requestsTo("/api/auth/passkeys/login").at(0));
    // The credential is sent as a string that contains JSON, not as a nested object.
    EXPECT_EQ(body, (QJsonObject{{QStringLiteral("challengeToken"), QStringLiteral("ct-1")},
                                 {QStringLiteral("credentialJson"), QStringLiteral(R"({"id":"x"})")},
                                 {QStringLiteral("deviceName"), QStringLiteral("Linux app on box")}}));

    server.script("GET", "/api/server", Answer::json(200, R"({"hosted":true,"registrationOpen":false})"));
    const auto description = QuorvelTest::waitFor(session->serverInfo());
    EXPECT_TRUE(description.hosted);
    const auto get = requestsTo("/api/server").at(0);
    EXPECT_EQ(get.header("Accept"), QByteArray("application/json"));
    // The session is signed in by now, so the missing header shows that this call leaves the token
    // out on purpose and not for want of one.
    EXPECT_EQ(get.headerCount("Authorization"), 0);
}

TEST_F(AuthSessionTest, FailedCallsLeaveTheTokensAlone)
{
    // Begins a working session first, so that the failed calls below have tokens they could
    // damage.
    signInWith("at-1", "rt-1", plusSeconds(now, 900));
    server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw"));

    const auto wrongPassword =
        apiErrorOf(failureOf(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("nope"))));
    ASSERT_TRUE(wrongPassword);
    EXPECT_EQ(wrongPassword->status, 401);
    EXPECT_EQ(wrongPassword->title, QStringLiteral("Invalid e-mail or password."));

    server.script("POST", "/api/auth/passkeys/login", Answer::problem(401, R"({"status":401,"title":"No."})"));
    EXPECT_EQ(apiErrorOf(failureOf(session->signInWithPasskey(QStringLiteral("{}"), QStringLiteral("ct"))))->status, 401);
    // A successful status whose body lacks the expected fields: the call has to fail instead of
    // returning a description made of defaults.
    server.script("GET", "/api/server", Answer::json(200, "{}"));
    EXPECT_TRUE(failureOf(session->serverInfo()));

    EXPECT_EQ(store->get(key()), QStringLiteral("rt-1"));
    EXPECT_EQ(session->accessToken(), QStringLiteral("at-1"));
    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 0);
}

// A store that refuses the refresh token: the sign-in fails with its error,
// begins no session and ends the one the server issued; a renewal goes on
// in memory; sign-out still ends.
TEST_F(AuthSessionTest, ARefusedStoreReachesTheSignInAndBeginsNothing)
{
    server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw"));
    // From here the store refuses writes, while the server still accepts the password and issues
    // tokens. The session must then give those tokens back.
    store->failWrites(TokenStoreError(TokenStoreError::Kind::refused, QStringLiteral("The keyring is locked.")));
    const std::exception_ptr failure =
        failureOf(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw")));
    // Stops the test here if there was no failure, since rethrowing an empty exception pointer is
    // undefined.
    ASSERT_TRUE(failsWith<TokenStoreError>(failure));
    try {
        std::rethrow_exception(failure);
    } catch (const TokenStoreError& error) {
        EXPECT_EQ(error.kind(), TokenStoreError::Kind::refused);
        // The session puts its own sentence in front and keeps the store's reason after the colon.
        EXPECT_EQ(error.description(), QStringLiteral("The sign-in could not be saved in the keyring, so it was ended "
                                                      "on the server as well: The keyring is locked."));
    }
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_EQ(session->accessToken(), std::nullopt);
    // The server saw the new session's refresh token come back in a logout.
    ASSERT_EQ(countOf("POST", "/api/auth/logout"), 1);
    const QJsonObject logout = QJsonDocument::fromJson(requestsTo("/api/auth/logout").at(0).body).object();
    const QString revoked = logout.value(QStringLiteral("refreshToken")).toString();
    EXPECT_FALSE(revoked.isEmpty());
    EXPECT_FALSE(server.auth().isRefreshTokenLive(revoked.toUtf8()));

    store->failWrites(std::nullopt);
    QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw")));
    // Remembered for comparison: the renewal below gets a new refresh token that cannot be
    // written.
    const QString stored = *store->get(key());
    store->failWrites(TokenStoreError(TokenStoreError::Kind::timedOut, QStringLiteral("No answer.")));
    const QString renewed = QuorvelTest::waitFor(session->renewAccessToken());
    EXPECT_EQ(session->accessToken(), renewed);
    // The write failed, so the store still holds the token from the sign-in, while the new access
    // token lives in memory.
    EXPECT_EQ(store->get(key()), stored);
    QuorvelTest::waitFor(session->signOut());
    EXPECT_EQ(session->accessToken(), std::nullopt);
}

// A keyring that cannot answer (locked, refused) fails the renewal with its
// reason and ends nothing: no event, the tokens stay, the next call renews.
TEST_F(AuthSessionTest, ARenewalWithAnUnavailableStoreEndsNothing)
{
    server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw"));
    QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw")));
    QSignalSpy ended(session.get(), &AuthSession::sessionEnded);
    // Reading fails but the token is still there, which the session must keep apart from a store
    // that holds none.
    store->failReads(QStringLiteral("The keyring is locked."));
    const std::exception_ptr failure = failureOf(session->renewAccessToken());
    ASSERT_TRUE(failsWith<TokenStoreError>(failure));
    // The store is read before anything is sent, so the failure comes without a request.
    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 0);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(session->takeSessionEnded());
    EXPECT_EQ(QuorvelTest::waitFor(session->storedSignIn()).kind, QuorvelKit::TokenAnswer::Kind::unavailable);

    store->failReads(std::nullopt);
    // A sign-in is reported as found with an empty text: the answer says that a token exists
    // without handing it out.
    EXPECT_EQ(QuorvelTest::waitFor(session->storedSignIn()), QuorvelKit::TokenAnswer::found(QString()));
    EXPECT_FALSE(QuorvelTest::waitFor(session->renewAccessToken()).isEmpty());
    // One in all, because the attempt with the locked keyring never reached the server.
    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 1);
}

TEST_F(AuthSessionTest, ForgotPasswordAcceptsOnly202)
{
    (void)server.auth();  // the stateful answer: 202
    QuorvelTest::waitFor(session->forgotPassword(QStringLiteral("ann@example.com")));
    EXPECT_EQ(server.auth().passwordResetRequests(), QStringList{QStringLiteral("ann@example.com")});

    // 200 is a success too, but not the 202 this call expects, so it must be reported as an
    // unexpected response.
    server.script("POST", "/api/auth/forgot-password", Answer::empty(200));
    EXPECT_TRUE(failsWith<QuorvelAPI::UnexpectedResponseError>(failureOf(session->forgotPassword(QStringLiteral("a@b.c")))));
}

TEST_F(AuthSessionTest, EachRefreshReplacesTheStoredRefreshToken)
{
    server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw"));
    QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw")));
    QString previous = *store->get(key());
    // Two rounds, since the second works only if the session renews with the replaced token and
    // not with the one from the sign-in.
    for (int i = 0; i < 2; ++i) {
        (void)QuorvelTest::waitFor(session->renewAccessToken());
        const QString stored = *store->get(key());
        EXPECT_NE(stored, previous);
        EXPECT_TRUE(server.auth().isRefreshTokenLive(stored.toUtf8()));
        // The token used for the refresh is spent, so keeping it in the store would leave the next
        // renewal with a dead one.
        EXPECT_FALSE(server.auth().isRefreshTokenLive(previous.toUtf8()));
        previous = stored;
    }
}

// Sign in, a signed-in request with an expired token, renewal, sign-out:
// nothing left in the store and the last refresh token revoked.
TEST_F(AuthSessionTest, WholeChainAgainstTheStatefulStandin)
{
    server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw"));
    QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("secret-pw")));
    const QString firstRefresh = *store->get(key());
    // Taken from real time plus 900 seconds, so the next request has to renew before it is sent.
    now = plusSeconds(AuthSession::systemNow(), 15 * 60);  // the access token has expired

    auto client = makeClient({std::make_shared<ProblemMiddleware>(), std::make_shared<AuthMiddleware>(session.get()),
                              std::make_shared<SyncConnectionMiddleware>(std::make_shared<SyncConnection>())});
    server.script("GET", "/api/server", Answer::json(200, R"({"hosted":false,"registrationOpen":true})"));
    (void)QuorvelTest::waitFor(client.getServer({}));

    const QByteArray sent = requestsTo("/api/server").at(0).header("Authorization").value_or(QByteArray());
    EXPECT_TRUE(server.auth().userForAccessToken(sent.mid(7)));
    const QString lastRefresh = *store->get(key());
    EXPECT_NE(lastRefresh, firstRefresh);
    EXPECT_FALSE(server.auth().isRefreshTokenLive(firstRefresh.toUtf8()));

    QuorvelTest::waitFor(session->signOut());
    EXPECT_EQ(store->get(key()), std::nullopt);
    EXPECT_FALSE(server.auth().isRefreshTokenLive(lastRefresh.toUtf8()));
}

} // namespace

namespace {

// The real transport, with refresh requests held until the test opens the gate.
class GatedTransport final : public QuorvelAPI::ClientTransport {
public:
    explicit GatedTransport(std::shared_ptr<QuorvelAPI::ClientTransport> inner) : m_inner(std::move(inner))
    {
        // Marks the promise as running, so its future stays pending until open() finishes it.
        m_gate.start();
    }
    // Works once: a finished future stays finished, so later refreshes pass without waiting. A
    // test that needs a closed gate again has to make a new transport.
    void open() { m_gate.finish(); }

    // The arguments are taken by value so that they live in the coroutine while it waits at the
    // gate, when the caller's own objects may be gone.
    QCoro::Task<QuorvelAPI::ResponseWithBody> send(QuorvelAPI::HTTPRequest request, std::optional<QByteArray> body,
                                                   QUrl baseURL, QString operationID,
                                                   QuorvelAPI::CallAbort abort) override
    {
        // Holds back the refresh alone. Sign-in and sign-out pass at once, which lets them
        // overtake a renewal that is already out.
        if (operationID == QLatin1String("refreshTokens")) {
            QFuture<void> gate = m_gate.future();
            co_await gate;
        }
        co_return co_await m_inner->send(std::move(request), std::move(body), std::move(baseURL),
                                         std::move(operationID), std::move(abort));
    }

private:
    std::shared_ptr<QuorvelAPI::ClientTransport> m_inner;
    QPromise<void> m_gate;
};

// A renewal that was out while the user signed out, or signed in anew,
// neither brings the old session back nor ends the new one.
TEST_F(AuthSessionTest, RenewalOutDuringSignOutOrNewSignInChangesNothing)
{
    enum class Between { signOut, signIn };
    struct Case {
        const char* name;
        Between between;
        Answer refreshAnswer;
        // What the store must hold at the end: nothing after a sign-out, the new session's token
        // after a sign-in, whatever the late refresh answered.
        std::optional<QString> stored;
    };
    const std::vector<Case> cases{
        {"sign-out, renewed", Between::signOut, Answer::json(200, tokensBody("at-2", "rt-2", plusSeconds(now, 900))),
         std::nullopt},
        {"sign-out, refused", Between::signOut, Answer::empty(401), std::nullopt},
        {"sign-in, renewed", Between::signIn, Answer::json(200, tokensBody("at-2", "rt-2", plusSeconds(now, 900))),
         QStringLiteral("rt-new")},
        {"sign-in, refused", Between::signIn, Answer::empty(401), QStringLiteral("rt-new")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new transport for each case, because a gate that was opened cannot be closed again.
        auto gated = std::make_shared<GatedTransport>(transport);
        auto held = std::make_unique<AuthSession>(server.url(), store, QStringLiteral("box"), gated);
        held->setClock([this] { return now; });
        server.script("POST", "/api/auth/login", Answer::json(200, tokensBody("at-1", "rt-1", plusSeconds(now, 900))));
        QuorvelTest::waitFor(held->signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw")));
        QSignalSpy ended(held.get(), &AuthSession::sessionEnded);

        // The task starts at once and stops at the gate, so the renewal belongs to the first
        // session before the branch below ends or replaces it.
        auto pending = held->renewAccessToken();
        if (c.between == Between::signOut) {
            server.script("POST", "/api/auth/logout", Answer::empty(204));
            QuorvelTest::waitFor(held->signOut());
        } else {
            server.script("POST", "/api/auth/login",
                          Answer::json(200, tokensBody("at-new", "rt-new", plusSeconds(now, 900))));
            QuorvelTest::waitFor(held->signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw")));
        }
        // Scripted before the gate opens, as the held request is sent on right after that.
        server.script("POST", "/api/auth/refresh", c.refreshAnswer);
        gated->open();
        // The caller is told that its session has ended even where the server answered with new
        // tokens, since those belong to a session that is gone.
        EXPECT_EQ(apiErrorOf(failureOf(std::move(pending))), APIError::sessionEnded());
        // No answer left over means the refresh did reach the server, so the late result was
        // received and set aside.
        EXPECT_EQ(server.pendingAnswers("POST", "/api/auth/refresh"), 0);

        // In the renewed cases rt-2 must not appear here; in the refused cases the 401 must not
        // have removed rt-new.
        EXPECT_EQ(store->get(held->storeKey()), c.stored);
        EXPECT_EQ(held->accessToken(), c.stored ? std::optional(QStringLiteral("at-new")) : std::nullopt);
        // A refusal meant for the old session is not announced, as a listener would take it for
        // the end of the current one.
        EXPECT_EQ(ended.count(), 0);
        EXPECT_FALSE(held->takeSessionEnded());
        // The store is shared by all cases, so it is emptied for the next one.
        store->remove(held->storeKey());
    }
}

} // namespace
