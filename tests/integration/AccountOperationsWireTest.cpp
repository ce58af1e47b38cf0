// The account-level operations through the Qt transport and the stand-in
// server: bodiless requests on the wire, the cases each status reads into,
// scalar and list bodies, the redirect that is never followed and the
// shared report's file body.
#include "Client/AcceptableContentType.h"
#include "Client/ClientErrors.h"
#include "ClientHarness.h"
#include "Operations/AccountSecurityOperations.h"
#include "Operations/AgentActivityAccountOperations.h"
#include "Operations/AgentAuthorizationOperations.h"
#include "Operations/CurrentUserOperations.h"
#include "Operations/ExternalSignInOperations.h"
#include "Operations/InvitationAnsweringOperations.h"
#include "Operations/PasskeyOperations.h"
#include "Operations/SharedReportReadingOperations.h"
#include "Operations/WebSessionOperations.h"
#include "Operations/WorkspaceOperations.h"
#include "RecordFixtures.h"
#include "Records/SharedTimesheet.h"

#include "Coding/DecodingError.h"
#include "Connection/APIError.h"
#include "Connection/ProblemMiddleware.h"
#include "Operations/AccountSecurityOperations.h"
#include "Operations/AgentActivityAccountOperations.h"
#include "Operations/AgentAuthorizationOperations.h"
#include "Operations/CurrentUserOperations.h"
#include "Operations/ExternalSignInOperations.h"
#include "Operations/InvitationAnsweringOperations.h"
#include "Operations/PasskeyOperations.h"
#include "Operations/SharedReportReadingOperations.h"
#include "Operations/WebSessionOperations.h"
#include "Operations/WorkspaceOperations.h"

using namespace QuorvelAPI;
using QuorvelKit::APIError;
using QuorvelKit::ProblemMiddleware;
using QuorvelStandin::Answer;
using QuorvelTest::ClientHarness;
using QuorvelTest::callErrorOf;
using QuorvelTest::recordFixture;

