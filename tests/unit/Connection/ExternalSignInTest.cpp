// PKCE pairs, the start address and the reading of the callback address.
#include "Connection/ExternalSignIn.h"
#include "Records/MeResponse.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace ExternalSignInTests {

using namespace QuorvelKit;

namespace {

using Callback = ExternalSignIn::Callback;

// With the S256 method the challenge is the SHA-256 hash of the verifier's ASCII text, in
// base64url without padding. The constructor takes just the verifier and works out the challenge.
TEST(PKCE, SampleOfRFC7636AppendixB)
{
    const ExternalSignIn::PKCE pair(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
    EXPECT_EQ(pair.challenge, QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(PKCE, GeneratedPairsAreFreshUnpaddedBase64URL)
{
    const auto a = ExternalSignIn::PKCE::generate();
    const auto b = ExternalSignIn::PKCE::generate();
    EXPECT_NE(a.verifier, b.verifier);
    // 32 bytes are 256 bits, and at 6 bits per character that takes 43 characters. The pattern
    // leaves no room for "=", "+" or "/", so both values fit in a query without escaping.
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    for (const auto& pair : {a, b}) {
        EXPECT_TRUE(alphabet.match(pair.verifier).hasMatch()) << pair.verifier.toStdString();
        EXPECT_TRUE(alphabet.match(pair.challenge).hasMatch()) << pair.challenge.toStdString();
        // Building a pair again from the verifier alone must give the same challenge.
        EXPECT_EQ(pair, ExternalSignIn::PKCE(pair.verifier));
    }
}

// Fixes the challenge and the time zone so the cases vary only server, provider and invitation.
// The fully encoded form keeps the percent escapes visible in the compared text.
QString startAddress(const char* server, const char* provider, std::optional<QString> invitation = std::nullopt)
{
    return ExternalSignIn::startURL(QUrl(QString::fromUtf8(server)), QString::fromUtf8(provider), QStringLiteral("ch-1_x"),
                                    QStringLiteral("Europe/Berlin"), invitation)
        .toString(QUrl::FullyEncoded);
}

TEST(StartURL, BuildsPathAndQueryInOrder)
{
    // Shared tail of the expected addresses. The colon and slashes inside the values must be
    // escaped, and since whole strings are compared, the order of the parameters counts too.
    const QString query = QStringLiteral(
        "?redirectUri=quorvel%3A%2F%2Fauth%2Fcallback&codeChallenge=ch-1_x&timeZone=Europe%2FBerlin&acceptTerms=true");
    struct Case {
        const char* name;
        const char* server;
        const char* provider;
        std::optional<QString> invitation;
        QString expected;
    };
    // An empty invitation is left out just like an absent one, and a real one comes last, with its
    // space as %20 and not as a plus. A server path such as /team/q stays in front of the API
    // path, while the server's own x=1 is dropped. Slash and question mark in a provider are
    // escaped, so it can't add a path segment or start the query early.
    const std::vector<Case> cases{
        {"root", "https://quorvel.example", "google", std::nullopt,
         QStringLiteral("https://quorvel.example/api/auth/external/google/start") + query},
        {"root with slash", "https://quorvel.example/", "google", std::nullopt,
         QStringLiteral("https://quorvel.example/api/auth/external/google/start") + query},
        {"empty invitation", "https://quorvel.example", "google", QString(),
         QStringLiteral("https://quorvel.example/api/auth/external/google/start") + query},
        {"invitation fifth", "https://quorvel.example", "google", QStringLiteral("inv t/1"),
         QStringLiteral("https://quorvel.example/api/auth/external/google/start") + query
             + QStringLiteral("&invitation=inv%20t%2F1")},
        {"sub-path kept, own query replaced", "http://host:8080/team/q?x=1", "microsoft", std::nullopt,
         QStringLiteral("http://host:8080/team/q/api/auth/external/microsoft/start") + query},
        {"provider stays one segment", "https://quorvel.example", "a/b?c", std::nullopt,
         QStringLiteral("https://quorvel.example/api/auth/external/a%2Fb%3Fc/start") + query},
    };
    for (const auto& c : cases) EXPECT_EQ(startAddress(c.server, c.provider, c.invitation), c.expected) << c.name;
}

// The state rides in the redirect address, which the server keeps when it
// adds the code; only a callback that brings it back answers the sign-in.
TEST(StartURL, CarriesTheStateInTheRedirectAddress)
{
    const QString state = ExternalSignIn::newState();
    EXPECT_EQ(state.size(), 43); // 32 bytes, base64url without padding
    EXPECT_NE(state, ExternalSignIn::newState());
    EXPECT_EQ(ExternalSignIn::redirectURIFor(QStringLiteral("s-1_x")), QStringLiteral("quorvel://auth/callback?state=s-1_x"));
    // An empty state adds no parameter at all, not an empty "state=".
    EXPECT_EQ(ExternalSignIn::redirectURIFor(QString()), ExternalSignIn::redirectURI);
    const QUrl start = ExternalSignIn::startURL(QUrl(QStringLiteral("https://quorvel.example")), QStringLiteral("google"),
                                                QStringLiteral("ch"), QStringLiteral("UTC"), std::nullopt,
                                                QStringLiteral("s-1_x"));
    // The question mark and equals sign before the state appear as %3F and %3D. Unescaped, the
    // state would no longer be clearly part of the redirectUri value.
    EXPECT_EQ(start.toString(QUrl::FullyEncoded),
              QStringLiteral("https://quorvel.example/api/auth/external/google/start?redirectUri=quorvel%3A%2F%2Fauth%2F"
                             "callback%3Fstate%3Ds-1_x&codeChallenge=ch&timeZone=UTC&acceptTerms=true"));
}

TEST(CallbackState, OnlyTheSignInsOwnStateIsCarried)
{
    const QString state = QStringLiteral("s-1_x");
    // The state may stand before or after the code, comes with errors as well as codes, and is
    // compared after decoding, so s%2D1_x matches. It must match in full: s-1_xx fails. A state
    // given twice is refused even if the first one fits, and so is the right state on another
    // scheme or path.
    const struct {
        const char* address;
        bool carries;
    } cases[] = {
        {"quorvel://auth/callback?state=s-1_x&code=abc", true},
        {"quorvel://auth/callback?code=abc&state=s-1_x", true},
        {"quorvel://auth/callback?state=s-1_x&error=cancelled", true},
        {"quorvel://auth/callback?state=s%2D1_x&code=abc", true},
        {"quorvel://auth/callback?error=cancelled", false},
        {"quorvel://auth/callback?code=abc", false},
        {"quorvel://auth/callback?state=other&code=abc", false},
        {"quorvel://auth/callback?state=&code=abc", false},
        {"quorvel://auth/callback?state=s-1_x&state=other&code=abc", false},
        {"quorvel://auth/callback?state=s-1_xx&code=abc", false},
        {"quorvel://auth/other?state=s-1_x&code=abc", false},
        {"other://auth/callback?state=s-1_x&code=abc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExternalSignIn::carriesState(QString::fromUtf8(c.address), state), c.carries) << c.address;
    // An empty expected state matches nothing, even an address whose state is empty too. Otherwise
    // a sign-in without a state would accept such a callback.
    EXPECT_FALSE(ExternalSignIn::carriesState(QStringLiteral("quorvel://auth/callback?state=&code=abc"), QString()));
}

// Dot segments are resolved away when a URL path is normalised: external/../start would become
// just start under /api/auth. Escaping doesn't help with dots, so these two providers throw.
TEST(StartURL, RefusesDotSegmentsAsProvider)
{
    for (const char* provider : {".", ".."})
        EXPECT_THROW(startAddress("https://quorvel.example", provider), ExternalSignInError) << provider;
    EXPECT_EQ(ExternalSignInError::failed().errorDescription(),
              QStringLiteral("Signing in didn't finish. Please try again, or sign in with your email."));
}

TEST(CallbackParse, Table)
{
    struct Case {
        const char* address;
        Callback expected;
    };
    // A code that isn't empty wins over an error, and the first of two codes is taken. An empty
    // code is passed over, so code=&error=cancelled counts as cancelled. Of the errors, only
    // "cancelled" gives that result; access_denied or an error without a value is a failure. Host
    // and path are matched as written: capitals, a trailing slash or %63 for "c" all fail. Parsing
    // doesn't check the state; carriesState does that separately.
    const std::vector<Case> cases{
        {"quorvel://auth/callback?code=abc", Callback::code(QStringLiteral("abc"))},
        {"quorvel://auth/callback?error=cancelled", Callback::cancelled()},
        {"quorvel://auth/callback?error=access_denied", Callback::failed()},
        {"quorvel://auth/callback?error", Callback::failed()},
        {"quorvel://auth/callback?code=&error=cancelled", Callback::cancelled()},
        {"quorvel://auth/callback?code=x&error=cancelled", Callback::code(QStringLiteral("x"))},
        {"quorvel://auth/callback?state=1&code=a%2Bb", Callback::code(QStringLiteral("a+b"))},
        {"quorvel://auth/callback?code=one&code=two", Callback::code(QStringLiteral("one"))},
        {"quorvel://auth/callback", Callback::failed()},
        {"quorvel://auth/callback?", Callback::failed()},
        {"quorvel://auth/callback?state=1", Callback::failed()},
        {"quorvel://other/callback?code=x", Callback::failed()},
        {"quorvel://auth/other?code=x", Callback::failed()},
        {"quorvel://auth/callback/?code=x", Callback::failed()},
        {"https://auth/callback?code=x", Callback::failed()},
        {"QUORVEL://auth/callback?code=x", Callback::failed()},
        {"quorvel://AUTH/callback?code=x", Callback::failed()},
        {"quorvel://auth/%63allback?code=x", Callback::failed()},
        {"quorvel:/auth/callback?code=x", Callback::failed()},
        {"//auth/callback?code=x", Callback::code(QStringLiteral("x"))},
        {"", Callback::failed()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Callback::parse(QString::fromUtf8(c.address)), c.expected) << c.address;
}

TEST(EffectiveHasPassword, AbsentCountsAsTrue)
{
    // A new response has hasPassword unset, which must read as true; only an explicit false turns
    // it off.
    QuorvelAPI::MeResponse me;
    EXPECT_TRUE(me.effectiveHasPassword());
    me.hasPassword = false;
    EXPECT_FALSE(me.effectiveHasPassword());
    me.hasPassword = true;
    EXPECT_TRUE(me.effectiveHasPassword());
}

} // namespace

} // namespace ExternalSignInTests
