/*
 * Builds the browser address that starts a sign-in through an outside provider, and reads the
 * address the browser comes back with. A caller first needs a PKCE pair and a state: the challenge
 * and the state go into startURL, while the verifier is not part of that address and has to be
 * kept by the caller. On return, carriesState and Callback::parse both go through callbackQuery,
 * which checks the address and yields its query items. parse does not look at the state, so the
 * caller has to ask carriesState as well. Nothing is stored between calls.
 */
#include "Connection/ExternalSignIn.h"

#include "Client/RequestBuilder.h"
#include "Connection/Base64URL.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <array>

namespace QuorvelKit {

QString ExternalSignInError::errorDescription() const
{
    return QStringLiteral("Signing in didn't finish. Please try again, or sign in with your email.");
}

const char* ExternalSignInError::what() const noexcept
{
    // A literal, since what() may not throw and its pointer has to outlive the call. The text
    // repeats errorDescription, so change both together.
    return "Signing in didn't finish. Please try again, or sign in with your email.";
}

// The parameter has been moved from by the time the challenge is computed, hence this->verifier.
// The hash also relies on verifier being declared before challenge, because members are
// initialised in declaration order.
ExternalSignIn::PKCE::PKCE(QString verifier)
    : verifier(std::move(verifier)),
      challenge(base64URL(QCryptographicHash::hash(this->verifier.toUtf8(), QCryptographicHash::Sha256)))
{
}

ExternalSignIn::PKCE ExternalSignIn::PKCE::generate()
{
    // Eight 32-bit words are 32 bytes, which unpadded base64url turns into 43 characters, the
    // shortest verifier RFC 7636 allows.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words)));
    return PKCE(base64URL(bytes));
}

QString ExternalSignIn::newState()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return base64URL(QByteArray(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words))));
}

QString ExternalSignIn::redirectURIFor(const QString& state)
{
    if (state.isEmpty()) return redirectURI;
    return redirectURI + QStringLiteral("?state=") + QString::fromLatin1(QuorvelAPI::escapeComponent(state));
}

QUrl ExternalSignIn::startURL(const QUrl& server, const QString& provider, const QString& codeChallenge,
                              const QString& timeZone, const std::optional<QString>& invitation,
                              const QString& state)
{
    // The provider comes from the server: it must not climb out of or add
    // to the path.
    if (provider == QLatin1String(".") || provider == QLatin1String("..")) throw ExternalSignInError::failed();

    // Taken in encoded form, so escapes already in the server's path are not encoded a second
    // time. A path of "/base" becomes "/base/" and an empty one "/" before the fixed part is
    // added.
    QByteArray path = server.path(QUrl::FullyEncoded).toUtf8();
    if (!path.endsWith('/')) path += '/';
    path += "api/auth/external/" + QuorvelAPI::escapeComponent(provider) + "/start";

    QByteArray query;
    const auto item = [&query](const char* name, const QString& value) {
        if (!query.isEmpty()) query += '&';
        query += name;
        query += '=';
        query += QuorvelAPI::escapeComponent(value);
    };
    item("redirectUri", redirectURIFor(state));
    item("codeChallenge", codeChallenge);
    item("timeZone", timeZone);
    item("acceptTerms", QStringLiteral("true"));
    if (invitation && !invitation->isEmpty()) item("invitation", *invitation);

    // Leaves scheme and authority only. The path comes from above, a query of the server's own is
    // dropped, and its fragment goes back on at the very end, behind the new query.
    QByteArray text = server.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    text += path + '?' + query;
    if (server.hasFragment()) text += '#' + server.fragment(QUrl::FullyEncoded).toUtf8();
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

namespace {

bool isSchemeText(QStringView text)
{
    if (text.isEmpty() || !(text[0].isLetter() && text[0].unicode() < 128)) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '+'
            || u == '-' || u == '.';
        if (!ok) return false;
    }
    return true;
}

// The decoded query items of a callback address; none when the address is
// not the app's callback (scheme, host and path compared as written).
std::optional<QList<std::pair<QString, QString>>> callbackQuery(const QString& address);

} // namespace