namespace {

// Has a title and a detail but no errors, so a test that finds the detail knows the plain members
// were read.
const QByteArray plainProblem = R"({"title":"No.","status":400,"detail":"Plain problem."})";
// Has an errors member with a list of messages per field and no detail, the counterpart of
// plainProblem.
const QByteArray validation = R"({"title":"Invalid.","status":400,"errors":{"name":["Required."]}})";
const QByteArray html = "<html>not a problem</html>";

class AccountOperations : public ClientHarness {
protected:
    // The one request the call sent, after scripting `answer` for it.
    template <typename Call>
    QuorvelStandin::RecordedRequest sentBy(const QByteArray& method, const QByteArray& path, Answer answer, Call call)
    {
        // Earlier requests are dropped first, so that the count below covers this call alone.
        server.clearRequests();
        server.script(method, path, std::move(answer));
        call();
        // An EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
        // value. If no request came, value(0) gives an empty record and the caller's checks fail
        // without reading out of range.
        EXPECT_EQ(server.requestCount(), 1);
        return server.requests().value(0);
    }
};

// Looks only at what goes out on the wire. A POST without a body must carry no body headers, not
// even a Content-Length of 0.
TEST_F(AccountOperations, BodilessPostsSendNeitherContentTypeNorContentLength)
{
    Client client = makeClient();
    struct Case {
        const char* name;
        QByteArray path;
        std::function<void()> call;
        // The exact Accept header expected; nullopt means that the request must carry none, as for
        // webLogout.
        std::optional<QByteArray> accept;
    };
    // The Accept values are compared as whole strings, so the order of the types matters, and it
    // differs between operations. The invitation row also checks path encoding: the token "t 1"
    // must go out as t%201. The lambdas hold the client by reference, so it has to outlive the
    // table.
    const std::vector<Case> cases{
        {"nativePasskeyOptions", "/api/auth/passkeys/options",
         [&] { QuorvelTest::waitFor(client.nativePasskeyOptions({})); }, "application/problem+json, application/json"},
        {"webRefresh", "/api/auth/web/refresh", [&] { QuorvelTest::waitFor(client.webRefresh({})); },
         "application/json, application/problem+json"},
        {"webPasskeyOptions", "/api/auth/web/passkeys/options", [&] { QuorvelTest::waitFor(client.webPasskeyOptions({})); },
         "application/problem+json, application/json"},
        {"sendConfirmationEmail", "/api/me/confirmation-email",
         [&] { QuorvelTest::waitFor(client.sendConfirmationEmail({})); }, "application/problem+json"},
        {"revokeOtherSessions", "/api/me/sessions/revoke-others",
         [&] { QuorvelTest::waitFor(client.revokeOtherSessions({})); }, "application/problem+json"},
        {"acceptInvitation", "/api/invitations/t%201/accept",
         [&] { QuorvelTest::waitFor(client.acceptInvitation({.path = {QStringLiteral("t 1")}})); },
         "application/json, application/problem+json"},
        {"webLogout", "/api/auth/web/logout", [&] { QuorvelTest::waitFor(client.webLogout({})); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs of these calls are thrown away, so the 418 merely ends the exchange; the
        // checks below concern the recorded request.
        const auto request = sentBy("POST", c.path, Answer::empty(418), c.call);
        EXPECT_EQ(request.requestLine, "POST " + c.path + " HTTP/1.1");
        EXPECT_EQ(request.header("Accept"), c.accept);
        EXPECT_EQ(request.headerCount("Content-Type"), 0);
        EXPECT_EQ(request.headerCount("Content-Length"), 0);
        // In HTTP/1.1 a request with neither Transfer-Encoding nor Content-Length has no body, so
        // these checks together prove that none was announced.
        EXPECT_EQ(request.headerCount("Transfer-Encoding"), 0);
        EXPECT_TRUE(request.body.isEmpty());
    }
}

// A success status gives its own case only where the operation documents it. Another status in the
// 200 range must not be taken for the documented one, even when its body would decode.
TEST_F(AccountOperations, SuccessStatusesReadOnlyTheirDocumentedCases)
{
    Client client = makeClient();

    server.script("GET", "/api/me/time-entries/current", Answer::json(200, recordFixture("TimeEntryResponse")));
    const auto running = QuorvelTest::waitFor(client.getCurrentTimeEntry({}));
    // The expected value is decoded from the same fixture apart from the client, so the comparison
    // covers the whole record and not just a few fields.
    EXPECT_EQ(running.ok().body.json(), json::decodeBody<TimeEntryResponse>(recordFixture("TimeEntryResponse")));
    // 204 is read without looking at its type or body.
    server.script("GET", "/api/me/time-entries/current", Answer::text(204, "", "text/html"));
    // noContent() throws when the output is another case, so the lack of an exception shows that
    // the 204 was recognised in spite of its text/html type.
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.getCurrentTimeEntry({})).noContent());
    server.script("GET", "/api/me/time-entries/current", Answer::problem(401, plainProblem));
    // No case is documented for 401 here, yet the call does not fail: the output still gives the
    // bare status.
    EXPECT_EQ(QuorvelTest::waitFor(client.getCurrentTimeEntry({})).statusCode(), 401);

    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path;
        Answer answer;
        // Runs the call when invoked, not when the table is built, so that the row's answer can be
        // scripted first.
        std::function<QString()> call;  // the output's description
        QString expected;
    };
    // Each operation returns a task of its own type, so the lambda is generic. It takes the task
    // by value and moves it into waitFor, and the differing outputs become one comparable string.
    const auto describe = [](auto task) { return QuorvelTest::waitFor(std::move(task)).description(); };
    // Rows come in neighbouring statuses to show the edge of each operation. Creating a workspace
    // accepts 201 and not 200, while saving a passkey accepts 200 and not 201, although both get a
    // body that fits. The 204 rows with a body must still read as noContent.
    const std::vector<Case> cases{
        {"confirmation 202", "POST", "/api/me/confirmation-email", Answer::json(202, "{}"),
         [&] { return describe(client.sendConfirmationEmail({})); }, QStringLiteral("accepted")},
        {"confirmation 204", "POST", "/api/me/confirmation-email", Answer::empty(204),
         [&] { return describe(client.sendConfirmationEmail({})); }, QStringLiteral("noContent")},
        {"confirmation 200", "POST", "/api/me/confirmation-email", Answer::json(200, "{}"),
         [&] { return describe(client.sendConfirmationEmail({})); }, QStringLiteral("undocumented(statusCode: 200)")},
        {"confirmation 503", "POST", "/api/me/confirmation-email", Answer::problem(503, plainProblem),
         [&] { return describe(client.sendConfirmationEmail({})); },
         QStringLiteral("serviceUnavailable(applicationProblemJson)")},
        {"create workspace 201", "POST", "/api/workspaces", Answer::json(201, recordFixture("WorkspaceSummary")),
         [&] { return describe(client.createWorkspace({})); }, QStringLiteral("created(json)")},
        {"create workspace 200", "POST", "/api/workspaces", Answer::json(200, recordFixture("WorkspaceSummary")),
         [&] { return describe(client.createWorkspace({})); }, QStringLiteral("undocumented(statusCode: 200)")},
        {"create workspace 400", "POST", "/api/workspaces", Answer::problem(400, validation),
         [&] { return describe(client.createWorkspace({})); }, QStringLiteral("undocumented(statusCode: 400)")},
        {"default workspace 204 with a body", "PUT", "/api/me/default-workspace", Answer::json(204, "{}"),
         [&] { return describe(client.setDefaultWorkspace({})); }, QStringLiteral("noContent")},
        {"default workspace 200", "PUT", "/api/me/default-workspace", Answer::empty(200),
         [&] { return describe(client.setDefaultWorkspace({})); }, QStringLiteral("undocumented(statusCode: 200)")},
        {"delete account 204", "POST", "/api/me/delete", Answer::empty(204),
         [&] { return describe(client.deleteAccount({})); }, QStringLiteral("noContent")},
        {"delete account 200", "POST", "/api/me/delete", Answer::empty(200),
         [&] { return describe(client.deleteAccount({})); }, QStringLiteral("undocumented(statusCode: 200)")},
        {"save passkey 200", "POST", "/api/me/passkeys", Answer::json(200, recordFixture("PasskeyResponse")),
         [&] { return describe(client.savePasskey({})); }, QStringLiteral("ok(json)")},
        {"save passkey 201", "POST", "/api/me/passkeys", Answer::json(201, recordFixture("PasskeyResponse")),
         [&] { return describe(client.savePasskey({})); }, QStringLiteral("undocumented(statusCode: 201)")},
        {"remove passkey 200", "DELETE", "/api/me/passkeys/c", Answer::empty(200),
         [&] { return describe(client.removePasskey({.path = {QStringLiteral("c")}})); },
         QStringLiteral("undocumented(statusCode: 200)")},
        {"ignore 204 with a body", "PUT", "/api/me/agent-activity/ignored/ab", Answer::json(204, "[1]"),
         [&] { return describe(client.ignoreRepository({.path = {QStringLiteral("ab")}})); }, QStringLiteral("noContent")},
        {"unignore 200", "DELETE", "/api/me/agent-activity/ignored/ab", Answer::json(200, "[1]"),
         [&] { return describe(client.unignoreRepository({.path = {QStringLiteral("ab")}})); },
         QStringLiteral("undocumented(statusCode: 200)")},
        {"web logout 200", "POST", "/api/auth/web/logout", Answer::empty(200),
         [&] { return describe(client.webLogout({})); }, QStringLiteral("undocumented(statusCode: 200)")},
        {"server 200", "GET", "/api/server", Answer::json(200, recordFixture("ServerResponse")),
         [&] { return describe(client.getServer({})); }, QStringLiteral("ok(json)")},
        {"server 401", "GET", "/api/server", Answer::problem(401, plainProblem),
         [&] { return describe(client.getServer({})); }, QStringLiteral("undocumented(statusCode: 401)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Several rows share a method and path, so the answer is scripted again right before each
        // call and takes the place of the previous row's.
        server.script(c.method, c.path, c.answer);
        EXPECT_EQ(c.call(), c.expected);
    }
}

// The same status can mean different things per operation: a decoded problem, a case whose body is
// ignored, or an undocumented status. The calls are paired to show these differences.
TEST_F(AccountOperations, ErrorStatusesReadTheirOwnRecords)
{
    Client client = makeClient();

    server.script("POST", "/api/auth/web/register", Answer::problem(400, validation));
    // The validation record keeps its fields in a map from field name to messages, so "name" leads
    // to a list holding "Required." Reading it as a plain problem would lose that map.
    EXPECT_EQ(QuorvelTest::waitFor(client.webRegister({})).badRequest().body.applicationProblemJson().errors->additionalProperties.at(
                  QStringLiteral("name")),
              std::vector<QString>{QStringLiteral("Required.")});
    // The exchanges' 400 is the plain problem.
    server.script("POST", "/api/auth/web/external/exchange", Answer::problem(400, plainProblem));
    EXPECT_EQ(QuorvelTest::waitFor(client.webExchangeExternalSignIn({})).badRequest().body.applicationProblemJson().detail,
              QStringLiteral("Plain problem."));
    // The exchange without the web prefix is a separate operation with its own output type, so it
    // is checked on its own.
    server.script("POST", "/api/auth/external/exchange", Answer::problem(400, plainProblem));
    EXPECT_EQ(QuorvelTest::waitFor(client.exchangeExternalSignIn({})).badRequest().body.applicationProblemJson().detail,
              QStringLiteral("Plain problem."));
    // The push device's 400 is not read at all.
    server.script("PUT", "/api/me/push-device", Answer::problem(400, "not json"));
    // The body "not json" is labelled as a problem and could not be decoded, so getting badRequest
    // without an exception proves that nothing tried to.
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.registerPushDevice({})).badRequest());
    server.script("PUT", "/api/me/agent-activity/sessions", Answer::problem(409, plainProblem));
    // For uploading sessions a 409 is documented and its problem is decoded.
    EXPECT_EQ(QuorvelTest::waitFor(client.uploadAgentSessions({})).conflict().body.applicationProblemJson().title,
              QStringLiteral("No."));
    server.script("PUT", "/api/me/agent-activity/settings", Answer::problem(409, plainProblem));
    // The same 409 with the same body is undocumented for the settings, so no conflict case may
    // come out of it.
    EXPECT_TRUE(QuorvelTest::waitFor(client.updateAgentActivitySettings({})).undocumented());
    server.script("POST", "/api/invitations/t/accept", Answer::problem(403, plainProblem));
    // Accepting an invitation documents the 403 with a problem, while the preview of the same
    // invitation below leaves it undocumented.
    EXPECT_EQ(QuorvelTest::waitFor(client.acceptInvitation({.path = {QStringLiteral("t")}})).forbidden().body.applicationProblemJson().title,
              QStringLiteral("No."));
    server.script("GET", "/api/invitations/t", Answer::problem(403, plainProblem));
    EXPECT_EQ(QuorvelTest::waitFor(client.previewInvitation({.path = {QStringLiteral("t")}})).statusCode(), 403);
    // Calls again without scripting, so the answer set above must still be in place for a second
    // request.
    EXPECT_TRUE(QuorvelTest::waitFor(client.previewInvitation({.path = {QStringLiteral("t")}})).undocumented());

