/*
 * Checks how the account sign-in records pass through JSON: which bodies decode and to what
 * values, which are refused and at which key path, and which keys are written back. A table of
 * rows run through RecordCaseTest carries the single-step checks. Its rows start from the complete
 * sample objects at the top and derive altered or broken bodies from them with the edit helpers.
 * Two further tests cover what needs several steps: passkey documents and tokens surviving a
 * decode and an encode unchanged, and the reading of provider lists and their titles.
 */
#include "Records/AccessTokenResponse.h"
#include "Records/AuthTokensResponse.h"
#include "Records/ConfirmEmailRequest.h"
#include "Records/ExternalExchangeRequest.h"
#include "Records/ExternalLoginResponse.h"
#include "Records/ExternalSignInResponse.h"
#include "Records/ForgotPasswordRequest.h"
#include "Records/LoginRequest.h"
#include "Records/LogoutRequest.h"
#include "Records/NativePasskeyLoginRequest.h"
#include "Records/NativePasskeyOptionsResponse.h"
#include "Records/PasskeyCreationRequest.h"
#include "Records/PasskeyLoginRequest.h"
#include "Records/PasskeyOptionsResponse.h"
#include "Records/PasskeyResponse.h"
#include "Records/RefreshRequest.h"
#include "Records/RegisterRequest.h"
#include "Records/ResetPasswordRequest.h"
#include "Records/SavePasskeyRequest.h"
#include "Records/ServerResponse.h"
#include "Records/SignInProviderResponse.h"
#include "Records/WebExternalExchangeRequest.h"
#include "Records/WebExternalSignInResponse.h"

#include "support/RecordCases.h"

#include "JsonEdits.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// A complete body for AuthTokensResponse. The object is const, so rows work on edited copies and
// can't disturb each other. It has no newAccount key, which is why the
// ExternalSignInWithoutNewAccount row can pass it unedited and expect keyNotFound; adding that key
// here would break the row.
const QJsonObject tokens{{"accessToken", "a"},
                         {"accessTokenExpiresAt", "2024-03-05T10:15:00.000Z"},
                         {"refreshToken", "r"},
                         {"refreshTokenExpiresAt", "2024-04-04T09:15:00.000Z"}};

// The web counterpart carries no refresh token and no returnTo. WebSignInWithoutReturnTo passes it
// as it stands and expects exactly these three keys back, so a key added here has to be added to
// that row too. Its expiry has no fraction of a second, unlike the dates in tokens.
const QJsonObject webSignIn{{"accessToken", "a"}, {"accessTokenExpiresAt", "2024-03-05T10:15:00Z"}, {"newAccount", false}};

// Given as milliseconds since 1970 in UTC, so the expected value doesn't depend on the date
// reading it is compared with. TokensExpiryWithOffset sends 12:15 at offset +02:00, and taking off
// the two hours gives this 10:15 UTC.
const Instant tenFifteen = Instant::fromMillis(1709633700000); // 2024-03-05T10:15:00Z
// The same row sends this instant with six fraction digits, .000000, where the sample tokens have
// three; both forms have to land on the same millisecond.
const Instant renewal = Instant::fromMillis(1712222100000); // 2024-04-04T09:15:00Z

// A passkey document as platforms hand it over: quotes, backslashes, line
// breaks, a slash, a tab and a decomposed "é".
const QString document = QStringLiteral("{\n\t\"challenge\": \"a\\\\b\",\r\n \"rp\": {\"id\": \"quorvel.example/x\"},"
                                        " \"name\": \"Cafe\u0301\"\n}");

// Builds one valid list element whose name follows from its id: "p1" gives "Key p1". The list row
// puts an intact p1 before a p2 without createdAt, so the reported index shows which element
// failed.
QJsonObject passkey(const QString& id)
{
    return QJsonObject{{"id", id}, {"name", "Key " + id}, {"createdAt", "2024-01-15T12:00:00Z"}};
}

} // namespace

