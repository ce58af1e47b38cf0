// The stateful stand-in's account side through the real transport: the
// server description, the user record, workspaces and the running entry,
// each behind a live access token.
#include "ClientHarness.h"
#include "Operations/CurrentUserOperations.h"
#include "Operations/SignInOperations.h"
#include "Operations/WorkspaceOperations.h"
#include "Records/CreateWorkspaceRequest.h"
#include "Records/DefaultWorkspaceRequest.h"
#include "Records/LoginRequest.h"
#include "Records/MeResponse.h"
#include "Records/ServerResponse.h"
#include "Records/TimeEntryResponse.h"
#include "Records/WorkspaceSummary.h"

#include "Client/Client.h"
#include "Connection/AuthMiddleware.h"
#include "Connection/AuthSession.h"
#include "Connection/MemoryTokenStore.h"
#include "Connection/ProblemMiddleware.h"
#include "Operations/CurrentUserOperations.h"
#include "Operations/SignInOperations.h"
#include "Operations/WorkspaceOperations.h"
#include "Records/LoginRequest.h"
#include "Records/ServerResponse.h"
#include "standin/StandinAccount.h"
#include "standin/StandinTimeEntries.h"
#include "support/Paths.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace QuorvelAPI;
using QuorvelStandin::Answer;
using QuorvelTest::ClientHarness;
using QuorvelTest::FunctionMiddleware;

namespace {

const QString accountEmail = QStringLiteral("ann@example.com");

class StandinAccountTest : public ClientHarness {
protected:
    void SetUp() override
    {
        ClientHarness::SetUp();
        server.auth().addUser(accountEmail, QStringLiteral("secret-pw"), QStringLiteral("Ann Example"));
        server.account();
    }

    // Logs in through a client that carries no token and returns the access token as text. If the
    // login is refused, ok() throws and the calling test fails.
    QString signIn()
    {
        const auto output = QuorvelTest::waitFor(makeClient().login(
            {.body = {LoginRequest{accountEmail, QStringLiteral("secret-pw"), QStringLiteral("Linux app on box")}}}));
        return output.ok().body.json().accessToken;
    }