    // The consent's address comes only in a 200: a redirect is undocumented
    // and never followed.
    server.script("POST", "/api/oauth/authorizations",
                  Answer::empty(302).header("Location", server.url(QStringLiteral("/elsewhere")).toEncoded()));
    // Cleared so that the count after the call holds only the authorization request and whatever a
    // followed redirect would add. The Location points back at this same server, where such a
    // request would be recorded.
    server.clearRequests();
    const auto redirected = QuorvelTest::waitFor(client.answerAgentAuthorization({}));
    // Fatal, because the next line dereferences the result.
    ASSERT_TRUE(redirected.undocumented());
    EXPECT_EQ(redirected.undocumented()->statusCode, 302);
    // The count is taken only after settling, so that a second request sent by a followed redirect
    // would not be missed.
    server.settle();
    EXPECT_EQ(server.requestCount(), 1);
    server.script("POST", "/api/oauth/authorizations/preview", Answer::problem(400, validation));
    EXPECT_TRUE(QuorvelTest::waitFor(client.previewAgentAuthorization({})).undocumented());
    server.script("POST", "/api/oauth/authorizations", Answer::problem(400, validation));
    // Answering an authorization documents the 400 with field errors, unlike the preview just
    // above, which gets the same body and stays undocumented.
    EXPECT_TRUE(QuorvelTest::waitFor(client.answerAgentAuthorization({})).badRequest().body.applicationProblemJson().errors);
}

