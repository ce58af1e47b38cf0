/*
 * Blocking test client whose public fields carry one sign-in from step to step: discovery fills
 * the metadata, registration the client id, the authorization URL the verifier and state, the code
 * exchange the tokens, and initialize the session headers. Each step reads what earlier ones
 * stored, so they must run in that order; signIn does so up to the tokens, and initialize follows
 * it. All traffic goes through send, which runs a local event loop while it waits, so a server in
 * the same thread can still answer.
 */
#pragma once

// A coding agent as the server meets it over HTTP: it finds the MCP
// endpoint's sign-in from the endpoint's 401, registers itself, sends the
// user's browser to the authorization page (here: posts the page's form as
// the browser would), trades the code for tokens with its PKCE verifier and
// then talks JSON-RPC to the endpoint. Every call waits for its reply.

#include <QByteArray>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <optional>

namespace QuorvelTest {

// Copies what is needed from a QNetworkReply, so it outlives that object. A status of 0 means no
// HTTP status arrived, as after a refused connection.
struct HttpReply {
    int status = 0;
    // A body that is not a JSON object reads as an empty object through json(), so chained lookups
    // end in empty values instead of failing.
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    // Header names are matched without regard to case, and the first match wins. A missing header
    // gives an empty array, just as an empty value does.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        return {};
    }
    // Const, so that a chain of [] reads.
    const QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class McpAgent {
public:
    explicit McpAgent(QUrl endpoint, QString clientName = QStringLiteral("Test Agent"))
        : m_endpoint(std::move(endpoint)), m_clientName(std::move(clientName))
    {
    }

    // One request; redirects are not followed. Extra headers are set as given.
    HttpReply send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                   const QByteArray& contentType = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        QNetworkRequest request(url);
        // The redirect itself has to come back as the answer: signIn reads the code from the 302's
        // Location header, which would be lost by following it.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Caps the wait at 20 seconds. The loop is the timer's context object, so a timer still
        // pending on return cannot fire into a destroyed loop. After a timeout the reply is read
        // as it stands, with status 0 if no response headers had come.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        HttpReply answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        return answer;
    }