ExternalSignIn::Callback ExternalSignIn::Callback::parse(const QString& address)
{
    const auto query = callbackQuery(address);
    if (!query) return failed();
    const auto& items = *query;
    if (items.isEmpty()) return failed();
    // Only the first code item counts. "code=&code=abc" stops at the empty one and ends as failed,
    // while "code=&error=cancelled" ends as cancelled.
    for (const auto& [name, value] : items) {
        if (name != QLatin1String("code")) continue;
        if (!value.isEmpty()) return code(value);
        break;
    }
    for (const auto& [name, value] : items) {
        if (name != QLatin1String("error")) continue;
        return value == QLatin1String("cancelled") ? cancelled() : failed();
    }
    return failed();
}

bool ExternalSignIn::carriesState(const QString& address, const QString& state)
{
    if (state.isEmpty()) return false;
    const auto query = callbackQuery(address);
    if (!query) return false;
    // Counted because a repeated state is refused even when the values agree: "state=a&state=a"
    // ends with found at 2 and gives false.
    int found = 0;
    bool matches = false;
    for (const auto& [name, value] : *query) {
        if (name != QLatin1String("state")) continue;
        ++found;
        matches = value == state;
    }
    return found == 1 && matches;
}

namespace {

std::optional<QList<std::pair<QString, QString>>> callbackQuery(const QString& address)
{
    // QUrl lower-cases the scheme and host and decodes the path, so the
    // three parts are taken from the text as written.
    QStringView rest(address);
    // Cut first, so that a ':' or '?' behind the '#' is not taken for a delimiter.
    const qsizetype fragment = rest.indexOf(QLatin1Char('#'));
    if (fragment >= 0) rest = rest.left(fragment);

    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    // A colon ends a scheme only when it stands before the first '/' or '?'; a later one belongs
    // to the path or the query.
    const qsizetype firstDelimiter = [&] {
        for (qsizetype i = 0; i < rest.size(); ++i)
            if (rest[i] == QLatin1Char('/') || rest[i] == QLatin1Char('?')) return i;
        return rest.size();
    }();
    if (colon >= 0 && colon < firstDelimiter) {
        const QStringView scheme = rest.left(colon);
        if (!isSchemeText(scheme) || scheme != ExternalSignIn::callbackScheme) return std::nullopt;
        rest = rest.mid(colon + 1);
    }

    if (!rest.startsWith(QLatin1String("//"))) return std::nullopt;
    rest = rest.mid(2);
    qsizetype authorityEnd = 0;
    while (authorityEnd < rest.size() && rest[authorityEnd] != QLatin1Char('/') && rest[authorityEnd] != QLatin1Char('?'))
        ++authorityEnd;
    QStringView host = rest.left(authorityEnd);
    rest = rest.mid(authorityEnd);
    // User info and port are left out of the comparison: "user@auth:80" is compared as "auth". A
    // bracketed IPv6 host has colons of its own and is left uncut.
    if (const qsizetype at = host.lastIndexOf(QLatin1Char('@')); at >= 0) host = host.mid(at + 1);
    if (const qsizetype port = host.lastIndexOf(QLatin1Char(':')); port >= 0 && !host.startsWith(QLatin1Char('[')))
        host = host.left(port);
    if (host != QLatin1String("auth")) return std::nullopt;

    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    const QStringView path = question >= 0 ? rest.left(question) : rest;
    if (path != QLatin1String("/callback")) return std::nullopt;
    if (question < 0) return std::nullopt;

    // Items are split before their escapes are decoded, so an escaped '&' stays inside its value.
    // QUrlQuery keeps '+' as it is and does not read it as a space.
    const QUrlQuery query(rest.mid(question + 1).toString());
    return query.queryItems(QUrl::FullyDecoded);
}

} // namespace

} // namespace QuorvelKit