// For most operations here a 404 is a bare case, and what the server sends with it must not
// matter. Two others document a problem body, which then becomes required.
TEST_F(AccountOperations, NotFoundCarriesNothingUnlessAProblemIsDocumented)
{
    Client client = makeClient();
    const QString id = QStringLiteral("x");
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path;
        std::function<QString()> call;
    };
    const auto describe = [](auto task) { return QuorvelTest::waitFor(std::move(task)).description(); };
    // None of these operations documents a body for its 404. They cover DELETE, GET and POST, and
    // include the file export, whose success body is not JSON.
    const std::vector<Case> empties{
        {"removePasskey", "DELETE", "/api/me/passkeys/x", [&] { return describe(client.removePasskey({.path = {id}})); }},
        {"revokeSession", "DELETE", "/api/me/sessions/x", [&] { return describe(client.revokeSession({.path = {id}})); }},
        {"removeExternalLogin", "DELETE", "/api/me/logins/x",
         [&] { return describe(client.removeExternalLogin({.path = {id}})); }},
        {"readSharedReport", "GET", "/api/shared/x", [&] { return describe(client.readSharedReport({.path = {id}})); }},
        {"exportSharedReport", "GET", "/api/shared/x/export",
         [&] { return describe(client.exportSharedReport({.path = {id}})); }},
        {"previewInvitation", "GET", "/api/invitations/x", [&] { return describe(client.previewInvitation({.path = {id}})); }},
        {"acceptInvitation", "POST", "/api/invitations/x/accept",
         [&] { return describe(client.acceptInvitation({.path = {id}})); }},
    };
    for (const auto& c : empties) {
        // Each operation meets a valid problem, an HTML page such as a proxy might send, and no
        // body at all. Seven operations with three answers make 21 calls, and none may fail on
        // decoding or on a content type.
        for (const Answer& answer : {Answer::problem(404, plainProblem), Answer::text(404, html, "text/html"), Answer::empty(404)}) {
            SCOPED_TRACE(c.name);
            server.script(c.method, c.path, answer);
            EXPECT_EQ(c.call(), QStringLiteral("notFound"));
        }
    }

    // Where the 404 documents a problem, it is decoded, and a missing one fails.
    server.script("PUT", "/api/organizations/x", Answer::problem(404, plainProblem));
    // notFound() has a body here, so its title can be read, unlike the bare cases above.
    EXPECT_EQ(QuorvelTest::waitFor(client.renameOrganization({.path = {id}})).notFound().body.applicationProblemJson().title,
              QStringLiteral("No."));
    server.script("PUT", "/api/organizations/x", Answer::empty(404));
    // With a documented body an empty 404 is an error of the call and not a notFound case. The
    // cause is found inside the call's error through underlying.
    EXPECT_TRUE(callErrorOf(client.renameOrganization({.path = {id}})).underlying<MissingRequiredBodyError>());
    server.script("GET", "/api/auth/external/x/start", Answer::problem(404, plainProblem));
    EXPECT_EQ(QuorvelTest::waitFor(client.startExternalSignIn({.path = {id}})).notFound().body.applicationProblemJson().title,
              QStringLiteral("No."));
}

