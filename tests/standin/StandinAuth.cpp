#include "standin/StandinAuth.h"

#include "standin/StandinProblems.h"
#include "standin/StandinText.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCryptographicHash>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace QuorvelStandin {

namespace {

std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(body, &error);
    // An empty body is a parse error, so it is refused like malformed text or a JSON value that is
    // not an object.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

} // namespace

void StandinAuth::addUser(const QString& email, const QString& password, const QString& fullName)
{
    // Adding an address that is already there, in whatever case, replaces its password and name.
    m_users.insert(email.toLower(), User{password, fullName});
}

QString StandinAuth::newToken(const char* prefix)
{
    // A random UUID makes each token distinct, and the prefix shows its kind: "at-" plus 36
    // characters gives 39.
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Answer StandinAuth::issueTokens(const QString& email, const QString& deviceName)
{
    // One reading of the clock serves both expiry times, so they differ by exactly the difference
    // of the two lifetimes.
    const auto now = QDateTime::currentDateTimeUtc();
    const auto access = newToken("at-").toUtf8();
    const auto refresh = newToken("rt-").toUtf8();
    const auto accessExpiry = now.addSecs(m_lifetimes.accessSeconds);
    const auto refreshExpiry = now.addSecs(m_lifetimes.refreshSeconds);
    m_accessTokens.insert(access, Token{email, accessExpiry, false, deviceName});
    m_refreshTokens.insert(refresh, Token{email, refreshExpiry, false, deviceName});
    // revokeOtherTokens() needs this link: it is given only an access token and must spare the
    // refresh token issued with it.
    m_refreshOf.insert(access, refresh);
    QJsonObject o{{QStringLiteral("accessToken"), QString::fromUtf8(access)},
                  {QStringLiteral("accessTokenExpiresAt"), isoText(accessExpiry)},
                  {QStringLiteral("refreshToken"), QString::fromUtf8(refresh)},
                  {QStringLiteral("refreshTokenExpiresAt"), isoText(refreshExpiry)}};
    return Answer::json(200, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<Answer> StandinAuth::handle(const RecordedRequest& request)
{
    static const QByteArray externalPrefix = "/api/auth/external/";
    // The start of an external sign-in is a GET, so it has to be handled before the test below
    // that declines everything but POST.
    if (request.method == "GET" && request.path.startsWith(externalPrefix) && request.path.endsWith("/start")) {
        // The 6 is the length of "/start". For "/api/auth/external/github/start" that is 31 - 19 -
        // 6 = 6 characters after the prefix, "github".
        const QString provider = QUrl::fromPercentEncoding(
            request.path.mid(externalPrefix.size(), request.path.size() - externalPrefix.size() - 6));
        const QUrlQuery query(QString::fromUtf8(request.query));
        const QString redirect = query.queryItemValue(QStringLiteral("redirectUri"), QUrl::FullyDecoded);
        const QString challenge = query.queryItemValue(QStringLiteral("codeChallenge"), QUrl::FullyDecoded);
        const auto account = m_externalAccounts.constFind(provider);
        if (account == m_externalAccounts.constEnd() || redirect.isEmpty() || challenge.isEmpty())
            return titledProblem(400, QStringLiteral("The sign-in cannot start."));
        const QString code = newToken("code-");
        // The code is tied to the challenge sent here, so that the exchange can ask for the
        // matching verifier.
        m_externalCodes.insert(code, {*account, challenge});
        // The redirect address keeps its own query (the app's state); the
        // code is added to it.
        QUrl location(redirect);
        // A redirect with the query state=x ends up with state=x&code=code-... and keeps its
        // state.
        QUrlQuery answerQuery(location);
        answerQuery.addQueryItem(QStringLiteral("code"), code);
        location.setQuery(answerQuery);
        Answer answer = Answer::empty(302);
        answer.headers.append({"Location", location.toString(QUrl::FullyEncoded).toUtf8()});
        return answer;
    }
    if (request.method != "POST" || !request.path.startsWith("/api/auth/")) return std::nullopt;
    const QByteArray op = request.path.mid(int(qstrlen("/api/auth/")));
    static const QList<QByteArray> known{"register", "login", "refresh", "logout", "forgot-password",
                                         "external/exchange"};
    // An operation not in the list gets no answer here, so it can still be handled elsewhere. This
    // comes before the body check, which would otherwise answer it with a 400.
    if (!known.contains(op)) return std::nullopt;

    const auto body = jsonObject(request.body);
    if (!body) return fieldProblem(QStringLiteral("body"), QStringLiteral("A JSON object is required."));

    if (op == "register") {
        // The address is lowered before the duplicate check, so "Ann@x" and "ann@x" cannot both be
        // registered.
        const QString email = textMember(*body, "email").toLower();
        if (email.isEmpty()) return fieldProblem(QStringLiteral("email"), QStringLiteral("Enter an e-mail address."));
        if (m_users.contains(email))
            return fieldProblem(QStringLiteral("email"), QStringLiteral("This e-mail address is already registered."));
        if (textMember(*body, "password").size() < 8)
            return fieldProblem(QStringLiteral("password"), QStringLiteral("Use at least 8 characters."));
        m_users.insert(email, User{textMember(*body, "password"), textMember(*body, "fullName")});
        return issueTokens(email, textMember(*body, "deviceName"));
    }
    if (op == "login") {
        const QString email = textMember(*body, "email").toLower();
        const auto user = m_users.constFind(email);
        // An unknown address and a wrong password give the same answer, so the caller cannot tell
        // which it was.
        if (user == m_users.constEnd() || user->password != textMember(*body, "password"))
            return titledProblem(401, QStringLiteral("Invalid e-mail or password."));
        return issueTokens(email, textMember(*body, "deviceName"));
    }
    if (op == "refresh") {
        const QByteArray token = textMember(*body, "refreshToken").toUtf8();
        auto found = m_refreshTokens.find(token);
        // A token counts as expired from the very moment of its expiry time, not just after it.
        if (found == m_refreshTokens.end() || found->revoked
            || found->expiresAt <= QDateTime::currentDateTimeUtc())
            return titledProblem(401, QStringLiteral("The refresh token is not valid."));
        // A refresh token works once: it is revoked before the new pair is issued, and sending it
        // again gives the 401 above.
        found->revoked = true;
        const QString device = textMember(*body, "deviceName");
        // A request that names no device keeps the name stored with the old token, so the device
        // is not lost over repeated refreshes.
        return issueTokens(found->email, device.isEmpty() ? found->deviceName : device);
    }
    if (op == "external/exchange") {
        // take() removes the code whether or not the rest succeeds, so a wrong verifier uses it
        // up. An unknown code gives a default entry, whose empty e-mail is refused below.
        const ExternalCode code = m_externalCodes.take(textMember(*body, "code"));
        const QString verifier = textMember(*body, "codeVerifier");
        const QString email = code.email;
        // With a challenge, the verifier's SHA-256 hash in unpadded URL-safe Base64 must equal it:
        // 32 bytes give 43 characters, so a challenge sent with its trailing '=' would not match.
        // Without a challenge, it is enough that some verifier is sent.
        const bool verified = code.challenge.isEmpty()
            ? !verifier.isEmpty()
            : QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                  == code.challenge.toUtf8();
        if (email.isEmpty() || !verified)
            return titledProblem(401, QStringLiteral("The sign-in code is not valid."));
        Answer answer = issueTokens(email, textMember(*body, "deviceName"));
        // issueTokens() returns finished bytes, so its body is parsed again to add the one field
        // that only this operation answers.
        QJsonObject o = jsonObject(answer.body).value_or(QJsonObject());
        o.insert(QStringLiteral("newAccount"), false);
        answer.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
        return answer;
    }
    if (op == "logout") {
        const QByteArray token = textMember(*body, "refreshToken").toUtf8();
        auto found = m_refreshTokens.find(token);
        // An unknown token is no error: logging out twice gives 204 both times. Only the refresh
        // token is revoked here; the access token table is not touched.
        if (found != m_refreshTokens.end()) found->revoked = true;
        return Answer::empty(204);
    }
    // forgot-password: the same answer whether or not the address is known.
    m_resetRequests.append(textMember(*body, "email"));
    return Answer::empty(202);
}

// Gives the address stored with the token, or nothing when the token is unknown, revoked or
// expired. It does not look in m_users, so removeUser() has to revoke the tokens itself.
std::optional<QString> StandinAuth::userForAccessToken(const QByteArray& token) const
{
    const auto found = m_accessTokens.constFind(token);
    if (found == m_accessTokens.constEnd() || found->revoked
        || found->expiresAt <= QDateTime::currentDateTimeUtc())
        return std::nullopt;
    return found->email;
}

std::optional<QString> StandinAuth::deviceForAccessToken(const QByteArray& token) const
{
    // The liveness test comes first, so a revoked or expired token does not give away its device.
    // A live token issued without a device name also gives nothing.
    if (!userForAccessToken(token)) return std::nullopt;
    const QString device = m_accessTokens.value(token).deviceName;
    if (device.isEmpty()) return std::nullopt;
    return device;
}

void StandinAuth::setFullName(const QString& email, const QString& fullName)
{
    const auto found = m_users.find(email.toLower());
    // An unknown address is ignored; no user is created.
    if (found != m_users.end()) found->fullName = fullName;
}

bool StandinAuth::checkPassword(const QString& email, const QString& password) const
{
    const auto found = m_users.constFind(email.toLower());
    return found != m_users.constEnd() && found->password == password;
}

// Changes the password alone and leaves issued tokens working; signing out the other sessions
// takes a separate call to revokeOtherTokens(). An unknown address is ignored.
void StandinAuth::setPassword(const QString& email, const QString& password)
{
    const auto found = m_users.find(email.toLower());
    if (found != m_users.end()) found->password = password;
}

void StandinAuth::revokeOtherTokens(const QString& email, const QByteArray& kept)
{
    // When no refresh token is linked to kept, this is empty and matches none made by newToken(),
    // so the user's refresh tokens are all revoked.
    const QByteArray keptRefresh = m_refreshOf.value(kept);
    for (auto it = m_accessTokens.begin(); it != m_accessTokens.end(); ++it)
        if (it->email.compare(email, Qt::CaseInsensitive) == 0 && it.key() != kept) it->revoked = true;
    for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end(); ++it)
        if (it->email.compare(email, Qt::CaseInsensitive) == 0 && it.key() != keptRefresh) it->revoked = true;
}

void StandinAuth::removeUser(const QString& email)
{
    m_users.remove(email.toLower());
    // Marking the tokens is what ends the sessions. Registering the address again later does not
    // bring them back, since the marks stay.
    for (auto& token : m_accessTokens)
        if (token.email.compare(email, Qt::CaseInsensitive) == 0) token.revoked = true;
    for (auto& token : m_refreshTokens)
        if (token.email.compare(email, Qt::CaseInsensitive) == 0) token.revoked = true;
}

std::optional<QString> StandinAuth::fullName(const QString& email) const
{
    const auto found = m_users.constFind(email.toLower());
    // No value means no such user; a user registered without a name gives an empty string instead.
    if (found == m_users.constEnd()) return std::nullopt;
    return found->fullName;
}

// Applies the same three conditions as the refresh operation, but does not use the token up.
bool StandinAuth::isRefreshTokenLive(const QByteArray& token) const
{
    const auto found = m_refreshTokens.constFind(token);
    return found != m_refreshTokens.constEnd() && !found->revoked
        && found->expiresAt > QDateTime::currentDateTimeUtc();
}

} // namespace QuorvelStandin
