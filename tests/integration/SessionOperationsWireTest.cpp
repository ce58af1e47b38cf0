// The passkey sign-in, code exchange and server-description operations on
// the wire and back, through the Qt transport and the stand-in server.
#include "Client/ClientErrors.h"
#include "ClientHarness.h"
#include "Operations/ExternalSignInOperations.h"
#include "Operations/PasskeyOperations.h"
#include "Operations/WorkspaceOperations.h"
#include "Records/NativePasskeyLoginRequest.h"
#include "support/QtPrinters.h"

using namespace QuorvelAPI;
using QuorvelStandin::Answer;
using QuorvelTest::ClientHarness;

namespace {

// The answer to both the passkey login and the code exchange. It must end in the closing brace:
// the exchange case chops off that last character and appends `newAccount` and a new brace.
const QByteArray exchangeTokensBody = R"({"accessToken":"a1","accessTokenExpiresAt":"2024-05-06T22:00:00Z",
"refreshToken":"r1","refreshTokenExpiresAt":"2024-06-05T22:00:00Z"})";
const QByteArray bareProblem = R"({"title":"No.","status":400})";

// Adds nothing to the harness; it only gives these tests their own suite name.
class SessionOperations : public ClientHarness {};

// Runs each operation once against a scripted answer and checks the request as the server recorded
// it. A new operation needs only another row in the table.
TEST_F(SessionOperations, SendTheirMethodsPathsAcceptListsAndBodies)
{
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path;
        std::function<void(Client&)> call;
        QByteArray accept;
        // A POST need not have a body: nativePasskeyOptions sends none, and then neither
        // Content-Type nor Content-Length may appear.
        bool hasBody;
        Answer answer;
    };
    const std::vector<Case> cases{
        {"nativePasskeyOptions", "POST", "/api/auth/passkeys/options",
         [](Client& c) { QuorvelTest::waitFor(c.nativePasskeyOptions({})); },
         "application/problem+json, application/json", false,
         Answer::json(200, R"({"optionsJson":"{}","challengeToken":"ct"})")},
        {"nativePasskeyLogin", "POST", "/api/auth/passkeys/login",
         [](Client& c) {
             QuorvelTest::waitFor(c.nativePasskeyLogin(
                 {.body = {NativePasskeyLoginRequest{QStringLiteral("ct"), QStringLiteral("{}"), std::nullopt}}}));
         },
         "application/problem+json, application/json", true, Answer::json(200, exchangeTokensBody)},
        {"exchangeExternalSignIn", "POST", "/api/auth/external/exchange",
         [](Client& c) {
             QuorvelTest::waitFor(c.exchangeExternalSignIn(
                 {.body = {ExternalExchangeRequest{QStringLiteral("c"), QStringLiteral("v"), std::nullopt}}}));
         },
         "application/problem+json, application/json", true,
         Answer::json(200, exchangeTokensBody.chopped(1) + R"(,"newAccount":true})")},
        {"getServer", "GET", "/api/server", [](Client& c) { QuorvelTest::waitFor(c.getServer({})); },
         "application/json", false, Answer::json(200, R"({"hosted":true,"registrationOpen":false})")},
    };
    Client client = makeClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One server and one client serve all the cases, so the record is emptied for the count of
        // 1 below to mean this call alone.
        server.clearRequests();
        server.script(c.method, c.path, c.answer);
        c.call(client);
        // Fatal, because front() on an empty list would be undefined.
        ASSERT_EQ(server.requestCount(), 1);
        const auto request = server.requests().front();
        EXPECT_EQ(request.requestLine, c.method + ' ' + c.path + " HTTP/1.1");
        EXPECT_EQ(request.header("Accept"), c.accept);
        // Counting the headers, instead of asking whether they exist, also catches one that is
        // sent twice.
        EXPECT_EQ(request.headerCount("Content-Type"), c.hasBody ? 1 : 0);
        EXPECT_EQ(request.headerCount("Content-Length"), c.hasBody ? 1 : 0);
        EXPECT_EQ(request.body.isEmpty(), !c.hasBody);
    }
}

// A documented status is read through its own accessor, any other through undocumented(). Which is
// which depends on the operation: 401 is undocumented for the passkey options but documented for
// the login.
TEST_F(SessionOperations, ReadTheirDocumentedCasesAndKeepOthersUndocumented)
{
    Client client = makeClient();

    server.script("POST", "/api/auth/passkeys/options", Answer::problem(429, bareProblem));
    // The accessor throws when the answer was a different case, so not throwing is the proof that
    // 429 was recognised.
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.nativePasskeyOptions({})).tooManyRequests());
    server.script("POST", "/api/auth/passkeys/options", Answer::problem(401, bareProblem));
    EXPECT_TRUE(QuorvelTest::waitFor(client.nativePasskeyOptions({})).undocumented());

    server.script("POST", "/api/auth/passkeys/login", Answer::problem(401, bareProblem));
    EXPECT_EQ(QuorvelTest::waitFor(client.nativePasskeyLogin({.body = {}})).unauthorized().body.applicationProblemJson().title,
              QStringLiteral("No."));

    // The exchange's 400 is the plain problem record.
    server.script("POST", "/api/auth/external/exchange", Answer::problem(400, bareProblem));
    EXPECT_EQ(QuorvelTest::waitFor(client.exchangeExternalSignIn({.body = {}})).badRequest().body.applicationProblemJson().title,
              QStringLiteral("No."));
    server.script("POST", "/api/auth/external/exchange", Answer::problem(403, bareProblem));
    EXPECT_TRUE(QuorvelTest::waitFor(client.exchangeExternalSignIn({.body = {}})).undocumented());

    // getServer documents 200 alone.
    for (int status : {201, 404, 500}) {
        SCOPED_TRACE(status);
        server.script("GET", "/api/server", Answer::json(status, "{}"));
        const auto output = QuorvelTest::waitFor(client.getServer({}));
        ASSERT_TRUE(output.undocumented());
        EXPECT_EQ(output.undocumented()->statusCode, status);
        // Asking for the 200 case after another status throws instead of handing out an empty
        // record.
        EXPECT_THROW(output.ok(), UnexpectedResponseError);
    }
}

} // namespace