    // The endpoint's 401 names the protected-resource metadata; that names
    // the authorization server, whose metadata names its endpoints.
    bool discover()
    {
        // Leaves the token out even when one is stored, because the search starts from the header
        // of a refused request.
        const HttpReply unauthorized = post({{"jsonrpc", "2.0"}, {"id", 0}, {"method", "ping"}}, false);
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("resource_metadata=\"([^\"]+)\""))
                                                  .match(QString::fromUtf8(unauthorized.header("WWW-Authenticate")));
        if (unauthorized.status != 401 || !match.hasMatch()) return false;
        resource = send("GET", QUrl(match.captured(1))).json();
        // Only the first listed server is used. A missing or empty list gives an empty issuer, so
        // the next request has no host and fails, metadata stays empty and the result is false.
        const QString issuer = resource.value(QStringLiteral("authorization_servers")).toArray().first().toString();
        metadata = send("GET", QUrl(issuer + QStringLiteral("/.well-known/oauth-authorization-server"))).json();
        return !metadata.value(QStringLiteral("authorization_endpoint")).toString().isEmpty();
    }

    HttpReply registerClient(const QString& redirectUri = QStringLiteral("http://127.0.0.1:33418/callback"))
    {
        // Kept because authorizationUrl and exchange must send the same URI as the one registered.
        // This class opens no listener there; the redirect is read from a header and never
        // visited.
        m_redirectUri = redirectUri;
        const HttpReply reply = send("POST", QUrl(metadata.value(QStringLiteral("registration_endpoint")).toString()),
                                     QJsonDocument(QJsonObject{{"client_name", m_clientName},
                                                               {"redirect_uris", QJsonArray{redirectUri}},
                                                               {"grant_types", QJsonArray{"authorization_code", "refresh_token"}},
                                                               {"response_types", QJsonArray{"code"}},
                                                               {"token_endpoint_auth_method", "none"}})
                                         .toJson(QJsonDocument::Compact),
                                     "application/json");
        // The client registers with auth method "none", so it gets by without a secret and later
        // token requests name it by this id alone. A reply without client_id leaves it empty.
        clientId = reply.json().value(QStringLiteral("client_id")).toString();
        return reply;
    }

    // Where the agent sends the user's browser, with a fresh verifier.
    QUrl authorizationUrl()
    {
        // Two ids of 32 hex digits each make 64 characters, within the 43 to 128 that PKCE allows
        // for a verifier.
        verifier = QUuid::createUuid().toString(QUuid::Id128) + QUuid::createUuid().toString(QUuid::Id128);
        state = QUuid::createUuid().toString(QUuid::Id128);
        QUrl url(metadata.value(QStringLiteral("authorization_endpoint")).toString());
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
        query.addQueryItem(QStringLiteral("client_id"), clientId);
        // Encoded beforehand because QUrlQuery takes its input as already percent-encoded.
        query.addQueryItem(QStringLiteral("redirect_uri"), QString::fromUtf8(QUrl::toPercentEncoding(m_redirectUri)));
        query.addQueryItem(QStringLiteral("code_challenge"), challenge());
        query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        query.addQueryItem(QStringLiteral("state"), state);
        query.addQueryItem(QStringLiteral("scope"), QStringLiteral("read write"));
        query.addQueryItem(QStringLiteral("resource"), QString::fromUtf8(QUrl::toPercentEncoding(m_endpoint.toString())));
        url.setQuery(query);
        return url;
    }
    // Depends on the current verifier, so it is meaningful only after authorizationUrl has set
    // one. The 32-byte digest gives 44 base64 characters, 43 once the padding is dropped.
    QString challenge() const
    {
        return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }

    // The user answers the authorization page in one post, as a browser
    // that filled in every field; the answer is the page's redirect.
    HttpReply answerPage(const QUrl& page, const QString& email, const QString& password, const QString& workspaceId,
                         bool allowWrite, bool allow = true)
    {
        // Holds only the user's answers; the OAuth parameters travel in the query of the page's
        // URL, to which the form is posted.
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("email"), QString::fromUtf8(QUrl::toPercentEncoding(email)));
        // QUrlQuery lets a '+' through unchanged and form readers take it for a space, so "a+b" is
        // first turned into "a%2Bb".
        form.addQueryItem(QStringLiteral("password"), QString::fromUtf8(QUrl::toPercentEncoding(password)));
        form.addQueryItem(QStringLiteral("workspaceId"), QString::fromUtf8(QUrl::toPercentEncoding(workspaceId)));
        // A browser leaves an unticked checkbox out of the form, so read-only access is expressed
        // by the missing field.
        if (allowWrite) form.addQueryItem(QStringLiteral("allowWrite"), QStringLiteral("on"));
        form.addQueryItem(QStringLiteral("decision"), allow ? QStringLiteral("allow") : QStringLiteral("deny"));
        // The Origin is the page's URL cut down to scheme, host and port, as a browser sends it.
        return send("POST", page, form.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded",
                    {{"Origin", page.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString().toUtf8()}});
    }

    // The code of the redirect, traded with the verifier.
    HttpReply exchange(const QString& code, const QString& withVerifier = {})
    {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
        form.addQueryItem(QStringLiteral("code"), QString::fromUtf8(QUrl::toPercentEncoding(code)));
        form.addQueryItem(QStringLiteral("redirect_uri"), QString::fromUtf8(QUrl::toPercentEncoding(m_redirectUri)));
        form.addQueryItem(QStringLiteral("client_id"), clientId);
        // A non-empty withVerifier takes the stored one's place, which lets a test present a
        // verifier that does not fit the challenge.
        form.addQueryItem(QStringLiteral("code_verifier"), withVerifier.isEmpty() ? verifier : withVerifier);
        const HttpReply reply = tokenRequest(form);
        // A refused trade leaves the earlier tokens in place.
        if (reply.status == 200) {
            accessToken = reply.json().value(QStringLiteral("access_token")).toString();
            refreshToken = reply.json().value(QStringLiteral("refresh_token")).toString();
        }
        return reply;
    }
    // Trades the stored refresh token for a new pair. On a 200 both fields are overwritten, so a
    // reply lacking refresh_token leaves that field empty; on any other status both stay as they
    // were.
    HttpReply refresh()
    {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
        form.addQueryItem(QStringLiteral("refresh_token"), QString::fromUtf8(QUrl::toPercentEncoding(refreshToken)));
        form.addQueryItem(QStringLiteral("client_id"), clientId);
        const HttpReply reply = tokenRequest(form);
        if (reply.status == 200) {
            accessToken = reply.json().value(QStringLiteral("access_token")).toString();
            refreshToken = reply.json().value(QStringLiteral("refresh_token")).toString();
        }
        return reply;
    }
    // An absent key gives nullopt, which keeps it apart from a key present with an empty value.
    // The value comes back with its percent escapes decoded.
    static std::optional<QString> queryValue(const QByteArray& location, const char* key)
    {
        const QUrlQuery query(QUrl(QString::fromUtf8(location)));
        if (!query.hasQueryItem(QLatin1String(key))) return std::nullopt;
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    }

    // Every step of the sign-in with the user's answer on the page.
    bool signIn(const QString& email, const QString& password, const QString& workspaceId, bool allowWrite = true)
    {
        // Registration needs the endpoint that discover finds, so it is skipped when discovery
        // fails.
        if (!discover() || registerClient().status != 201) return false;
        const HttpReply answered = answerPage(authorizationUrl(), email, password, workspaceId, allowWrite);
        const auto code = queryValue(answered.header("Location"), "code");
        // The state must be the one authorizationUrl just made, which ties the redirect to this
        // sign-in. A missing state fails too, since nullopt never equals a string.
        if (answered.status != 302 || !code || queryValue(answered.header("Location"), "state") != state) return false;
        return exchange(*code).status == 200;
    }

    // A JSON-RPC message to the endpoint, with the token and the session.
    HttpReply post(const QJsonObject& message, bool withToken = true)
    {
        // The MCP HTTP transport asks a POST to accept both plain JSON and an event stream.
        QList<QPair<QByteArray, QByteArray>> headers{{"Accept", "application/json, text/event-stream"}};
        if (withToken && !accessToken.isEmpty())
            headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + accessToken.toUtf8()));
        // Both session headers are left out until initialize has stored their values, so the first
        // initialize request goes without them. They are sent even when withToken is false.
        if (!sessionId.isEmpty()) headers.append(qMakePair(QByteArray("Mcp-Session-Id"), sessionId));
        if (!protocolVersion.isEmpty())
            headers.append(qMakePair(QByteArray("MCP-Protocol-Version"), protocolVersion.toUtf8()));
        return send("POST", m_endpoint, QJsonDocument(message).toJson(QJsonDocument::Compact), "application/json", headers);
    }
    // A request; its answer's "result" or "error" object.
    HttpReply request(const QString& method, const QJsonObject& params = {})
    {
        // The id is raised before use, so requests count from 1 and discover's ping keeps 0. The
        // whole HTTP reply is returned; the caller picks "result" or "error" from its json().
        return post({{"jsonrpc", "2.0"}, {"id", ++m_id}, {"method", method}, {"params", params}});
    }
    // The missing id is what makes a JSON-RPC message a notification.
    HttpReply notify(const QString& method) { return post({{"jsonrpc", "2.0"}, {"method", method}}); }

    // initialize, then the initialized notification.
    bool initialize()
    {
        const HttpReply reply = request(QStringLiteral("initialize"),
                                        {{"protocolVersion", "2025-06-18"},
                                         {"capabilities", QJsonObject()},
                                         {"clientInfo", QJsonObject{{"name", m_clientName}, {"version", "1.0"}}}});
        if (reply.status != 200) return false;
        // Session and version are stored before the notification goes out, because post adds them
        // as headers. The version is the one the server answered with, which may differ from the
        // one requested.
        sessionId = reply.header("Mcp-Session-Id");
        protocolVersion = reply.json().value(QStringLiteral("result")).toObject().value(QStringLiteral("protocolVersion")).toString();
        return notify(QStringLiteral("notifications/initialized")).status == 202;
    }

    // tools/call of the proposing tool; the call's result.
    QJsonObject propose(const QJsonArray& entries)
    {
        // An error reply has no "result", so it comes back as an empty object.
        return request(QStringLiteral("tools/call"),
                       {{"name", "propose_entries"}, {"arguments", QJsonObject{{"entries", entries}}}})
            .json()
            .value(QStringLiteral("result"))
            .toObject();
    }

    // Shared by exchange and refresh, which store the tokens themselves; calling it directly
    // changes no field.
    HttpReply tokenRequest(const QUrlQuery& form)
    {
        return send("POST", QUrl(metadata.value(QStringLiteral("token_endpoint")).toString()),
                    form.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded");
    }

    QJsonObject resource;
    QJsonObject metadata;
    QString clientId;
    // Verifier and state belong to the latest authorizationUrl call; another call replaces both,
    // and a code from the earlier page no longer fits the verifier.
    QString verifier;
    QString state;
    QString accessToken;
    QString refreshToken;
    QByteArray sessionId;
    QString protocolVersion;

private:
    QNetworkAccessManager m_network;
    QUrl m_endpoint;
    QString m_clientName;
    QString m_redirectUri;
    int m_id = 0;
};

} // namespace QuorvelTest
