// The stand-in's MCP endpoint and its sign-in over HTTP, as an agent meets
// them: the metadata the endpoint's 401 leads to, registration, the
// authorization page, the code with its verifier, the agent listed among the
// user's sign-ins, and JSON-RPC with the proposing tool; then what is
// refused: wrong answers on the page, codes out of turn, foreign hosts and
// pages, tokens of a signed-out agent.
#include "support/McpAgent.h"

#include "standin/StandinAccount.h"
#include "standin/StandinAuth.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinMcp.h"
#include "standin/StandinProposals.h"
#include "standin/StandinServer.h"
#include "standin/StandinSessions.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace StandinMcpTesting {

using QuorvelStandin::StandinCatalog;
using QuorvelTest::HttpReply;
using QuorvelTest::McpAgent;

// Drives a StandinServer running inside the test process through McpAgent over HTTP, and checks
// the outcome both in the replies and in the server's own account, session and proposal objects.
// The fixture seeds one user, two workspaces and two projects, then starts to listen, so the
// endpoint's address is known before a test begins. An agent moves in a fixed order: discover,
// register, obtain a code, exchange it for tokens, initialize, then call the tool. The agent keeps
// its state, tokens and session id between these steps, and some tests overwrite or reuse them to
// provoke a refusal.
const QString email = QStringLiteral("ann+agents@example.com");
// The plus sign in the address and the space, ampersand and equals sign in the password all mean
// something in form encoding, so a field encoded or decoded wrongly no longer matches the account.
const QString password = QStringLiteral("pass & word=1");
// Serves as an agent name and as an entry description. It has to come out escaped on the HTML page
// but unchanged in sessions and proposals, which hold plain text.
const QString hostile = QStringLiteral("<script>alert(1)</script> & \"Agent\"");

// GoogleTest builds a new fixture for each test, so users, sessions and proposals start afresh and
// a test may count agent sessions from zero.
class StandinMcpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.auth().addUser(email, password, QStringLiteral("Ann"));
        // Two workspaces let the tests show that a grant is tied to the one chosen on the page.
        // The markup in the first name must be stored as it is.
        server.account().setWorkspaces(email, {{QStringLiteral("w1"), QStringLiteral("Acme <b>")},
                                               {QStringLiteral("w2"), QStringLiteral("Side")}});
        // Only p1 is marked billable here. The first test proposes an entry without any billable
        // flag and still expects it to be stored as billable.
        server.catalog().setProjects(
            QStringLiteral("w1"),
            QJsonArray{StandinCatalog::project(QStringLiteral("p1"), QStringLiteral("Website"), {{"isBillable", true}}),
                       StandinCatalog::project(QStringLiteral("p2"), QStringLiteral("Backend"))});
        // The result is dropped, so the call is there for its side effect, and it comes before the
        // server takes its first request.
        server.mcp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that is not listening.
        ASSERT_TRUE(server.listen());
    }
    QUrl endpoint() const { return server.url(QStringLiteral("/mcp")); }
    // A signed-in user's bearer header for the REST routes.
    QByteArray userBearer()
    {
        // Takes tokens straight from the server's auth object instead of signing in over HTTP.
        // Each call issues a new set, which does not disturb agentSessions(), as that keeps only
        // sessions that belong to an agent.
        const QuorvelStandin::Answer tokens = server.auth().issueTokens(email);
        return "Bearer " + QJsonDocument::fromJson(tokens.body).object().value("accessToken").toString().toUtf8();
    }
    QJsonArray agentSessions()
    {
        // Read from the server's objects, not over HTTP, so it shows what was stored whatever the
        // REST route answers. A session without a device name gets an empty name here.
        QJsonArray agents;
        for (const auto& s : server.sessions().sessions(email))
            if (s.agent)
                agents.append(QJsonObject{{"id", s.id},
                                          {"name", s.deviceName.value_or(QString())},
                                          {"workspace", s.agent->workspaceName},
                                          {"canWrite", s.agent->canWrite}});
        return agents;
    }

    QuorvelStandin::StandinServer server;
};

