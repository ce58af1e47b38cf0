// The sign-in, token and password operations on the wire and back, through
// the Qt transport and the stand-in server.
#include "ClientHarness.h"
#include "Operations/PasswordOperations.h"
#include "Operations/SignInOperations.h"
#include "Records/LoginRequest.h"
#include "Records/RegisterRequest.h"

using namespace QuorvelAPI;
using QuorvelStandin::Answer;
using QuorvelTest::ClientHarness;
using QuorvelTest::callErrorOf;

namespace {

const QByteArray signInTokensBody = R"({"accessToken":"a1","accessTokenExpiresAt":"2024-05-06T22:00:00.000Z",
"refreshToken":"r1","refreshTokenExpiresAt":"2024-06-05T22:00:00Z"})";

// The slash in the password is there for the escaping check, and the fields are filled in an order
// that differs from the sorted one expected on the wire.
LoginRequest loginRequest()
{
    return LoginRequest{QStringLiteral("ann@example.com"), QStringLiteral("pa/ss"), QStringLiteral("Linux app on box")};
}

class SignInOperations : public ClientHarness {};

TEST_F(SignInOperations, SendTheirAcceptListsAndJsonBodies)
{
    struct Case {
        const char* name;
        QByteArray path;
        std::function<void(Client&)> call;
        std::optional<QByteArray> accept;  // none: no Accept header at all
        Answer answer;
    };
    // The Accept list follows what an operation can read: the token operations list JSON and
    // problem JSON, those with an empty success list problem JSON alone, and logout sends no such
    // header.
    const std::vector<Case> cases{
        {"register", "/api/auth/register",
         [](Client& c) {
             QuorvelTest::waitFor(c.register_({.body = {RegisterRequest{QStringLiteral("a@b.c"), QStringLiteral("pw"),
                                                           QStringLiteral("Ann"), QStringLiteral("Europe/Berlin"), {}, {}, {}}}}));
         },
         "application/json, application/problem+json", Answer::json(200, signInTokensBody)},
        {"login", "/api/auth/login", [](Client& c) { QuorvelTest::waitFor(c.login({.body = {loginRequest()}})); },
         "application/json, application/problem+json", Answer::json(200, signInTokensBody)},
        {"refreshTokens", "/api/auth/refresh",
         [](Client& c) { QuorvelTest::waitFor(c.refreshTokens({.body = {RefreshRequest{QStringLiteral("r1")}}})); },
         "application/json, application/problem+json", Answer::json(200, signInTokensBody)},
        {"logout", "/api/auth/logout",
         [](Client& c) { QuorvelTest::waitFor(c.logout({.body = {LogoutRequest{QStringLiteral("r1")}}})); }, std::nullopt,
         Answer::empty(204)},
        {"forgotPassword", "/api/auth/forgot-password",
         [](Client& c) { QuorvelTest::waitFor(c.forgotPassword({.body = {ForgotPasswordRequest{QStringLiteral("a@b.c")}}})); },
         "application/problem+json", Answer::empty(202)},
        {"resetPassword", "/api/auth/reset-password",
         [](Client& c) {
             QuorvelTest::waitFor(c.resetPassword({.body = {ResetPasswordRequest{QStringLiteral("a@b.c"), QStringLiteral("t"),
                                                                    QStringLiteral("n")}}}));
         },
         "application/problem+json", Answer::empty(204)},
        {"confirmEmail", "/api/auth/confirm-email",
         [](Client& c) { QuorvelTest::waitFor(c.confirmEmail({.body = {ConfirmEmailRequest{std::nullopt, QStringLiteral("t")}}})); },
         "application/problem+json", Answer::empty(204)},
    };

    Client client = makeClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Server and client are shared by all rows, so the record is emptied first; otherwise the
        // count of 1 and front() would pick up an earlier row's request.
        server.clearRequests();
        server.script("POST", c.path, c.answer);
        c.call(client);
        // A fatal check, because front() on an empty list is undefined.
        ASSERT_EQ(server.requestCount(), 1);
        const auto request = server.requests().front();
        EXPECT_EQ(request.requestLine, "POST " + c.path + " HTTP/1.1");
        EXPECT_EQ(request.header("Accept"), c.accept);
        // The count adds what the value alone cannot show: the header is sent once, not repeated,
        // and for logout not even as an empty line.
        EXPECT_EQ(request.headerCount("Accept"), c.accept ? 1 : 0);
        EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        // The length is compared with the bytes that arrived, so a body cut short or re-encoded
        // after the length was set would fail here.
        EXPECT_EQ(request.header("Content-Length"), QByteArray::number(request.body.size()));
        EXPECT_EQ(request.headerCount("Content-Length"), 1);
        // A brace followed by a line break means the JSON is written indented over several lines,
        // not compact.
        EXPECT_TRUE(request.body.startsWith("{\n")) << request.body.constData();
    }
}