// A body may be a single JSON string or boolean with no object around it. The decoder must take
// exactly one value of the expected kind, without converting and without ignoring what follows.
TEST_F(AccountOperations, ScalarBodiesAreOneValueOfTheirKind)
{
    Client client = makeClient();

    server.script("GET", "/api/me/export", Answer::json(200, "\"abc\""));
    EXPECT_EQ(QuorvelTest::waitFor(client.exportMyData({})).ok().body.json(), QStringLiteral("abc"));
    server.script("GET", "/api/me/export", Answer::json(200, " \"a\\/b\\u00e9\" "));
    EXPECT_EQ(QuorvelTest::waitFor(client.exportMyData({})).ok().body.json(), QStringLiteral("a/b\u00e9"));
    // Four bodies are valid JSON of the wrong kind, among them the right string wrapped in a list.
    // The last has two strings with a comma, so reading must not stop contentedly after the first
    // value.
    for (const QByteArray& body : {QByteArray("{}"), QByteArray("[]"), QByteArray("[\"abc\"]"), QByteArray("1"),
                                   QByteArray("\"a\",\"b\"")}) {
        SCOPED_TRACE(body.constData());
        server.script("GET", "/api/me/export", Answer::json(200, body));
        EXPECT_TRUE(callErrorOf(client.exportMyData({})).underlying<DecodingError>());
    }

    for (const auto& [body, value] : {std::pair{QByteArray("true"), true}, std::pair{QByteArray("false"), false}}) {
        server.script("PUT", "/api/me/push-device", Answer::json(200, body));
        EXPECT_EQ(QuorvelTest::waitFor(client.registerPushDevice({})).ok().body.json(), value);
    }
    // The number 1 and the string "true" must not be converted to a boolean, null must not become
    // false, and true,true must fail for its second value.
    for (const QByteArray& body : {QByteArray("1"), QByteArray("\"true\""), QByteArray("[true]"), QByteArray("null"),
                                   QByteArray("true,true")}) {
        SCOPED_TRACE(body.constData());
        server.script("PUT", "/api/me/push-device", Answer::json(200, body));
        EXPECT_TRUE(callErrorOf(client.registerPushDevice({})).underlying<DecodingError>());
    }

    // Empty lists, and lists of strings.
    const QByteArray empty = "[]";
    // An empty list is a valid success and gives an empty result, not a missing body: the two
    // bytes [] are a body.
    server.script("GET", "/api/me/sessions", Answer::json(200, empty));
    EXPECT_TRUE(QuorvelTest::waitFor(client.listSessions({})).ok().body.json().empty());
    server.script("GET", "/api/me/passkeys", Answer::json(200, empty));
    EXPECT_TRUE(QuorvelTest::waitFor(client.listPasskeys({})).ok().body.json().empty());
    server.script("GET", "/api/me/logins", Answer::json(200, empty));
    EXPECT_TRUE(QuorvelTest::waitFor(client.listExternalLogins({})).ok().body.json().empty());
    server.script("GET", "/api/me/agent-activity/links", Answer::json(200, empty));
    EXPECT_TRUE(QuorvelTest::waitFor(client.listRepositoryLinks({})).ok().body.json().empty());
    server.script("GET", "/api/me/agent-activity/dismissals", Answer::json(200, empty));
    EXPECT_TRUE(QuorvelTest::waitFor(client.listSplitSuggestionDismissals({})).ok().body.json().empty());
    server.script("GET", "/api/me/agent-activity/ignored", Answer::json(200, R"(["0a1b","ff"])"));
    // The order of the list is kept, and both entries stay text even though they look like
    // hexadecimal numbers.
    EXPECT_EQ(QuorvelTest::waitFor(client.listIgnoredRepositories({})).ok().body.json(),
              (std::vector<QString>{QStringLiteral("0a1b"), QStringLiteral("ff")}));
    server.script("GET", "/api/me/agent-activity/ignored", Answer::json(200, "[1]"));
    // A single element of the wrong kind makes the whole list fail; it is not skipped.
    EXPECT_TRUE(callErrorOf(client.listIgnoredRepositories({})).underlying<DecodingError>());
    server.script("GET", "/api/me/sessions", Answer::json(200, "[" + recordFixture("SessionResponse") + "]"));
    // The list is built around one record fixture, so this also decodes an element, which the
    // empty list above cannot show.
    EXPECT_EQ(QuorvelTest::waitFor(client.listSessions({})).ok().body.json().size(), 1u);
}