// The opening rows name one record type each; later rows add a body and the outcome expected from
// it: a value, an error path with its kind, or the keys written. Paths join nested keys with dots
// and count list elements from zero, so a second passkey without createdAt fails at [1].createdAt.
// A missing key is keyNotFound, a wrong JSON type is typeMismatch, and a text that can't be read
// as its field's type, such as "tomorrow" for a date, is dataCorrupted. GoogleTest requires test
// names to be unique within the suite and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    AccountSignInRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<AuthTokensResponse>("AuthTokensResponse"),
        fixture<AccessTokenResponse>("AccessTokenResponse"),
        fixture<ConfirmEmailRequest>("ConfirmEmailRequest"),
        fixture<ForgotPasswordRequest>("ForgotPasswordRequest"),
        fixture<LoginRequest>("LoginRequest"),
        fixture<LogoutRequest>("LogoutRequest"),
        fixture<RefreshRequest>("RefreshRequest"),
        fixture<RegisterRequest>("RegisterRequest"),
        fixture<ResetPasswordRequest>("ResetPasswordRequest"),
        fixture<ExternalExchangeRequest>("ExternalExchangeRequest"),
        fixture<ExternalSignInResponse>("ExternalSignInResponse"),
        fixture<ExternalLoginResponse>("ExternalLoginResponse"),
        fixture<WebExternalExchangeRequest>("WebExternalExchangeRequest"),
        fixture<WebExternalSignInResponse>("WebExternalSignInResponse"),
        fixture<NativePasskeyOptionsResponse>("NativePasskeyOptionsResponse"),
        fixture<NativePasskeyLoginRequest>("NativePasskeyLoginRequest"),
        fixture<PasskeyCreationRequest>("PasskeyCreationRequest"),
        fixture<PasskeyOptionsResponse>("PasskeyOptionsResponse"),
        fixture<PasskeyLoginRequest>("PasskeyLoginRequest"),
        fixture<PasskeyResponse>("PasskeyResponse"),
        fixture<SavePasskeyRequest>("SavePasskeyRequest"),
        fixture<ServerResponse>("ServerResponse"),
        fixture<SignInProviderResponse>("SignInProviderResponse"),

        // Tokens: every date is required, read as a point in time whatever its form.
        failsAt<AuthTokensResponse>("TokensWithoutRefreshExpiry", text(without(tokens, {"refreshTokenExpiresAt"})),
                                    "refreshTokenExpiresAt", Kind::keyNotFound),
        decodesTo<AuthTokensResponse>(
            "TokensExpiryWithOffset",
            text(with(with(tokens, "accessTokenExpiresAt", "2024-03-05T12:15:00+02:00"), "refreshTokenExpiresAt",
                      "2024-04-04T09:15:00.000000Z")),
            AuthTokensResponse{.accessToken = "a",
                               .accessTokenExpiresAt = tenFifteen,
                               .refreshToken = "r",
                               .refreshTokenExpiresAt = renewal}),
        failsAt<AuthTokensResponse>("TokensExpiryNotADate", text(with(tokens, "accessTokenExpiresAt", "tomorrow")),
                                    "accessTokenExpiresAt", Kind::dataCorrupted),
        failsAt<AccessTokenResponse>("AccessTokenWithoutExpiry", R"({"accessToken": "a"})", "accessTokenExpiresAt",
                                     Kind::keyNotFound),
        failsAt<ExternalSignInResponse>("ExternalSignInWithoutNewAccount", text(tokens), "newAccount",
                                        Kind::keyNotFound),
        failsAt<WebExternalSignInResponse>("WebSignInWithoutNewAccount", text(without(webSignIn, {"newAccount"})),
                                           "newAccount", Kind::keyNotFound),
        writesKeys<WebExternalSignInResponse>("WebSignInWithoutReturnTo", text(webSignIn),
                                              {"accessToken", "accessTokenExpiresAt", "newAccount"}),
        writesKeys<WebExternalExchangeRequest>("WebExchangeCodeOnly", R"({"code": "c"})", {"code"}),

        // Requests write what they hold; empty texts and false are written.
        writesKeys<RegisterRequest>("RegisterAsTheAppBuildsIt",
                                    R"({"email": "a@b.c", "password": "", "fullName": "Ada", "timeZone": "UTC",
                                        "deviceName": "Linux app on host", "acceptTerms": false})",
                                    {"email", "password", "fullName", "timeZone", "deviceName", "acceptTerms"}),
        writesKeys<LoginRequest>("LoginWithoutDevice", R"({"email": "a@b.c", "password": ""})", {"email", "password"}),
        decodesTo<LoginRequest>("LoginEmptyPassword", R"({"email": "a@b.c", "password": ""})",
                                LoginRequest{.email = "a@b.c", .password = ""}),
        failsAt<LoginRequest>("LoginWithoutPassword", R"({"email": "a@b.c"})", "password", Kind::keyNotFound),
        writesKeys<ConfirmEmailRequest>("ConfirmEmailTokenOnly", R"({"token": "t"})", {"token"}),
        failsAt<ConfirmEmailRequest>("ConfirmEmailWithoutToken", R"({"userId": "u"})", "token", Kind::keyNotFound),
        writesKeys<ExternalExchangeRequest>("ExternalExchangeWithoutDevice", R"({"code": "c", "codeVerifier": "v"})",
                                            {"code", "codeVerifier"}),

        // Passkey documents are texts: kept exactly, never taken as JSON.
        decodesTo<NativePasskeyOptionsResponse>(
            "OptionsDocumentKept", text(QJsonObject{{"optionsJson", document}, {"challengeToken", "t"}}),
            NativePasskeyOptionsResponse{.optionsJson = document, .challengeToken = "t"}),
        failsAt<NativePasskeyOptionsResponse>(
            "OptionsDocumentAsObject",
            text(QJsonObject{{"optionsJson", QJsonObject{{"challenge", "x"}}}, {"challengeToken", "t"}}), "optionsJson",
            Kind::typeMismatch),
        failsAt<NativePasskeyOptionsResponse>("OptionsWithoutChallengeToken", R"({"optionsJson": "{}"})",
                                              "challengeToken", Kind::keyNotFound),
        failsAt<PasskeyOptionsResponse>("PasskeyOptionsDocumentAsObject", R"({"optionsJson": {"challenge": "x"}})",
                                        "optionsJson", Kind::typeMismatch),
        failsAt<PasskeyOptionsResponse>("PasskeyOptionsEmptyObject", "{}", "optionsJson", Kind::keyNotFound),
        writesKeys<PasskeyCreationRequest>("PasskeyCreationEmptyObject", "{}", {}),
        writesKeys<PasskeyCreationRequest>("PasskeyCreationEmptyPassword", R"({"password": ""})", {"password"}),
        decodesTo<SavePasskeyRequest>("SavePasskeyDocumentKept",
                                      text(QJsonObject{{"credentialJson", document}, {"name", ""}}),
                                      SavePasskeyRequest{.credentialJson = document, .name = ""}),
        writesKeys<PasskeyLoginRequest>("PasskeyLoginWithoutDevice", R"({"credentialJson": "{}"})", {"credentialJson"}),
        decodesTo<std::vector<PasskeyResponse>>("PasskeyListEmpty", "[]", {}),
        failsAt<std::vector<PasskeyResponse>>("PasskeyListElementWithoutCreatedAt",
                                              text(QJsonArray{passkey("p1"), without(passkey("p2"), {"createdAt"})}),
                                              "[1].createdAt", Kind::keyNotFound),

        // The server description.
        writesKeys<ServerResponse>("ServerMinimal", R"({"hosted": true, "registrationOpen": false})",
                                   {"hosted", "registrationOpen"}),
        writesKeys<ServerResponse>("ServerProvidersNull",
                                   R"({"hosted": true, "registrationOpen": true, "signInProviders": null})",
                                   {"hosted", "registrationOpen"}),
        writesKeys<ServerResponse>("ServerProvidersEmpty",
                                   R"({"hosted": true, "registrationOpen": true, "signInProviders": []})",
                                   {"hosted", "registrationOpen", "signInProviders"}),
        failsAt<ServerResponse>(
            "ServerProviderWithoutDisplayName",
            R"({"hosted": true, "registrationOpen": true, "signInProviders": [{"name": "google"}]})",
            "signInProviders[0].displayName", Kind::keyNotFound),
        failsAt<ServerResponse>(
            "ServerProviderNameNumber",
            R"({"hosted": true, "registrationOpen": true, "signInProviders": [{"name": 1, "displayName": "G"}]})",
            "signInProviders[0].name", Kind::typeMismatch),
        failsAt<ServerResponse>("ServerWithoutRegistrationOpen", R"({"hosted": true})", "registrationOpen",
                                Kind::keyNotFound),
        writesKeys<SignInProviderResponse>("ProviderThirdKeyDropped",
                                           R"({"name": "apple", "displayName": "Apple", "icon": "apple.svg"})",
                                           {"name", "displayName"}),
    }),
    RecordCaseTest::caseName);