// Follows one agent from the first unauthenticated contact to a stored proposal and a token
// refresh. Each step needs the one before it, hence the fatal assertions along the way.
TEST_F(StandinMcpTest, AnAgentSignsInFromTheEndpointsAnswerAndProposesEntries)
{
    McpAgent agent(endpoint(), hostile);
    ASSERT_TRUE(agent.discover());
    EXPECT_EQ(agent.resource.value("resource").toString(), endpoint().toString());
    EXPECT_EQ(agent.resource.value("authorization_servers").toArray(), QJsonArray{server.url().toString()});
    EXPECT_EQ(agent.metadata.value("code_challenge_methods_supported").toArray(), QJsonArray{"S256"});
    EXPECT_EQ(agent.metadata.value("issuer").toString(), server.url().toString());
    ASSERT_EQ(agent.registerClient().status, 201);

    // The page names the agent as text, and signs the user in with the
    // account's own password before it offers the user's workspaces.
    const QUrl page = agent.authorizationUrl();
    const HttpReply shown = agent.send("GET", page);
    EXPECT_EQ(shown.status, 200);
    EXPECT_TRUE(shown.header("Content-Type").startsWith("text/html"));
    // Both checks are needed: the absence of the raw tag alone would also hold for a page that
    // left the name out, and the escaped form shows that it is there as text.
    EXPECT_FALSE(shown.body.contains("<script>alert"));
    EXPECT_TRUE(shown.body.contains("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Agent&quot;"));
    EXPECT_FALSE(shown.body.contains("Acme")) << "no workspace before the user signed in";
    // The last argument grants writing, which shows up below as canWrite. The 302 comes back to
    // the test unfollowed, so nothing has to listen at the callback address.
    const HttpReply answered = agent.answerPage(page, email, password, QStringLiteral("w1"), true);
    ASSERT_EQ(answered.status, 302);
    const QByteArray location = answered.header("Location");
    EXPECT_TRUE(location.startsWith("http://127.0.0.1:33418/callback?")) << location.toStdString();
    // The state must return unchanged, since it is how a client ties the redirect to the request
    // it made.
    EXPECT_EQ(McpAgent::queryValue(location, "state"), agent.state);
    const auto code = McpAgent::queryValue(location, "code");
    ASSERT_TRUE(code);
    const HttpReply tokens = agent.exchange(*code);
    ASSERT_EQ(tokens.status, 200) << tokens.body.toStdString();
    EXPECT_EQ(tokens.json().value("token_type").toString(), QStringLiteral("Bearer"));
    EXPECT_EQ(tokens.header("Cache-Control"), "no-store");
    // The agent is among the user's sign-ins, by its own name.
    const QJsonArray agents = agentSessions();
    // Exactly one, as a single code has been exchanged so far.
    ASSERT_EQ(agents.size(), 1);
    EXPECT_EQ(agents[0].toObject().value("name").toString(), hostile);
    EXPECT_EQ(agents[0].toObject().value("workspace").toString(), QStringLiteral("Acme <b>"));
    EXPECT_TRUE(agents[0].toObject().value("canWrite").toBool());

    // Must come before the other JSON-RPC calls: it opens the session and settles the protocol
    // version checked in the next lines.
    ASSERT_TRUE(agent.initialize());
    EXPECT_FALSE(agent.sessionId.isEmpty());
    EXPECT_EQ(agent.protocolVersion, QStringLiteral("2025-06-18"));
    const QJsonArray tools = agent.request(QStringLiteral("tools/list")).json()["result"]["tools"].toArray();
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools[0]["name"].toString(), QuorvelStandin::StandinMcp::proposeTool());
    EXPECT_EQ(tools[0]["inputSchema"]["required"].toArray(), QJsonArray{"entries"});
    EXPECT_EQ(agent.request(QStringLiteral("ping")).json()["result"].toObject(), QJsonObject());

    // One good entry (its text kept as given), and one of each refusal.
    struct Refused {
        QJsonObject entry;
        const char* reason;
    };
    // Each entry breaks one rule: stop before start, times without an offset, an unknown project,
    // and shares of 60 and 30 that add up to 90.
    const Refused refused[] = {
        {{{"start", "2026-12-28T11:00:00Z"}, {"stop", "2026-12-28T10:00:00Z"}}, "The stop is not after the start."},
        {{{"start", "2026-12-28T10:00:00"}, {"stop", "2026-12-28T11:00:00"}}, "with a zone"},
        {{{"start", "2026-12-28T10:00:00Z"}, {"stop", "2026-12-28T11:00:00Z"}, {"projectId", "nope"}}, "no project nope"},
        {{{"start", "2026-12-28T10:00:00Z"},
          {"stop", "2026-12-28T11:00:00Z"},
          {"split", QJsonArray{QJsonObject{{"projectId", "p1"}, {"percent", 60}}, QJsonObject{{"projectId", "p2"}, {"percent", 30}}}}},
         "make 100"},
    };
    // The good entry goes first, at index 0, with shares of 70 and 30 that make 100.
    QJsonArray entries{QJsonObject{{"start", "2026-12-28T09:00:00+01:00"},
                                   {"stop", "2026-12-28T09:45:00+01:00"},
                                   {"description", hostile},
                                   {"split", QJsonArray{QJsonObject{{"projectId", "p1"}, {"percent", 70}},
                                                        QJsonObject{{"projectId", "p2"}, {"percent", 30}}}},
                                   {"reason", QStringLiteral("Fixed the <login> page.")}}};
    for (const Refused& r : refused) entries.append(r.entry);
    const QJsonObject result = agent.propose(entries);
    // Four of the five entries are refused, yet the call as a whole is no error: refusals are
    // reported one by one beside the accepted proposal.
    EXPECT_FALSE(result.value("isError").toBool()) << QJsonDocument(result).toJson().toStdString();
    const QJsonObject plan = result.value("structuredContent").toObject();
    ASSERT_EQ(plan.value("proposals").toArray().size(), 1);
    const QJsonArray refusals = plan.value("refused").toArray();
    ASSERT_EQ(refusals.size(), int(std::size(refused)));
    for (int i = 0; i < refusals.size(); ++i) {
        SCOPED_TRACE(i);
        // The index is the position in the list that was sent. As the good entry holds 0,
        // refused[0] is reported as 1 and refused[3] as 4.
        EXPECT_EQ(refusals[i]["index"].toInt(), i + 1);
        EXPECT_TRUE(refusals[i]["reason"].toString().contains(QLatin1String(refused[i].reason)))
            << refusals[i]["reason"].toString().toStdString();
    }
    EXPECT_TRUE(result["content"][0]["text"].toString().startsWith(QStringLiteral("Proposed 1 entry")));

    // It waits in the grant's workspace, in the agent's name.
    const QStringList pending = server.proposals().pending(QStringLiteral("w1"));
    // Only the accepted entry is stored, and only in w1, the workspace chosen on the page; the
    // tool call itself names no workspace.
    ASSERT_EQ(pending.size(), 1);
    EXPECT_TRUE(server.proposals().pending(QStringLiteral("w2")).isEmpty());
    const QJsonObject listing = server.proposals().listing(QStringLiteral("w1"));
    const QJsonObject stored = listing["pending"][0].toObject();
    EXPECT_EQ(stored.value("client").toString(), hostile);
    EXPECT_EQ(stored.value("reason").toString(), QStringLiteral("Fixed the <login> page."));
    // Times are stored in UTC with milliseconds: 09:00 at +01:00 becomes 08:00Z, and 09:45 becomes
    // 08:45Z.
    EXPECT_EQ(stored["fields"]["start"].toString(), QStringLiteral("2026-12-28T08:00:00.000Z"));
    EXPECT_EQ(stored["fields"]["stop"].toString(), QStringLiteral("2026-12-28T08:45:00.000Z"));
    EXPECT_EQ(stored["fields"]["description"].toString(), hostile);
    EXPECT_EQ(stored["fields"]["work"]["projectId"].toString(), QStringLiteral("p1"));
    EXPECT_TRUE(stored["fields"]["work"]["isBillable"].toBool());
    // The shares keep the order they were sent in, so the second one is still p2's 30 percent.
    EXPECT_EQ(stored["fields"]["work"]["shares"][1]["percent"].toInt(), 30);

    // A refresh rotates the tokens: the old refresh token is spent.
    const QString spent = agent.refreshToken;
    // refresh() replaces the tokens held by the agent, so the old refresh token is saved first and
    // put back by hand afterwards to be tried again.
    ASSERT_EQ(agent.refresh().status, 200);
    EXPECT_EQ(agent.request(QStringLiteral("ping")).status, 200);
    agent.refreshToken = spent;
    EXPECT_EQ(agent.refresh().json().value("error").toString(), QStringLiteral("invalid_grant"));
}