TEST_F(SignInOperations, WriteSortedKeysAndEscapedSlashesInOrderOnTheWire)
{
    server.script("POST", "/api/auth/login", Answer::json(200, signInTokensBody));
    Client client = makeClient();
    const auto output = QuorvelTest::waitFor(client.login({.body = {loginRequest()}}));
    EXPECT_EQ(output.ok().body.json().accessToken, QStringLiteral("a1"));

    const auto request = server.requests().front();
    const QByteArray& body = request.body;
    // The request was filled as e-mail, password, device name, so finding deviceName, email,
    // password in the body shows that keys are sorted and do not follow the fields' order.
    EXPECT_LT(body.indexOf("\"deviceName\""), body.indexOf("\"email\""));
    EXPECT_LT(body.indexOf("\"email\""), body.indexOf("\"password\""));
    // The password pa/ss travels with a backslash before its slash. Both spellings decode to the
    // same string in JSON, so only the raw bytes can tell them apart.
    EXPECT_TRUE(body.contains(R"("pa\/ss")")) << body.constData();
    // Accept, then the body's fields, in that order, before Qt's own.
    const auto names = request.headerNames();
    const qsizetype accept = names.indexOf("Accept");
    // value() gives an empty name past the end of the list, so a missing header fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(names.value(accept + 1), "Content-Type");
    EXPECT_EQ(names.value(accept + 2), "Content-Length");
}