    // A client that sends "Authorization: Bearer <token>" (none: no header).
    Client signedIn(std::optional<QString> token)
    {
        // The token is copied into the middleware, so a client keeps sending the one it was made
        // with; a later sign-in does not change it.
        auto bearer = std::make_shared<FunctionMiddleware>(
            QStringLiteral("Bearer"),
            [token](HTTPRequest request, std::optional<QByteArray> body, QUrl base,
                    ClientMiddleware::Next next) -> QCoro::Task<ResponseWithBody> {
                if (token) request.headerFields.set("Authorization", "Bearer " + token->toUtf8());
                co_return co_await next(std::move(request), std::move(body), std::move(base));
            });
        return makeClient({bearer});
    }
};

TEST_F(StandinAccountTest, WorkspaceSwitchShowsInTheNextUserRecord)
{
    Client client = signedIn(signIn());

    const MeResponse before = QuorvelTest::waitFor(client.getMe({})).ok().body.json();
    EXPECT_EQ(before.email, accountEmail);
    EXPECT_EQ(before.fullName, QStringLiteral("Ann Example"));
    EXPECT_EQ(before.preferences.dateFormat, QStringLiteral("dd.MM.yyyy"));
    ASSERT_EQ(before.workspaces.size(), 2u);
    ASSERT_EQ(before.organizations.size(), 1u);
    // With no workspace chosen yet, the current one is the first of the list; the end of this test
    // returns to the same state.
    EXPECT_EQ(before.currentWorkspace()->id, before.workspaces.front().id);

    const auto created = QuorvelTest::waitFor(client.createWorkspace({.body = {CreateWorkspaceRequest{QStringLiteral("Client work")}}}));
    const WorkspaceSummary workspace = created.created().body.json();
    EXPECT_EQ(workspace.name, QStringLiteral("Client work"));
    // The request names no organization, and the new workspace lands in the user's only one.
    EXPECT_EQ(workspace.organizationId, before.organizations.front().id);

    EXPECT_NO_THROW(QuorvelTest::waitFor(client.setDefaultWorkspace({.body = {DefaultWorkspaceRequest{workspace.id}}})).noContent());

    const MeResponse after = QuorvelTest::waitFor(client.getMe({})).ok().body.json();
    ASSERT_EQ(after.workspaces.size(), 3u);
    EXPECT_EQ(after.defaultWorkspaceId, workspace.id);
    // The whole summaries are compared, so the answer to the creation and the later user record
    // must agree in every compared field, not just in the id.
    EXPECT_EQ(after.currentWorkspace(), workspace);

    // An unknown workspace is refused and changes nothing; none clears the default.
    const auto refused = QuorvelTest::waitFor(client.setDefaultWorkspace({.body = {DefaultWorkspaceRequest{QStringLiteral("nope")}}}));
    EXPECT_TRUE(refused.badRequest().body.applicationProblemJson().errors);
    // Read again from the server, because the refusal alone would not prove that the earlier
    // choice survived.
    EXPECT_EQ(QuorvelTest::waitFor(client.getMe({})).ok().body.json().defaultWorkspaceId, workspace.id);
    // A request without an id clears the choice. The accessor throws on any other answer, so it
    // doubles as the check.
    QuorvelTest::waitFor(client.setDefaultWorkspace({.body = {DefaultWorkspaceRequest{}}})).noContent();
    const MeResponse cleared = QuorvelTest::waitFor(client.getMe({})).ok().body.json();
    EXPECT_FALSE(cleared.defaultWorkspaceId);
    // Three workspaces exist by now, and without a default the current one falls back to the first
    // again, not to the newest.
    EXPECT_EQ(cleared.currentWorkspace()->id, before.workspaces.front().id);

    // A nameless workspace is refused (the row does not document 400).
    EXPECT_EQ(QuorvelTest::waitFor(client.createWorkspace({.body = {CreateWorkspaceRequest{QStringLiteral(" ")}}})).statusCode(), 400);
}

TEST_F(StandinAccountTest, TheRunningEntryIsNoContentUntilOneRuns)
{
    Client client = signedIn(signIn());
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.getCurrentTimeEntry({})).noContent());

    const QByteArray entry = QuorvelTest::readFixture(QStringLiteral("records/TimeEntryResponse.json"));
    // The fixture's bytes are served as they are and also decoded directly, so the comparison
    // shows that nothing is lost on the way through server and transport.
    server.account().setRunningEntry(accountEmail, entry);
    EXPECT_EQ(QuorvelTest::waitFor(client.getCurrentTimeEntry({})).ok().body.json(), json::decodeBody<TimeEntryResponse>(entry));
    // The entry set by hand has to be gone before the next part, which expects the answer to come
    // from the stored time entries.
    server.account().setRunningEntry(accountEmail, std::nullopt);
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.getCurrentTimeEntry({})).noContent());

    // An entry without a stop in one of the user's workspaces runs; once
    // stopped, none does.
    const QString workspaceId = server.account().workspaces(accountEmail).back().id;
    QJsonObject running = QJsonDocument::fromJson(entry).object();
    // The fixture is turned into a running entry by moving it to one of the user's workspaces and
    // dropping its stop.
    running.insert(QStringLiteral("workspaceId"), workspaceId);
    running.remove(QStringLiteral("stop"));
    // The same running entry under a workspace the user does not belong to must stay invisible,
    // which shows that the search covers the user's own workspaces only.
    server.timeEntries().put(QStringLiteral("another-users-workspace"), running);
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.getCurrentTimeEntry({})).noContent());
    const QJsonObject stored = server.timeEntries().put(workspaceId, running);
    const auto output = QuorvelTest::waitFor(client.getCurrentTimeEntry({}));
    // Compared with the id of the object put() returned, not with the fixture's.
    EXPECT_EQ(output.ok().body.json().id, stored.value(QLatin1String("id")).toString());
    EXPECT_FALSE(output.ok().body.json().stop);
    // Starts from the stored object to keep its id, so that put() replaces the running entry; a
    // second entry beside it would leave the first one running.
    QJsonObject stopped = stored;
    stopped.insert(QStringLiteral("stop"), QStringLiteral("2030-01-01T10:00:00.000Z"));
    server.timeEntries().put(workspaceId, stopped);
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.getCurrentTimeEntry({})).noContent());
}

