// The stand-in's sign-ins through the real transport: the seeded sessions of
// the token's user, revoking one, revoking the others, each behind a live
// access token.
#include "ClientHarness.h"
#include "Operations/AccountSecurityOperations.h"
#include "Operations/SignInOperations.h"
#include "Records/LoginRequest.h"
#include "Records/SessionResponse.h"

#include "standin/StandinSessions.h"

using namespace QuorvelAPI;
using QuorvelStandin::StandinSessions;
using QuorvelTest::ClientHarness;
using QuorvelTest::FunctionMiddleware;

namespace {

// Checks that a signed-in user can list and revoke sessions, and reaches only their own. Sessions
// are seeded directly on the server, then a client logs in and sends its access token with each
// request, from which the server knows the caller. A second user's sessions serve as the control:
// they must neither be listed nor ended.
const QString ownerEmail = QStringLiteral("ann@example.com");

class StandinSessionsTest : public ClientHarness {
protected:
    void SetUp() override
    {
        ClientHarness::SetUp();
        server.auth().addUser(ownerEmail, QStringLiteral("secret-pw"));
        server.auth().addUser(QStringLiteral("bob@example.com"), QStringLiteral("secret-pw"));
    }

    // Logs in with a plain client, then builds a second one that carries the token. Both users
    // share one password, so the address is enough to choose between them.
    Client signedIn(const QString& who = ownerEmail)
    {
        const auto output = QuorvelTest::waitFor(
            makeClient().login({.body = {LoginRequest{who, QStringLiteral("secret-pw"), QStringLiteral("box")}}}));
        const QString token = output.ok().body.json().accessToken;
        // The token is captured by value because the middleware lives on in the returned client
        // after this method has ended.
        auto bearer = std::make_shared<FunctionMiddleware>(
            QStringLiteral("Bearer"),
            [token](HTTPRequest request, std::optional<QByteArray> body, QUrl base,
                    ClientMiddleware::Next next) -> QCoro::Task<ResponseWithBody> {
                request.headerFields.set("Authorization", "Bearer " + token.toUtf8());
                co_return co_await next(std::move(request), std::move(body), std::move(base));
            });
        return makeClient({bearer});
    }
};

} // namespace

TEST_F(StandinSessionsTest, ListsTheSeededSessionsOfTheTokensUser)
{
    // The quarter second is there to show that milliseconds survive the trip to the client and
    // back into the comparison below.
    const QDateTime active = QDateTime::fromString(QStringLiteral("2026-03-17T09:30:00.250Z"), Qt::ISODate);
    server.sessions().addSession(ownerEmail, {.id = QStringLiteral("laptop"),
                                         .deviceName = QStringLiteral("Ann's laptop"),
                                         .lastActiveAt = active,
                                         .isCurrent = true});
    // Gives no device name and no current flag, so the listing must show the first as absent and
    // the second as false.
    server.sessions().addSession(
        ownerEmail, {.lastActiveAt = active.addSecs(-60),
                .agent = StandinSessions::Agent{QStringLiteral("ws-1"), QStringLiteral("Acme"), true}});
    server.sessions().addSession(QStringLiteral("bob@example.com"), {.deviceName = QStringLiteral("Bob's")});

    Client client = signedIn();
    const auto sessions = QuorvelTest::waitFor(client.listSessions({})).ok().body.json();
    // Three sessions were seeded, one of them for the other user, so two remain. The login made by
    // signedIn adds none to the list.
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].id, QStringLiteral("laptop"));
    EXPECT_EQ(sessions[0].deviceName, QStringLiteral("Ann's laptop"));
    EXPECT_TRUE(sessions[0].isCurrent);
    // Both sides are milliseconds since the epoch. A count of this size fits a double exactly, so
    // comparing for equality is sound.
    EXPECT_EQ(sessions[0].lastActiveAt.toUDate(), double(active.toMSecsSinceEpoch()));
    EXPECT_FALSE(sessions[0].agent);
    EXPECT_FALSE(sessions[1].deviceName);
    EXPECT_FALSE(sessions[1].isCurrent);
    ASSERT_TRUE(sessions[1].agent);
    EXPECT_EQ(sessions[1].agent->workspaceId, QStringLiteral("ws-1"));
    EXPECT_EQ(sessions[1].agent->workspaceName, QStringLiteral("Acme"));
    EXPECT_TRUE(sessions[1].agent->canWrite);
}

TEST_F(StandinSessionsTest, RevokesOneOrTheOthers)
{
    server.sessions().addSession(ownerEmail, {.id = QStringLiteral("this"), .isCurrent = true});
    server.sessions().addSession(ownerEmail, {.id = QStringLiteral("agent")});
    server.sessions().addSession(ownerEmail, {.id = QStringLiteral("phone")});
    server.sessions().addSession(QStringLiteral("bob@example.com"), {.id = QStringLiteral("bobs")});
    Client client = signedIn();

    EXPECT_NO_THROW(QuorvelTest::waitFor(client.revokeSession({.path = {QStringLiteral("agent")}})).noContent());
    // The first call already ended this session, so repeating it finds nothing.
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.revokeSession({.path = {QStringLiteral("agent")}})).notFound());
    // Another user's session is not the caller's to end.
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.revokeSession({.path = {QStringLiteral("bobs")}})).notFound());
    // The record holds each id asked for, including the two requests that were answered with not
    // found.
    EXPECT_EQ(server.sessions().revoked(), (QStringList{"agent", "agent", "bobs"}));
    // Of the owner's three sessions only "agent" is gone, which leaves "this" and "phone".
    EXPECT_EQ(QuorvelTest::waitFor(client.listSessions({})).ok().body.json().size(), 2u);

    EXPECT_NO_THROW(QuorvelTest::waitFor(client.revokeOtherSessions({})).noContent());
    const auto left = QuorvelTest::waitFor(client.listSessions({})).ok().body.json();
    ASSERT_EQ(left.size(), 1u);
    // The session seeded as current is the one kept.
    EXPECT_EQ(left[0].id, QStringLiteral("this"));
    // Revoking the others stays within the caller's own sessions, so the second user still has
    // one.
    EXPECT_EQ(server.sessions().sessions(QStringLiteral("bob@example.com")).size(), 1);
}

TEST_F(StandinSessionsTest, RefusesRequestsWithoutALiveToken)
{
    server.sessions();
    // This client has no bearer middleware, so its requests carry no token.
    Client client = makeClient();
    EXPECT_EQ(QuorvelTest::waitFor(client.listSessions({})).statusCode(), 401);
    // The token is checked before the id: a session that was never seeded gives 401 here, not 404.
    EXPECT_EQ(QuorvelTest::waitFor(client.revokeSession({.path = {QStringLiteral("x")}})).statusCode(), 401);
}