TEST_F(SignInOperations, ReadTheirDocumentedCasesAndKeepOthersUndocumented)
{
    Client client = makeClient();
    // This body has no "errors" member and the next one does, which is how the checks below tell a
    // plain problem from a validation problem.
    const QByteArray problem = R"({"title":"Wrong password.","status":401})";
    const QByteArray validation = R"({"title":"Invalid.","errors":{"email":["Taken."]}})";

    server.script("POST", "/api/auth/login", Answer::problem(401, problem));
    const auto unauthorized = QuorvelTest::waitFor(client.login({.body = {loginRequest()}}));
    EXPECT_EQ(unauthorized.unauthorized().body.applicationProblemJson().title, QStringLiteral("Wrong password."));

    // The same 401 body that login reads as its own case has none in register, so it must come
    // back undocumented with its status and its bytes unchanged.
    server.script("POST", "/api/auth/register", Answer::problem(401, problem));
    const auto registerUnauthorized = QuorvelTest::waitFor(client.register_({.body = {}}));
    ASSERT_TRUE(registerUnauthorized.undocumented());
    EXPECT_EQ(registerUnauthorized.undocumented()->statusCode, 401);
    EXPECT_EQ(QuorvelTest::bodyText(registerUnauthorized.undocumented()->body), problem);

    server.script("POST", "/api/auth/register", Answer::problem(400, validation));
    const auto badRequest = QuorvelTest::waitFor(client.register_({.body = {}}));
    // Field names are not fixed in advance, so they end up as keys of a map: the "email" member
    // with its one message becomes the entry "email" with a list of one string.
    EXPECT_EQ(badRequest.badRequest().body.applicationProblemJson().errors->additionalProperties.at(QStringLiteral("email")),
              std::vector<QString>{QStringLiteral("Taken.")});

    // Cases belong to an operation, not to a status: 429 is documented for login but not for
    // refreshTokens, and 400 for register but not for login.
    server.script("POST", "/api/auth/refresh", Answer::problem(429, problem));
    EXPECT_TRUE(QuorvelTest::waitFor(client.refreshTokens({.body = {}})).undocumented());
    server.script("POST", "/api/auth/login", Answer::problem(429, problem));
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.login({.body = {loginRequest()}})).tooManyRequests());
    server.script("POST", "/api/auth/login", Answer::problem(400, problem));
    EXPECT_TRUE(QuorvelTest::waitFor(client.login({.body = {loginRequest()}})).undocumented());

    // A 204 to logout is noContent whatever it carries; a 200 is kept whole.
    server.script("POST", "/api/auth/logout", Answer::json(204, "{}"));
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.logout({.body = {}})).noContent());
    server.script("POST", "/api/auth/logout", Answer::json(200, R"({"ok":true})").header("X-Trace", "7"));
    const auto logout200 = QuorvelTest::waitFor(client.logout({.body = {}}));
    ASSERT_TRUE(logout200.undocumented());
    EXPECT_EQ(logout200.undocumented()->statusCode, 200);
    // The header was sent as X-Trace and is asked for in lower case, so the lookup must not depend
    // on case.
    EXPECT_EQ(logout200.undocumented()->headerFields.value("x-trace"), QByteArray("7"));
    EXPECT_EQ(QuorvelTest::bodyText(logout200.undocumented()->body), R"({"ok":true})");

    // forgotPassword: only 202 is accepted, with or without a body.
    server.script("POST", "/api/auth/forgot-password", Answer::json(202, "not read"));
    // The text is not valid JSON although it is labelled as such; the call succeeds because the
    // body of a 202 is not decoded.
    EXPECT_NO_THROW(QuorvelTest::waitFor(client.forgotPassword({.body = {}})).accepted());
    // Being a success status is not enough: 200 and 204 are also in the 2xx range and still count
    // as undocumented here.
    for (int status : {200, 204}) {
        SCOPED_TRACE(status);
        server.script("POST", "/api/auth/forgot-password", Answer::json(status, "{}"));
        const auto output = QuorvelTest::waitFor(client.forgotPassword({.body = {}}));
        ASSERT_TRUE(output.undocumented());
        EXPECT_EQ(output.undocumented()->statusCode, status);
        try {
            // Called only for its exception; reaching the next line means the wrong case was
            // handed out.
            output.accepted();
            ADD_FAILURE() << "accepted() did not throw";
        } catch (const UnexpectedResponseError& e) {
            // The message names the case asked for and the one received; for the first round it
            // ends in "undocumented(statusCode: 200)".
            EXPECT_EQ(e.description(), QStringLiteral("Unexpected response, expected status code: accepted, response: "
                                                      "undocumented(statusCode: %1)").arg(status));
        }
    }
    server.script("POST", "/api/auth/forgot-password", Answer::problem(400, problem));
    EXPECT_TRUE(QuorvelTest::waitFor(client.forgotPassword({.body = {}})).undocumented());

    // The 400 of resetPassword and confirmEmail is a validation problem.
    server.script("POST", "/api/auth/reset-password", Answer::problem(400, validation));
    EXPECT_TRUE(QuorvelTest::waitFor(client.resetPassword({.body = {}})).badRequest().body.applicationProblemJson().errors);
    server.script("POST", "/api/auth/confirm-email", Answer::problem(429, problem));
    EXPECT_TRUE(QuorvelTest::waitFor(client.confirmEmail({.body = {}})).undocumented());
    // The 202 that forgotPassword accepts has no case in confirmEmail, so it is kept as
    // undocumented.
    server.script("POST", "/api/auth/confirm-email", Answer::empty(202));
    EXPECT_TRUE(QuorvelTest::waitFor(client.confirmEmail({.body = {}})).undocumented());
}

} // namespace