// Follows one passkey sign-in through both directions: the options body is decoded, its challenge
// token moves into a login request, and that request is encoded. The token has outer spaces, the
// characters + / = and an é, so trimming, escaping or re-encoding on either leg would show.
TEST(PasskeyRecords, DocumentsAndTokensAreHeldExactly)
{
    // Record equality takes canonically equivalent texts as equal; the held
    // text must still be the very text that came in, and go out the same.
    const QByteArray body = text(QJsonObject{{"optionsJson", document}, {"challengeToken", " tok+/=\u00e9 "}});
    const auto options = json::decodeBody<NativePasskeyOptionsResponse>(body);
    // Comparing UTF-16 code units sidesteps record equality, which would accept a normalized copy
    // of the document. Here an e followed by U+0301 has to stay two units.
    EXPECT_EQ(options.optionsJson.toStdU16String(), document.toStdU16String());
    // Proves that the sample can detect normalization at all. Form C joins e and U+0301 into the
    // single unit U+00E9, so the two strings must differ; if the sample were already composed, the
    // check above would pass even for a decoder that normalizes.
    EXPECT_NE(options.optionsJson, document.normalized(QString::NormalizationForm_C));

    // The token comes from the decoded options, not from a literal, so a change made while
    // decoding would also surface in the written request.
    const NativePasskeyLoginRequest login{.challengeToken = options.challengeToken, .credentialJson = document};
    // If encode gave anything but an object, toObject would return an empty one and the lookups
    // below would fail instead of crashing.
    const QJsonObject written = json::encode(login).toObject();
    EXPECT_EQ(written.value("challengeToken").toString().toStdU16String(), std::u16string(u" tok+/=\u00e9 "));
    // The document looks like JSON but has to go out as a string value, not as a nested object.
    // toString gives an empty text for a value of another type, so this check tells that case
    // apart from a string with altered content.
    EXPECT_TRUE(written.value("credentialJson").isString());
    EXPECT_EQ(written.value("credentialJson").toString().toStdU16String(), document.toStdU16String());
}