TEST_F(StandinAccountTest, EverythingButTheServerNeedsALiveAccessToken)
{
    // The server's description is read before signing in.
    const ServerResponse description = QuorvelTest::waitFor(signedIn(std::nullopt).getServer({})).ok().body.json();
    EXPECT_TRUE(description.registrationOpen);
    ASSERT_EQ(description.providers().size(), 1u);
    EXPECT_EQ(description.providers().front().name, QStringLiteral("github"));

    // Has to come before the sign-in, so that the token is issued with a lifetime of zero and has
    // expired by the time it is used.
    server.auth().setLifetimes({.accessSeconds = 0});
    const QString expired = signIn();
    // The three ways to lack a live token: no header, a token the server never issued, and one
    // that was issued but has run out.
    for (const auto& token : {std::optional<QString>(), std::optional<QString>(QStringLiteral("at-unknown")),
                              std::optional<QString>(expired)}) {
        SCOPED_TRACE(token.value_or(QStringLiteral("<none>")).toStdString());
        Client client = signedIn(token);
        EXPECT_EQ(QuorvelTest::waitFor(client.getMe({})).unauthorized().body.applicationProblemJson().status, 401);
        EXPECT_EQ(QuorvelTest::waitFor(client.getCurrentTimeEntry({})).statusCode(), 401);
        // The name is a valid one, so the 401 can only be about the token. statusCode() is used
        // because it gives the number whichever case the answer falls into.
        EXPECT_EQ(QuorvelTest::waitFor(client.createWorkspace({.body = {CreateWorkspaceRequest{QStringLiteral("W")}}})).statusCode(), 401);
        EXPECT_EQ(QuorvelTest::waitFor(client.setDefaultWorkspace({.body = {}})).statusCode(), 401);
    }
    // Asked of the server object directly, since no live token is at hand. Still the two initial
    // workspaces, so none of the three refused creations left anything behind.
    EXPECT_EQ(server.account().workspaces(accountEmail).size(), 2);
}

// The rest of the record changes between requests: the default workspace,
// even one the user does not have, and the first weekday.
TEST_F(StandinAccountTest, TheRecordTakesAnotherDefaultWorkspaceAndFirstWeekday)
{
    Client client = signedIn(signIn());
    const MeResponse before = QuorvelTest::waitFor(client.getMe({})).ok().body.json();
    EXPECT_EQ(before.preferences.weekStart, 1);
    ASSERT_EQ(before.workspaces.size(), 2u);

    // The last workspace is chosen because the first is also what an absent default falls back to,
    // and could not show that the setting took effect.
    server.account().setDefaultWorkspaceId(accountEmail, before.workspaces.back().id);
    server.account().setWeekStart(accountEmail, 0);
    const MeResponse changed = QuorvelTest::waitFor(client.getMe({})).ok().body.json();
    EXPECT_EQ(changed.defaultWorkspaceId, before.workspaces.back().id);
    EXPECT_EQ(changed.currentWorkspace(), before.workspaces.back());
    EXPECT_EQ(changed.preferences.weekStart, 0);
    // Another default changes neither the workspaces nor their order.
    EXPECT_EQ(changed.workspaces, before.workspaces);

    server.account().setDefaultWorkspaceId(accountEmail, QStringLiteral("gone"));
    // Set directly, an unknown id is stored and reported as it is, whereas the operation refuses
    // one with a 400.
    EXPECT_EQ(QuorvelTest::waitFor(client.getMe({})).ok().body.json().defaultWorkspaceId, QStringLiteral("gone"));
    server.account().setDefaultWorkspaceId(accountEmail, std::nullopt);
    EXPECT_FALSE(QuorvelTest::waitFor(client.getMe({})).ok().body.json().defaultWorkspaceId);
}

// The app's own clients: the session signs in and reads the server on its
// sign-in client; the signed-in client carries the session's token.
TEST_F(StandinAccountTest, TheAppsClientsSignInAndSwitchTheWorkspace)
{
    QuorvelKit::AuthSession session(server.url(), std::make_shared<QuorvelKit::MemoryTokenStore>(),
                                    QStringLiteral("Linux app on box"), transport);
    // Read before signing in, so the session can describe the server without having a token.
    EXPECT_TRUE(QuorvelTest::waitFor(session.serverInfo()).registrationOpen);
    // Must come before the calls below, whose middleware takes its token from this session.
    QuorvelTest::waitFor(session.signIn(accountEmail, QStringLiteral("secret-pw")));
    // The middleware gets a plain pointer to the session. The session is declared first and
    // therefore destroyed last, after the client that uses it.
    Client client = makeClient({std::make_shared<QuorvelKit::ProblemMiddleware>(),
                                std::make_shared<QuorvelKit::AuthMiddleware>(&session)});

    const MeResponse before = QuorvelTest::waitFor(client.getMe({})).ok().body.json();
    const WorkspaceSummary created =
        QuorvelTest::waitFor(client.createWorkspace({.body = {CreateWorkspaceRequest{QStringLiteral("Side project")}}}))
            .created()
            .body.json();
    QuorvelTest::waitFor(client.setDefaultWorkspace({.body = {DefaultWorkspaceRequest{created.id}}})).noContent();
    const MeResponse after = QuorvelTest::waitFor(client.getMe({})).ok().body.json();
    // Guards the next check: the current workspace really moved, and was not the created one from
    // the start.
    EXPECT_NE(before.currentWorkspace(), after.currentWorkspace());
    EXPECT_EQ(after.currentWorkspace(), created);
}

} // namespace