// For this operation the redirect itself is the documented answer. The client must report it as
// found and leave the target to the caller, without fetching it and without reading the body.
TEST_F(AccountOperations, StartExternalSignInReadsTheRedirectAndNothingOfIt)
{
    Client client = makeClient();
    // The redirect carries an HTML body and a Location on this same server, so both reading the
    // body and following the target would show.
    Answer redirect = Answer::text(302, "moved", "text/html");
    redirect.header("Location", server.url(QStringLiteral("/target")).toEncoded());
    server.script("GET", "/api/auth/external/github/start", redirect);
    const auto found = QuorvelTest::waitFor(client.startExternalSignIn({.path = {QStringLiteral("github")}}));
    EXPECT_EQ(found.description(), QStringLiteral("found"));
    server.settle();
    // Fatal, because front() on an empty list is undefined. The single recorded target must be the
    // start address and not /target.
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().front().target, "/api/auth/external/github/start");

    server.script("GET", "/api/auth/external/github/start", Answer::text(200, "<html/>", "text/html"));
    // Only the redirect counts as success: a 200 with a page gives its status and no decoding
    // error.
    EXPECT_EQ(QuorvelTest::waitFor(client.startExternalSignIn({.path = {QStringLiteral("github")}})).statusCode(), 200);
    server.script("GET", "/api/auth/external/github/start", Answer::problem(400, validation));
    EXPECT_TRUE(QuorvelTest::waitFor(client.startExternalSignIn({.path = {QStringLiteral("github")}}))
                    .badRequest().body.applicationProblemJson().errors);
}