// The table shows that a null provider list is dropped on writing while an empty one is kept. This
// test shows that the difference ends at providers(), which gives an empty list for an absent key,
// for null and for [].
TEST(ServerResponse, ProvidersAndTheirTitles)
{
    const auto read = [](const char* body) { return json::decodeBody<ServerResponse>(body); };
    EXPECT_TRUE(read(R"({"hosted": true, "registrationOpen": true})").providers().empty());
    EXPECT_TRUE(read(R"({"hosted": true, "registrationOpen": true, "signInProviders": null})").providers().empty());
    EXPECT_TRUE(read(R"({"hosted": true, "registrationOpen": true, "signInProviders": []})").providers().empty());

    // Two providers in a fixed order, each with a name that differs from its displayName in case,
    // so the checks below can tell which of the two texts was used.
    const auto providers = read(R"({"hosted": false, "registrationOpen": true, "signInProviders": [
        {"name": "google", "displayName": "Google"}, {"name": "apple", "displayName": "Apple"}]})")
                               .providers();
    // An assertion rather than an expectation, since the indexing below would run past the end of
    // a shorter list.
    ASSERT_EQ(providers.size(), 2u);
    EXPECT_EQ(providers[0].name, "google");
    EXPECT_EQ(providers[1].name, "apple");
    // Titles are built from displayName: "google" with "Google" gives "Continue with Google",
    // capital included.
    EXPECT_EQ(providers[0].continueTitle(), "Continue with Google");
    // The title ends in the single character U+2026, not in three full stops.
    EXPECT_EQ(providers[1].openingTitle(), QString::fromUtf8("Opening Apple\u2026"));

    // Equality covers displayName as well, so two providers with the same name but different
    // titles differ. The outer parentheses are needed because the macro would otherwise split its
    // arguments at the comma inside the braces.
    EXPECT_NE(providers[0], (SignInProviderResponse{.name = "google", .displayName = "Google Workspace"}));
}