// Covers refusals on the page, at the token endpoint, in the authorization request and at
// registration, with a single agent throughout.
TEST_F(StandinMcpTest, ThePageAndTheTokenEndpointRefuseWhatDoesNotMatch)
{
    McpAgent agent(endpoint(), QStringLiteral("Codex"));
    ASSERT_TRUE(agent.discover());
    ASSERT_EQ(agent.registerClient().status, 201);

    // Wrong password: the page again, no code; the user's "Deny": access_denied.
    QUrl page = agent.authorizationUrl();
    const HttpReply wrong = agent.answerPage(page, email, QStringLiteral("guess"), QStringLiteral("w1"), false);
    EXPECT_EQ(wrong.status, 401);
    EXPECT_TRUE(wrong.body.contains("wrong"));
    // The same page address is answered again after the wrong password, so a failed attempt does
    // not use up the request. The final false is the user's refusal, given with the right
    // password.
    const HttpReply denied = agent.answerPage(page, email, password, QStringLiteral("w1"), false, false);
    ASSERT_EQ(denied.status, 302);
    EXPECT_EQ(McpAgent::queryValue(denied.header("Location"), "error"), QStringLiteral("access_denied"));
    EXPECT_FALSE(McpAgent::queryValue(denied.header("Location"), "code"));
    // A workspace that is not the user's gives no code.
    const HttpReply elsewhere = agent.answerPage(page, email, password, QStringLiteral("someone-elses"), false);
    // Only the missing code is checked; the status of this refusal is left open.
    EXPECT_FALSE(McpAgent::queryValue(elsewhere.header("Location"), "code"));

    // A code goes with its verifier, and only once.
    const auto code = McpAgent::queryValue(agent.answerPage(page, email, password, QStringLiteral("w2"), false).header("Location"), "code");
    ASSERT_TRUE(code);
    EXPECT_EQ(agent.exchange(*code, QStringLiteral("not-the-verifier")).json().value("error").toString(),
              QStringLiteral("invalid_grant"));
    // This time the right verifier is sent, so the refusal can only come from the earlier attempt
    // having used up the code.
    EXPECT_EQ(agent.exchange(*code).json().value("error").toString(), QStringLiteral("invalid_grant"))
        << "a code tried with a wrong verifier is spent";
    page = agent.authorizationUrl();
    const auto second = McpAgent::queryValue(agent.answerPage(page, email, password, QStringLiteral("w2"), false).header("Location"), "code");
    ASSERT_TRUE(second);
    ASSERT_EQ(agent.exchange(*second).status, 200);
    // Here the first exchange succeeded, which spends the code just as a failed one does.
    EXPECT_EQ(agent.exchange(*second).json().value("error").toString(), QStringLiteral("invalid_grant"));
    // The page was answered without the right to write, so the session must not carry it.
    EXPECT_FALSE(agentSessions()[0].toObject().value("canWrite").toBool());

    // Requests that never reach the user's answer.
    struct Case {
        const char* name;
        // Holds the complete query of the request, not just the changed parameter, because it
        // replaces the page's query as a whole.
        QUrlQuery change;
        int status;
        const char* error; // in the redirect; empty: no redirect
    };
    // Starts from a valid authorization query and changes one parameter, so each case fails for
    // that reason alone. A null string removes the parameter. Values are added in their encoded
    // form, which is why the return address below is already percent-encoded.
    const auto with = [&](const char* key, const QString& value) {
        QUrlQuery query(agent.authorizationUrl());
        query.removeAllQueryItems(QLatin1String(key));
        if (!value.isNull()) query.addQueryItem(QLatin1String(key), value);
        return query;
    };
    // With an unknown client or an unregistered return address there is no address to redirect to,
    // so the answer is a plain 400. In the other cases both are valid, and the error travels back
    // in the redirect.
    const Case cases[] = {
        {"unknown client", with("client_id", QStringLiteral("client-x")), 400, ""},
        {"unregistered return address", with("redirect_uri", QStringLiteral("http%3A%2F%2F127.0.0.1%3A1%2Fother")), 400, ""},
        {"no PKCE", with("code_challenge", QString()), 302, "invalid_request"},
        {"plain PKCE", with("code_challenge_method", QStringLiteral("plain")), 302, "invalid_request"},
        {"token flow", with("response_type", QStringLiteral("token")), 302, "unsupported_response_type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QUrl url = page;
        url.setQuery(c.change);
        const HttpReply reply = agent.send("GET", url);
        EXPECT_EQ(reply.status, c.status);
        // An empty string marks a case without a redirect, so there is no Location to look into.
        if (*c.error) {
            EXPECT_EQ(McpAgent::queryValue(reply.header("Location"), "error"), QLatin1String(c.error));
        }
    }

    // Return addresses are https, or http on this machine.
    for (const char* address : {"http://example.com/callback", "javascript:alert(1)", "http://127.0.0.1:9/cb#frag"}) {
        SCOPED_TRACE(address);
        // The third address has an accepted scheme and host, so its fragment is what gets it
        // refused.
        EXPECT_EQ(agent.registerClient(QString::fromLatin1(address)).status, 400);
    }
}

// Starts from an agent that is fully signed in, varies one request at a time, then ends the
// agent's session and checks that both of its tokens are dead.
TEST_F(StandinMcpTest, TheEndpointServesOnlyLiveAgentsOnThisMachine)
{
    McpAgent agent(endpoint());
    ASSERT_TRUE(agent.signIn(email, password, QStringLiteral("w1")));
    ASSERT_TRUE(agent.initialize());
    const QByteArray bearer = "Bearer " + agent.accessToken.toUtf8();

    struct Case {
        const char* name;
        QByteArray method;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int status;
    };
    const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    // Each case departs from a working ping in one respect. The localhost origin is the
    // counterpart that must pass: it shows that an Origin header as such is not refused, only a
    // foreign one.
    const Case cases[] = {
        {"a user's token is not an agent's", "POST", {{"Authorization", userBearer()}}, ping, 401},
        {"a foreign host", "POST", {{"Authorization", bearer}, {"Host", "quorvel.example.org"}}, ping, 421},
        {"a foreign page", "POST", {{"Authorization", bearer}, {"Origin", "https://evil.example"}}, ping, 403},
        {"a page of this machine", "POST", {{"Authorization", bearer}, {"Origin", "http://localhost:3000"}}, ping, 200},
        {"no event stream", "GET", {{"Authorization", bearer}}, {}, 405},
        {"an ended session", "POST", {{"Authorization", bearer}, {"Mcp-Session-Id", "mcp-gone"}}, ping, 404},
        {"an unknown protocol", "POST", {{"Authorization", bearer}, {"MCP-Protocol-Version", "1999-01-01"}}, ping, 400},
        {"not JSON", "POST", {{"Authorization", bearer}}, "{", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPair<QByteArray, QByteArray>> headers = c.headers;
        // Sent with each case, so that no status is due to a missing Accept header. The content
        // type is left out where there is no body.
        headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json, text/event-stream")));
        EXPECT_EQ(agent.send(c.method, endpoint(), c.body, c.body.isEmpty() ? QByteArray() : "application/json", headers).status,
                  c.status);
    }
    const HttpReply unknown = agent.request(QStringLiteral("resources/list"));
    // In JSON-RPC -32601 means method not found and -32602 invalid params: tools/call itself
    // exists, but the tool it names does not.
    EXPECT_EQ(unknown.json()["error"]["code"].toInt(), -32601);
    EXPECT_EQ(agent.request(QStringLiteral("tools/call"), {{"name", "delete_everything"}}).json()["error"]["code"].toInt(),
              -32602);
    // An empty list reaches the tool and is refused there, so the error sits in the tool's result
    // and not in a JSON-RPC error.
    EXPECT_TRUE(agent.propose({}).value("isError").toBool());

    // Signed out in the account: its tokens end at once.
    const QString id = agentSessions()[0].toObject().value("id").toString();
    // Sent with the user's token, not the agent's: the account owner ends the agent's session by
    // its id.
    const HttpReply signedOut = agent.send("DELETE", server.url(QStringLiteral("/api/me/sessions/") + id), {}, {},
                                           {{"Authorization", userBearer()}});
    ASSERT_EQ(signedOut.status, 204);
    const HttpReply after = agent.request(QStringLiteral("ping"));
    EXPECT_EQ(after.status, 401);
    EXPECT_TRUE(after.header("WWW-Authenticate").contains("invalid_token"));
    // The refresh token ends with the session as well, otherwise the agent could fetch itself a
    // new access token.
    EXPECT_EQ(agent.refresh().status, 400);
}

// Reaches a code through the JSON routes for a user who already holds a token, instead of the page
// with its password, and expects the token exchange to work the same way.
TEST_F(StandinMcpTest, TheConsentOfASignedInUserGivesTheSameCode)
{
    McpAgent agent(endpoint(), QStringLiteral("Claude Code"));
    ASSERT_TRUE(agent.discover());
    ASSERT_EQ(agent.registerClient().status, 201);
    const QUrlQuery asked(agent.authorizationUrl());
    // Carries the parameters of the authorization address as JSON fields. The return address is
    // fully decoded first, because JSON holds it plain while the query holds it percent-encoded.
    const QJsonObject request{{"responseType", "code"},
                              {"clientId", agent.clientId},
                              {"redirectUri", asked.queryItemValue("redirect_uri", QUrl::FullyDecoded)},
                              {"codeChallenge", agent.challenge()},
                              {"codeChallengeMethod", "S256"},
                              {"scope", "read"},
                              {"state", agent.state}};
    const QList<QPair<QByteArray, QByteArray>> bearer{{"Authorization", userBearer()}};
    const HttpReply preview = agent.send("POST", server.url(QStringLiteral("/api/oauth/authorizations/preview")),
                                         QJsonDocument(request).toJson(), "application/json", bearer);
    ASSERT_EQ(preview.status, 200);
    EXPECT_EQ(preview.json().value("clientName").toString(), QStringLiteral("Claude Code"));
    EXPECT_EQ(preview.json().value("redirectHost").toString(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(preview.json().value("localRedirect").toBool());
    // The request asks for the read scope only.
    EXPECT_FALSE(preview.json().value("asksToWrite").toBool());
    // The same request without the user's token: even a preview needs a signed-in user.
    EXPECT_EQ(agent.send("POST", server.url(QStringLiteral("/api/oauth/authorizations/preview")),
                         QJsonDocument(request).toJson(), "application/json").status,
              401);

    // The whole request is sent again with the decision and the chosen workspace.
    const HttpReply answer = agent.send("POST", server.url(QStringLiteral("/api/oauth/authorizations")),
                                        QJsonDocument(QJsonObject{{"request", request}, {"approve", true}, {"workspaceId", "w2"}})
                                            .toJson(),
                                        "application/json", bearer);
    ASSERT_EQ(answer.status, 200);
    // The address arrives in a JSON body with status 200, not as a 302, so it is the caller that
    // has to go there.
    const QByteArray redirect = answer.json().value("redirectUrl").toString().toUtf8();
    const auto code = McpAgent::queryValue(redirect, "code");
    ASSERT_TRUE(code) << redirect.toStdString();
    // The request carried the agent's own challenge, so the agent's verifier fits this code.
    ASSERT_EQ(agent.exchange(*code).status, 200);
    EXPECT_EQ(agentSessions()[0].toObject().value("workspace").toString(), QStringLiteral("Side"));
}

} // namespace StandinMcpTesting