// The export's case is chosen by the response's content type, and its bytes are passed on as a
// stream without looking inside.
TEST_F(AccountOperations, SharedReportExportHandsTheFileOverUnread)
{
    Client client = makeClient();
    const QByteArray path = "/api/shared/tok/export";
    // The same input serves the whole test: it asks for csv even where the server answers with
    // another type. Its step of 0 must still be sent, as step=0, and not dropped as if it were
    // unset.
    const Operations::ExportSharedReport::Input input{.path = {QStringLiteral("tok")}, .query = {QStringLiteral("csv"), 0}};
    const QByteArray xlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

    struct Case {
        const char* name;
        std::optional<QByteArray> contentType;
        ContentType chosen;
    };
    // The requested format plays no part in the choice. A response without a type falls back to
    // csv, and the type is matched without regard to case or parameters, so TEXT/CSV with a
    // charset is still csv.
    const Case cases[] = {
        {"no content type", std::nullopt, ContentType::csv},
        {"upper-case csv with a charset", "TEXT/CSV; charset=utf-8", ContentType::csv},
        {"pdf", "application/pdf", ContentType::pdf},
        {"spreadsheet", xlsx, ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand instead of through Answer::text, because one row needs a response with no
        // Content-Type header at all.
        Answer answer;
        answer.body = "a,b\n1,2\n";
        if (c.contentType) answer.header("Content-Type", *c.contentType);
        server.clearRequests();
        server.script("GET", path, answer);
        const auto output = QuorvelTest::waitFor(client.exportSharedReport(input));
        EXPECT_EQ(server.requests().value(0).target, path + "?format=csv&step=0");
        const auto& body = output.ok().body;
        EXPECT_EQ(body.contentType, c.chosen);
        // The bytes are the same csv text in each row, even under the pdf and spreadsheet types,
        // which shows that the content is not checked against its type.
        EXPECT_EQ(QuorvelTest::bodyText(body.stream), "a,b\n1,2\n");
    }
    server.script("GET", path, Answer::text(200, "%PDF", "application/pdf"));
    const auto pdf = QuorvelTest::waitFor(client.exportSharedReport(input));
    EXPECT_EQ(QuorvelTest::bodyText(pdf.ok().body.pdf()), "%PDF");
    // Each accessor gives only its own case: asking a pdf body for csv throws and does not hand
    // over the wrong bytes.
    EXPECT_THROW(pdf.ok().body.csv(), UnexpectedResponseBodyError);

    server.script("GET", path, Answer::text(200, "bytes", "application/octet-stream"));
    const auto unexpected = callErrorOf(client.exportSharedReport(input));
    ASSERT_TRUE(unexpected.underlying<UnexpectedContentTypeError>());
    // The message names text/csv as the expected type, although pdf and spreadsheet are accepted
    // too; the exact wording is part of what is checked.
    EXPECT_EQ(unexpected.causeDescription,
              QStringLiteral("Unexpected content type, expected: text/csv, received: application/octet-stream"));
    // An empty 200 with an accepted type is an error of the call, so a caller does not get an
    // empty file as if it were a report.
    server.script("GET", path, Answer::text(200, "", "text/csv"));
    const auto missing = callErrorOf(client.exportSharedReport(input));
    EXPECT_TRUE(missing.underlying<MissingRequiredBodyError>());
    EXPECT_EQ(missing.causeDescription, QStringLiteral("Missing required response body"));

    server.script("GET", path, Answer::problem(401, plainProblem));
    // An undocumented status is told by its number, and its problem body is not mistaken for a
    // file.
    EXPECT_EQ(QuorvelTest::waitFor(client.exportSharedReport(input)).statusCode(), 401);
    server.script("GET", "/api/shared/tok", Answer::json(200, recordFixture("SharedTimesheet")));
    EXPECT_EQ(QuorvelTest::waitFor(client.readSharedReport({.path = {QStringLiteral("tok")}})).ok().body.json(),
              json::decodeBody<SharedTimesheet>(recordFixture("SharedTimesheet")));
}

// On the app's clients every status of 400 or more is an APIError first;
// a success status that is not documented stays a status.
TEST_F(AccountOperations, ThroughProblemMiddlewareRefusalsAreAPIErrors)
{
    // The middleware runs inside the client, so it sees a response before the operation turns it
    // into a case. The tests above use a client without it.
    Client client = makeClient({std::make_shared<ProblemMiddleware>()});

    server.script("DELETE", "/api/me/passkeys/x", Answer::problem(404, plainProblem));
    // Without the middleware this 404 reads as the notFound case; here the call fails with an
    // APIError that carries the status.
    const auto notFound = callErrorOf(client.removePasskey({.path = {QStringLiteral("x")}}));
    ASSERT_TRUE(notFound.underlying<APIError>());
    EXPECT_EQ(notFound.underlying<APIError>()->status, 404);

    server.script("PUT", "/api/me/push-device", Answer::problem(400, validation));
    const auto badRequest = callErrorOf(client.registerPushDevice({}));
    ASSERT_TRUE(badRequest.underlying<APIError>());
    // The push device operation itself does not read the body of its 400, so the field message can
    // only come from the middleware, which takes it from the errors of the problem.
    EXPECT_EQ(badRequest.underlying<APIError>()->fieldError(QStringLiteral("name")), QStringLiteral("Required."));

    server.script("GET", "/api/me/time-entries/current", Answer::problem(401, plainProblem));
    EXPECT_EQ(callErrorOf(client.getCurrentTimeEntry({})).underlying<APIError>()->status, 401);

    // A status below 400 passes the middleware, so the undocumented 200 reaches the operation and
    // keeps the same meaning as in the plain client.
    server.script("POST", "/api/workspaces", Answer::json(200, recordFixture("WorkspaceSummary")));
    const auto created200 = QuorvelTest::waitFor(client.createWorkspace({}));
    ASSERT_TRUE(created200.undocumented());
    EXPECT_EQ(created200.undocumented()->statusCode, 200);
    // Asking for the documented case of an undocumented status throws, so a caller cannot take the
    // 200 for a created workspace.
    EXPECT_THROW(created200.created(), UnexpectedResponseError);

    server.script("GET", "/api/auth/external/github/start", Answer::empty(302));
    // A 302 is also below 400 and still reads as found, here even without a Location header.
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.startExternalSignIn({.path = {QStringLiteral("github")}})).found());
}

} // namespace
