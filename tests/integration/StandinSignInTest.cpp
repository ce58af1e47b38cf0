// The sign-in operations end to end against the stand-in's accounts and
// tokens, on a client made as the authentication session makes its own.
#include "ClientHarness.h"
#include "Operations/PasswordOperations.h"
#include "Operations/SignInOperations.h"
#include "Records/AuthTokensResponse.h"
#include "Records/ForgotPasswordRequest.h"
#include "Records/LoginRequest.h"
#include "Records/LogoutRequest.h"
#include "Records/RefreshRequest.h"
#include "Records/RegisterRequest.h"

#include "Client/Client.h"
#include "Connection/APIError.h"
#include "Connection/ProblemMiddleware.h"
#include "Connection/normalizeError.h"
#include "Operations/PasswordOperations.h"
#include "Operations/SignInOperations.h"
#include "Records/ForgotPasswordRequest.h"
#include "Records/LoginRequest.h"
#include "Records/LogoutRequest.h"
#include "Records/RefreshRequest.h"
#include "Records/RegisterRequest.h"

using namespace QuorvelAPI;
using QuorvelKit::APIError;
using QuorvelTest::ClientHarness;

namespace {

// Takes an account through registering, logging in, refreshing, logging out and asking for a
// password reset, with users and tokens held by the server. Calls that should succeed are awaited
// and unwrapped, while those that should fail go through refusal, which yields an APIError whose
// status and message can be checked. The tests also ask the server about its tokens, so they don't
// rely on the responses alone.
class StandinSignIn : public ClientHarness {
protected:
    // No bearer token is attached: the sign-in calls carry their credentials in the body.
    Client signInClient() { return makeClient({std::make_shared<QuorvelKit::ProblemMiddleware>()}); }

    // The APIError the call failed with.
    template <typename T>
    APIError refusal(QCoro::Task<T>&& task)
    {
        const auto error = QuorvelTest::callErrorOf(std::move(task));
        try {
            // normalizeError works on exception pointers, so the error is wrapped for it, and the
            // result is rethrown to be sorted by type.
            std::rethrow_exception(QuorvelKit::normalizeError(std::make_exception_ptr(error)));
        } catch (const APIError& e) {
            return e;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not an APIError: " << e.what();
        }
        // Reached only after a failure has been recorded. It gives the caller a value to go on
        // with, whose 0 matches none of the expected statuses.
        return APIError(0);
    }
};

TEST_F(StandinSignIn, RegisterLoginRefreshAndLogout)
{
    server.auth();  // serve sign-in from memory
    Client client = signInClient();

    const auto registered = QuorvelTest::waitFor(client.register_(
        {.body = {RegisterRequest{QStringLiteral("ann@example.com"), QStringLiteral("correct horse"),
                                  QStringLiteral("Ann"), QStringLiteral("Europe/Berlin"),
                                  QStringLiteral("Linux app on box"), std::nullopt, true}}}));
    // Registering signs the user in as well, since the response already holds an access token.
    EXPECT_FALSE(registered.ok().body.json().accessToken.isEmpty());

    // The time zone and the device differ from the first call, but the address alone makes it a
    // duplicate. The message is filed under the email field.
    const auto again = refusal(client.register_(
        {.body = {RegisterRequest{QStringLiteral("ann@example.com"), QStringLiteral("correct horse"),
                                  QStringLiteral("Ann"), QStringLiteral("UTC"), std::nullopt, std::nullopt, true}}}));
    EXPECT_EQ(again.status, 400);
    EXPECT_EQ(again.fieldError(QStringLiteral("email")), QStringLiteral("This e-mail address is already registered."));

    const auto wrong = refusal(client.login(
        {.body = {LoginRequest{QStringLiteral("ann@example.com"), QStringLiteral("wrong"), std::nullopt}}}));
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.errorDescription(), QStringLiteral("Invalid e-mail or password."));

    const auto login = QuorvelTest::waitFor(client.login(
        {.body = {LoginRequest{QStringLiteral("ann@example.com"), QStringLiteral("correct horse"), std::nullopt}}}));
    // The rest of the test works with the tokens of this login, not those from registering.
    const AuthTokensResponse tokens = login.ok().body.json();
    EXPECT_TRUE(server.auth().userForAccessToken(tokens.accessToken.toUtf8()));
    // The refresh token must outlive the access token, or it could not be used to replace one that
    // has expired.
    EXPECT_LT(tokens.accessTokenExpiresAt, tokens.refreshTokenExpiresAt);

    const auto refreshed =
        QuorvelTest::waitFor(client.refreshTokens({.body = {RefreshRequest{tokens.refreshToken}}})).ok().body.json();
    // A refresh replaces both tokens, not just the access token.
    EXPECT_NE(refreshed.refreshToken, tokens.refreshToken);
    EXPECT_NE(refreshed.accessToken, tokens.accessToken);

    // A refresh token works once. After that it is refused with 401, just as an unknown one is.
    const auto reused = refusal(client.refreshTokens({.body = {RefreshRequest{tokens.refreshToken}}}));
    EXPECT_EQ(reused.status, 401);
    EXPECT_EQ(refusal(client.refreshTokens({.body = {RefreshRequest{QStringLiteral("unknown")}}})).status, 401);

    // Logging out takes the newest refresh token. The server is asked directly whether it is still
    // live, and then a refresh with it must fail.
    QuorvelTest::waitFor(client.logout({.body = {LogoutRequest{refreshed.refreshToken}}})).noContent();
    EXPECT_FALSE(server.auth().isRefreshTokenLive(refreshed.refreshToken.toUtf8()));
    EXPECT_EQ(refusal(client.refreshTokens({.body = {RefreshRequest{refreshed.refreshToken}}})).status, 401);

    QuorvelTest::waitFor(client.forgotPassword({.body = {ForgotPasswordRequest{QStringLiteral("ann@example.com")}}}))
        .accepted();
    // The client only learns that the request was accepted, so the server's record shows which
    // address it was for.
    EXPECT_EQ(server.auth().passwordResetRequests(), QStringList{QStringLiteral("ann@example.com")});
}

TEST_F(StandinSignIn, TokensExpireAfterTheirScriptedLifetimes)
{
    server.auth().addUser(QStringLiteral("bo@example.com"), QStringLiteral("secret"));
    // Set before the login, so that with 0 seconds to live both tokens have already expired when
    // they are checked.
    server.auth().setLifetimes({.accessSeconds = 0, .refreshSeconds = 0});
    Client client = signInClient();
    // The login itself still succeeds and hands out tokens; only their later use fails.
    const auto tokens = QuorvelTest::waitFor(client.login(
        {.body = {LoginRequest{QStringLiteral("bo@example.com"), QStringLiteral("secret"), std::nullopt}}}))
                            .ok()
                            .body.json();
    EXPECT_FALSE(server.auth().userForAccessToken(tokens.accessToken.toUtf8()));
    EXPECT_EQ(refusal(client.refreshTokens({.body = {RefreshRequest{tokens.refreshToken}}})).status, 401);
}

} // namespace
