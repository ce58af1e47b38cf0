/*
 * Plays the server an agent connects to: OAuth discovery, registration, authorization and tokens,
 * and a JSON-RPC endpoint with one tool that proposes time entries. A registered client gets a
 * code through the browser pages of authorize() or through consent(), and token() trades it for an
 * access and a refresh token. The access token leads through m_access to the refresh token and on
 * to the grant in m_grants, so removing the grant ends both. endpoint() resolves that grant before
 * it reads a message, and call() then proposes into the grant's workspace.
 */
#include "standin/StandinMcp.h"

#include "standin/StandinAccount.h"
#include "standin/StandinAuth.h"
#include "standin/StandinProblems.h"
#include "standin/StandinProposals.h"
#include "standin/StandinSessions.h"
#include "standin/StandinText.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace QuorvelStandin {

namespace {

// The first entry doubles as the fallback: initialize offers it to a client that asks for a
// version not listed here.
const QStringList protocolVersions = {QStringLiteral("2025-06-18"), QStringLiteral("2025-03-26"),
                                      QStringLiteral("2024-11-05")};

bool isLoopbackHost(const QString& host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1")
        || host == QLatin1String("[::1]");
}

// "http://<host>:<port>" of a request that named a loopback host, else none.
std::optional<QString> loopbackBase(const RecordedRequest& request)
{
    const QString host = QString::fromUtf8(request.header("Host").value_or(QByteArray()));
    const QUrl url(QStringLiteral("http://") + host);
    if (host.isEmpty() || !url.isValid() || !url.path().isEmpty() || !url.userInfo().isEmpty()
        || !isLoopbackHost(url.host()))
        return std::nullopt;
    return QStringLiteral("http://") + host;
}

// A request from a page is served only when the page is on a loopback host.
bool originAllowed(const RecordedRequest& request)
{
    const auto origin = request.header("Origin");
    // Browsers send Origin with requests from other pages, while command-line agents usually send
    // none, so its absence is no reason to refuse. An Origin of "null" has no host and is refused.
    if (!origin) return true;
    const QUrl url(QString::fromUtf8(*origin));
    return url.isValid() && isLoopbackHost(url.host());
}

// Form fields (application/x-www-form-urlencoded, or a query).
QUrlQuery formOf(const QByteArray& encoded)
{
    // In form encoding a plus sign means a space, but QUrlQuery leaves it as it is. A real plus
    // arrives as %2B and is not touched here: "a+b%2Bc" reads as "a b+c" once field() decodes it.
    QByteArray spaced = encoded;
    spaced.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(spaced));
}

QString field(const QUrlQuery& form, const char* key)
{
    // A missing key and an empty value both give an empty string, so callers check for emptiness
    // alone. The first value counts when a key is repeated.
    return form.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

QString secret(const char* prefix)
{
    // The 32 bytes are filled as eight 32-bit numbers from the system's generator. In Base64url
    // without padding they become 43 characters that need no escaping in an address, a form or a
    // header.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QLatin1String(prefix)
         + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString challengeOf(const QString& verifier)
{
    // This is the S256 transformation of PKCE. token() compares the result as text with the
    // challenge from the authorization request, so the alphabet and the missing padding must be
    // exactly these.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// An address an agent may be sent back to: https, or http on this machine.
bool acceptableRedirect(const QString& text)
{
    // Relative addresses fail for want of a host, and custom schemes fail at the end. A fragment
    // is refused because the answer is passed in the query.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.hasFragment() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QString withQuery(const QString& address, const QList<QPair<QString, QString>>& items)
{
    QUrl url(address);
    // Starts from the query the address already has, so an agent's own parameters survive.
    QUrlQuery query(url);
    for (const auto& [key, value] : items)
        if (!value.isEmpty()) query.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

Answer oauthError(int status, const char* error, const QString& description = {})
{
    // The description is optional and its key is left out when empty. The answer must not be
    // cached, as it belongs to one attempt.
    QJsonObject body{{QStringLiteral("error"), QLatin1String(error)}};
    if (!description.isEmpty()) body.insert(QStringLiteral("error_description"), description);
    return Answer::json(status, compactJson(body)).header("Cache-Control", "no-store");
}

Answer redirect(const QString& location)
{
    // The location may carry an authorization code, hence no-store.
    Answer answer = Answer::empty(302);
    answer.header("Location", location.toUtf8());
    answer.header("Cache-Control", "no-store");
    return answer;
}

Answer page(int status, const QString& title, const QString& body)
{
    // The title is escaped here, but the body goes in as it stands, so callers must escape each
    // text they put into it.
    const QString html = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>") + title.toHtmlEscaped()
                       + QStringLiteral("</title></head><body style=\"font-family:sans-serif;max-width:30em;margin:3em auto\"><h1>")
                       + title.toHtmlEscaped() + QStringLiteral("</h1>") + body + QStringLiteral("</body></html>");
    Answer answer = Answer::text(status, html.toUtf8(), "text/html; charset=utf-8");
    answer.header("Cache-Control", "no-store");
    // The policy leaves the page without scripts and outside resources. Inline style has to be
    // allowed for the style attribute on the body element, and forms may post to this server
    // alone.
    answer.header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    answer.header("X-Frame-Options", "DENY");
    return answer;
}

QString hidden(const char* name, const QString& value)
{
    // Both arguments are filled in by a single arg() call, so a "%1" inside the value stays as it
    // is. The name is not escaped and has to be a plain constant.
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
        .arg(QLatin1String(name), value.toHtmlEscaped());
}

QJsonObject rpcError(const QJsonValue& id, int code, const QString& message)
{
    // Callers pass a null value as the id when the request's own id could not be read or is not
    // acceptable.
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("id"), id},
            {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}};
}

QJsonObject rpcResult(const QJsonValue& id, const QJsonObject& result)
{
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id}, {QStringLiteral("result"), result}};
}

QJsonObject proposeToolDescription()
{
    // Shorthand for a string property with a description, the most frequent shape in the schema
    // below.
    const auto text = [](const char* description) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                           {QStringLiteral("description"), QLatin1String(description)}};
    };
    // A percent ends at 99 because a split has at least two parts of at least 1 each: 100 - 1 =
    // 99. The percent is the one required member, so a part may come without a project.
    const QJsonObject part{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("projectId"), text("The part's project.")},
                     {QStringLiteral("percent"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                                             {QStringLiteral("minimum"), 1},
                                                             {QStringLiteral("maximum"), 99}}},
                     {QStringLiteral("taskId"), text("The part's task, one of its project's.")},
                     {QStringLiteral("description"), text("The part's description.")}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("percent")}}};
    // Start and stop are the required members; the rest helps the user judge the proposal.
    const QJsonObject entry{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("start"), text("ISO 8601 instant with Z or an offset, such as 2026-12-28T09:00:00Z.")},
                     {QStringLiteral("stop"), text("ISO 8601 instant with Z or an offset, after the start.")},
                     {QStringLiteral("description"), text("What the time was spent on.")},
                     {QStringLiteral("projectId"), text("The entry's project, when known.")},
                     {QStringLiteral("taskId"), text("The entry's task, one of its project's.")},
                     {QStringLiteral("split"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                  {QStringLiteral("description"),
                                   QStringLiteral("A split of the time between projects: two or more parts "
                                                  "whose percents make 100.")},
                                  {QStringLiteral("items"), part}}},
                     {QStringLiteral("reason"), text("Why you propose it; the user reads it.")}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("start"), QStringLiteral("stop")}}};
    // The schema tells the agent what to send, but call() does not validate against it. The bounds
    // of 1 and 50 entries are checked there separately, so a change here has to be made in both
    // places.
    return {{QStringLiteral("name"), StandinMcp::proposeTool()},
            {QStringLiteral("title"), QStringLiteral("Propose time entries")},
            {QStringLiteral("description"),
             QStringLiteral("Proposes new time entries to the user's workspace. Nothing is saved: each proposal waits "
                            "until the user adds, edits or discards it in Quorvel.")},
            {QStringLiteral("inputSchema"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                         {QStringLiteral("properties"),
                          QJsonObject{{QStringLiteral("entries"),
                                       QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                                   {QStringLiteral("minItems"), 1},
                                                   {QStringLiteral("maxItems"), 50},
                                                   {QStringLiteral("items"), entry}}}}},
                         {QStringLiteral("required"), QJsonArray{QStringLiteral("entries")}}}},
            {QStringLiteral("annotations"),
             QJsonObject{{QStringLiteral("readOnlyHint"), false},
                         {QStringLiteral("destructiveHint"), false},
                         {QStringLiteral("openWorldHint"), false}}}};
}

} // namespace

std::optional<Answer> StandinMcp::handle(const RecordedRequest& request)
{
    const QByteArray& path = request.path;
    // Other paths give nullopt, which leaves the request to the caller. The prefixes claim more
    // than is served, so an unknown path below them or a wrong method gets the 404 at the end.
    const bool ours = path == "/mcp" || path.startsWith("/.well-known/oauth-") || path == "/.well-known/openid-configuration"
                   || path.startsWith("/oauth/") || path.startsWith("/api/oauth/authorizations");
    if (!ours) return std::nullopt;
    // Host and Origin are checked ahead of routing, so the metadata and the pages are covered as
    // well as the endpoint. The base is also what the metadata builds its addresses from.
    const std::optional<QString> base = loopbackBase(request);
    if (!base)
        return Answer::text(421, "This server answers on 127.0.0.1 only.", "text/plain; charset=utf-8");
    if (!originAllowed(request))
        return Answer::text(403, "Pages of other sites cannot use this server.", "text/plain; charset=utf-8");

    const QByteArray& method = request.method;
    // The endpoint takes the request whatever its method, because it answers wrong methods itself
    // with a 405 and an Allow header.
    if (path == "/mcp") return endpoint(request, *base);
    if (method == "GET"
        && (path == "/.well-known/oauth-protected-resource" || path == "/.well-known/oauth-protected-resource/mcp"))
        return protectedResource(*base);
    if (method == "GET"
        && (path == "/.well-known/oauth-authorization-server" || path == "/.well-known/openid-configuration"))
        return authorizationServer(*base);
    if (method == "POST" && path == "/oauth/register") return registerClient(request);
    if ((method == "GET" || method == "POST") && path == "/oauth/authorize") return authorize(request);
    if (method == "POST" && path == "/oauth/token") return token(request);
    if (method == "POST" && path == "/api/oauth/authorizations/preview") return preview(request);
    if (method == "POST" && path == "/api/oauth/authorizations") return consent(request);
    return titledProblem(404, QStringLiteral("Not Found"));
}

// ---- Metadata ----

Answer StandinMcp::protectedResource(const QString& base) const
{
    // The addresses are built from the host and port the client used, so they hold on whichever
    // port the server runs. The resource and its authorization server share one base.
    return Answer::json(200, compactJson(QJsonObject{
                                 {QStringLiteral("resource"), base + QStringLiteral("/mcp")},
                                 {QStringLiteral("authorization_servers"), QJsonArray{base}},
                                 {QStringLiteral("bearer_methods_supported"), QJsonArray{QStringLiteral("header")}},
                                 {QStringLiteral("scopes_supported"), QJsonArray{QStringLiteral("read"), QStringLiteral("write")}},
                                 {QStringLiteral("resource_name"), QStringLiteral("Quorvel")}}));
}

Answer StandinMcp::authorizationServer(const QString& base) const
{
    // Lists what the handlers below accept, and has to change with them: authorize() insists on
    // the code flow and S256, and token() knows the two grant types. Clients authenticate with
    // "none" because registration hands out no client secret.
    return Answer::json(
        200, compactJson(QJsonObject{
                 {QStringLiteral("issuer"), base},
                 {QStringLiteral("authorization_endpoint"), base + QStringLiteral("/oauth/authorize")},
                 {QStringLiteral("token_endpoint"), base + QStringLiteral("/oauth/token")},
                 {QStringLiteral("registration_endpoint"), base + QStringLiteral("/oauth/register")},
                 {QStringLiteral("response_types_supported"), QJsonArray{QStringLiteral("code")}},
                 {QStringLiteral("response_modes_supported"), QJsonArray{QStringLiteral("query")}},
                 {QStringLiteral("grant_types_supported"),
                  QJsonArray{QStringLiteral("authorization_code"), QStringLiteral("refresh_token")}},
                 {QStringLiteral("code_challenge_methods_supported"), QJsonArray{QStringLiteral("S256")}},
                 {QStringLiteral("token_endpoint_auth_methods_supported"), QJsonArray{QStringLiteral("none")}},
                 {QStringLiteral("scopes_supported"), QJsonArray{QStringLiteral("read"), QStringLiteral("write")}}}));
}

// ---- Registration ----

Answer StandinMcp::registerClient(const RecordedRequest& request)
{
    // A body that is not a JSON object becomes an empty one, and so ends in the same refusal as a
    // missing list.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonArray uris = body.value(QStringLiteral("redirect_uris")).toArray();
    if (uris.isEmpty()) return oauthError(400, "invalid_redirect_uri", QStringLiteral("Give redirect_uris."));
    Client client;
    // One unacceptable address refuses the whole registration, and nothing has been stored by
    // then.
    for (const QJsonValue& uri : uris) {
        if (!uri.isString() || !acceptableRedirect(uri.toString()))
            return oauthError(400, "invalid_redirect_uri",
                              QStringLiteral("A redirect address is https, or http on 127.0.0.1, localhost or [::1]."));
        client.redirectUris.append(uri.toString());
    }
    // The name is shown to the user on the sign-in and consent pages, so line breaks and runs of
    // spaces are collapsed and the length is capped at 120 characters.
    client.name = body.value(QStringLiteral("client_name")).toString().simplified().left(120);
    if (client.name.isEmpty()) client.name = QStringLiteral("Agent");
    // The thousandth client is still accepted and the next is refused.
    if (m_clients.size() >= 1000) return oauthError(400, "invalid_client_metadata", QStringLiteral("Too many clients."));
    const QString id = secret("client-");
    m_clients.insert(id, client);
    // The answer repeats what was stored, which may differ from the request: a blank name comes
    // back as "Agent".
    return Answer::json(201, compactJson(QJsonObject{
                                 {QStringLiteral("client_id"), id},
                                 {QStringLiteral("client_id_issued_at"), QDateTime::currentSecsSinceEpoch()},
                                 {QStringLiteral("client_name"), client.name},
                                 {QStringLiteral("redirect_uris"), QJsonArray::fromStringList(client.redirectUris)},
                                 {QStringLiteral("grant_types"),
                                  QJsonArray{QStringLiteral("authorization_code"), QStringLiteral("refresh_token")}},
                                 {QStringLiteral("response_types"), QJsonArray{QStringLiteral("code")}},
                                 {QStringLiteral("token_endpoint_auth_method"), QStringLiteral("none")}}))
        .header("Cache-Control", "no-store");
}

// ---- Authorization ----

std::optional<QString> StandinMcp::checkRequest(const Request& request) const
{
    // Has to pass before an answer is sent to the redirect address, since that address is trusted
    // by virtue of its registration. It is compared as text, so a different port or a trailing
    // slash makes it another address.
    const auto client = m_clients.constFind(request.clientId);
    if (client == m_clients.constEnd()) return QStringLiteral("This agent is not registered with the server.");
    if (!client->redirectUris.contains(request.redirectUri))
        return QStringLiteral("The agent's return address is not one it registered.");
    return std::nullopt;
}

QString StandinMcp::answerRequest(const Request& request, const QString& email, bool approve, const QString& workspaceId,
                                  bool allowWrite)
{
    // Returns an address rather than an answer, because authorize() redirects to it while
    // consent() hands it over as JSON. A denial needs no workspace and is settled first.
    if (!approve)
        return withQuery(request.redirectUri, {{QStringLiteral("error"), QStringLiteral("access_denied")},
                                               {QStringLiteral("state"), request.state}});
    // The workspace id comes from the request, so it is looked up among the user's own workspaces
    // before a grant is made for it.
    bool member = false;
    for (const auto& workspace : m_account.workspaces(email)) member = member || workspace.id == workspaceId;
    if (!member)
        return withQuery(request.redirectUri, {{QStringLiteral("error"), QStringLiteral("invalid_request")},
                                               {QStringLiteral("error_description"), QStringLiteral("No such workspace.")},
                                               {QStringLiteral("state"), request.state}});
    const QString code = secret("code-");
    // The code remembers what token() has to compare later: client, redirect address and
    // challenge. The session id stays empty, which tells issue() to create the session once the
    // code is redeemed.
    m_codes.insert(code, Code{.grant = Grant{.email = email,
                                             .workspaceId = workspaceId,
                                             .canWrite = allowWrite,
                                             .clientId = request.clientId,
                                             .sessionId = {}},
                              .redirectUri = request.redirectUri,
                              .codeChallenge = request.codeChallenge,
                              .expiresAt = QDateTime::currentDateTimeUtc().addSecs(m_lifetimes.codeSeconds)});
    return withQuery(request.redirectUri, {{QStringLiteral("code"), code}, {QStringLiteral("state"), request.state}});
}

Answer StandinMcp::authorize(const RecordedRequest& request)
{
    // The parameters come in the query; the page's answer adds its own in the body.
    QUrlQuery params = formOf(request.query);
    // Kept apart from the merged parameters. E-mail, password, ticket and decision are read from
    // here, so they count only when they come in the body.
    const QUrlQuery posted = request.method == "POST" ? formOf(request.body) : QUrlQuery();
    // The query wins when both name a key. The page's forms post without a query, so there the
    // hidden fields supply the request. Items are copied in encoded form, because addQueryItem()
    // expects them that way.
    for (const auto& [key, value] : posted.queryItems(QUrl::FullyEncoded))
        if (!params.hasQueryItem(key)) params.addQueryItem(key, value);
    Request asked{.clientId = field(params, "client_id"),
                  .redirectUri = field(params, "redirect_uri"),
                  .codeChallenge = field(params, "code_challenge"),
                  .state = field(params, "state"),
                  .scope = field(params, "scope"),
                  .resource = field(params, "resource")};
    // Answered with a page instead of a redirect, because the return address has not been
    // confirmed as the client's own.
    if (const auto problem = checkRequest(asked))
        return page(400, QStringLiteral("Cannot sign in the agent"), QStringLiteral("<p>") + problem->toHtmlEscaped() + QStringLiteral("</p>"));
    // From here on the return address is known to be registered, so problems are reported to the
    // agent there, together with its state.
    const auto refuse = [&](const char* error, const QString& description) {
        return redirect(withQuery(asked.redirectUri, {{QStringLiteral("error"), QLatin1String(error)},
                                                      {QStringLiteral("error_description"), description},
                                                      {QStringLiteral("state"), asked.state}}));
    };
    if (field(params, "response_type") != QLatin1String("code"))
        return refuse("unsupported_response_type", QStringLiteral("Only the code flow is offered."));
    // The challenge is required because clients have no secret: it ties the code to the agent that
    // asked for it.
    if (asked.codeChallenge.isEmpty() || field(params, "code_challenge_method") != QLatin1String("S256"))
        return refuse("invalid_request", QStringLiteral("A PKCE challenge with S256 is needed."));

    const QString clientName = m_clients.value(asked.clientId).name;
    // Carries the authorization request through each form, since the server keeps no state for a
    // page before sign-in. The response type and the method are written as constants, having just
    // been checked to be these values.
    const QString requestFields = hidden("client_id", asked.clientId) + hidden("redirect_uri", asked.redirectUri)
                                + hidden("response_type", QStringLiteral("code"))
                                + hidden("code_challenge", asked.codeChallenge)
                                + hidden("code_challenge_method", QStringLiteral("S256")) + hidden("state", asked.state)
                                + hidden("scope", asked.scope) + hidden("resource", asked.resource);
    // The form is the same for the first visit and for a failed attempt; a problem text adds a
    // line and turns the status from 200 to 401.
    const auto signInPage = [&](const QString& problem) {
        return page(problem.isEmpty() ? 200 : 401, QStringLiteral("Sign in to Quorvel"),
                    QStringLiteral("<p>") + clientName.toHtmlEscaped()
                        + QStringLiteral(" asks to use your Quorvel account.</p>")
                        + (problem.isEmpty() ? QString() : QStringLiteral("<p><strong>") + problem.toHtmlEscaped() + QStringLiteral("</strong></p>"))
                        + QStringLiteral("<form method=\"post\" action=\"/oauth/authorize\">") + requestFields
                        + QStringLiteral("<p><label>E-mail<br><input name=\"email\" type=\"email\" autocomplete=\"username\"></label></p>"
                                         "<p><label>Password<br><input name=\"password\" type=\"password\" autocomplete=\"current-password\"></label></p>"
                                         "<p><button type=\"submit\">Sign In</button></p></form>"));
    };
    if (request.method == "GET") return signInPage({});

    // The user: a ticket of this page, or the account's own e-mail and password.
    QString email;
    // A ticket stands for a sign-in that already succeeded, so the consent form need not carry the
    // password. It counts only for the client, redirect address and challenge it was made for, and
    // until it expires.
    if (const QString ticket = field(posted, "ticket"); !ticket.isEmpty()) {
        const auto found = m_tickets.constFind(ticket);
        if (found == m_tickets.constEnd() || found->expiresAt < QDateTime::currentDateTimeUtc()
            || found->request.clientId != asked.clientId || found->request.redirectUri != asked.redirectUri
            || found->request.codeChallenge != asked.codeChallenge)
            return signInPage(QStringLiteral("The page expired. Sign in again."));
        // The e-mail is copied before the entry goes. Erasing it makes the ticket good for one
        // post.
        email = found->email;
        m_tickets.erase(found);
    } else {
        // Spaces around the e-mail are dropped, while the password is checked exactly as typed.
        email = field(posted, "email").trimmed();
        if (email.isEmpty() || !m_auth.checkPassword(email, field(posted, "password")))
            return signInPage(QStringLiteral("The e-mail address or the password is wrong."));
    }

    // A post from the sign-in form has no decision and goes on to the choice below. So does an
    // "allow" without a workspace, which shows the choice again with a fresh ticket.
    const QString decision = field(posted, "decision");
    if (decision == QLatin1String("deny")) return redirect(answerRequest(asked, email, false, {}, false));
    // A browser leaves an unticked checkbox out of the form, so a non-empty allowWrite means that
    // it was ticked. Posting the password together with a decision finishes in a single step.
    if (decision == QLatin1String("allow") && !field(posted, "workspaceId").isEmpty())
        return redirect(answerRequest(asked, email, true, field(posted, "workspaceId"),
                                      !field(posted, "allowWrite").isEmpty()));

    // Signed in: the choice of workspace and access.
    const QString ticket = secret("ticket-");
    // The ticket lives as long as an authorization code would, which is the time the user has to
    // decide.
    m_tickets.insert(ticket, Ticket{.request = asked,
                                    .email = email,
                                    .expiresAt = QDateTime::currentDateTimeUtc().addSecs(m_lifetimes.codeSeconds)});
    QString workspaces;
    bool first = true;
    // The first workspace is preselected, so pressing Allow straight away names one if the user
    // has at least one.
    for (const auto& workspace : m_account.workspaces(email)) {
        workspaces += QStringLiteral("<p><label><input type=\"radio\" name=\"workspaceId\" value=\"%1\"%2> %3</label></p>")
                          .arg(workspace.id.toHtmlEscaped(), first ? QStringLiteral(" checked") : QString(),
                               workspace.name.toHtmlEscaped());
        first = false;
    }
    // The client's name is not escaped in the title, since page() does that and a second pass
    // would show the escapes. In the body it has to be escaped here.
    return page(200, QStringLiteral("Allow ") + clientName + QStringLiteral("?"),
                QStringLiteral("<p>") + clientName.toHtmlEscaped()
                    + QStringLiteral(" will read your time in the workspace you choose and propose time that waits for "
                                     "your review.</p><form method=\"post\" action=\"/oauth/authorize\">")
                    + requestFields + hidden("ticket", ticket) + workspaces
                    + QStringLiteral("<p><label><input type=\"checkbox\" name=\"allowWrite\" value=\"on\"> It may also "
                                     "change things</label></p><p><button name=\"decision\" value=\"allow\">Allow</button> "
                                     "<button name=\"decision\" value=\"deny\">Deny</button></p></form>"));
}

std::optional<QString> StandinMcp::userFromBearer(const RecordedRequest& request) const
{
    // Looks the token up among the account's own sign-ins. An agent's access token is kept in
    // m_access, which is not asked here. The 7 skips "Bearer ".
    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    return authorization.startsWith("Bearer ") ? m_auth.userForAccessToken(authorization.mid(7)) : std::nullopt;
}

Answer StandinMcp::preview(const RecordedRequest& request)
{
    // Describes the request to a signed-in app before the user decides. It stores nothing and
    // makes no code, so it can be repeated.
    if (!userFromBearer(request)) return titledProblem(401, QStringLiteral("Unauthorized"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // The names are the app's camel-case ones, not the underscored ones of the OAuth query.
    const Request asked{.clientId = textMember(body, "clientId"),
                        .redirectUri = textMember(body, "redirectUri"),
                        .codeChallenge = textMember(body, "codeChallenge"),
                        .state = textMember(body, "state"),
                        .scope = textMember(body, "scope"),
                        .resource = textMember(body, "resource")};
    if (const auto problem = checkRequest(asked)) return fieldProblem(QStringLiteral("clientId"), *problem);
    const QUrl redirectUrl(asked.redirectUri);
    // An empty scope counts as asking to write, since the agent set itself no limit. "read write"
    // gives true and "read" gives false; the scope is split at spaces, so a longer word that
    // contains "write" does not count.
    return Answer::json(200, compactJson(QJsonObject{
                                 {QStringLiteral("clientName"), m_clients.value(asked.clientId).name},
                                 {QStringLiteral("redirectHost"), redirectUrl.host()},
                                 {QStringLiteral("localRedirect"), isLoopbackHost(redirectUrl.host())},
                                 {QStringLiteral("asksToWrite"),
                                  asked.scope.isEmpty() || asked.scope.split(u' ').contains(QStringLiteral("write"))}}));
}

Answer StandinMcp::consent(const RecordedRequest& request)
{
    const auto email = userFromBearer(request);
    if (!email) return titledProblem(401, QStringLiteral("Unauthorized"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Checked on its own, so that a missing request is reported as such and not as an unregistered
    // agent.
    if (!body.value(QStringLiteral("request")).isObject())
        return fieldProblem(QStringLiteral("request"), QStringLiteral("Give the authorization request."));
    const QJsonObject r = body.value(QStringLiteral("request")).toObject();
    const Request asked{.clientId = textMember(r, "clientId"),
                        .redirectUri = textMember(r, "redirectUri"),
                        .codeChallenge = textMember(r, "codeChallenge"),
                        .state = textMember(r, "state"),
                        .scope = textMember(r, "scope"),
                        .resource = textMember(r, "resource")};
    if (const auto problem = checkRequest(asked)) return fieldProblem(QStringLiteral("request"), *problem);
    // Protocol errors go into the redirect address and the answer itself is still a 200, because
    // it is the agent and not the app that has to learn of them.
    const auto refused = [&](const char* error, const QString& description) {
        return withQuery(asked.redirectUri, {{QStringLiteral("error"), QLatin1String(error)},
                                             {QStringLiteral("error_description"), description},
                                             {QStringLiteral("state"), asked.state}});
    };
    QString location;
    // The same two checks as in authorize(), made before the decision is looked at.
    if (textMember(r, "responseType") != QLatin1String("code"))
        location = refused("unsupported_response_type", QStringLiteral("Only the code flow is offered."));
    else if (asked.codeChallenge.isEmpty() || textMember(r, "codeChallengeMethod") != QLatin1String("S256"))
        location = refused("invalid_request", QStringLiteral("A PKCE challenge with S256 is needed."));
    else {
        // Without a chosen workspace the account's default is used. If there is none either, the
        // id stays empty and answerRequest() looks that up like another id.
        QString workspaceId = textMember(body, "workspaceId");
        if (workspaceId.isEmpty()) workspaceId = m_account.defaultWorkspaceId(*email).value_or(QString());
        // A missing or non-boolean "approve" reads as false and so counts as a denial; a missing
        // "allowWrite" gives read access.
        location = answerRequest(asked, *email, body.value(QStringLiteral("approve")).toBool(), workspaceId,
                                 body.value(QStringLiteral("allowWrite")).toBool());
    }
    return Answer::json(200, compactJson(QJsonObject{{QStringLiteral("redirectUrl"), location}}));
}

// ---- Tokens ----

Answer StandinMcp::issue(const Grant& given, const QString& refreshToken)
{
    // Serves both ways to a token. A redeemed code comes without a refresh token and without a
    // session id, a renewal with both.
    Grant grant = given;
    // The session is created once, at the first exchange, and its id stays in the grant through
    // later renewals. The agent thus remains one entry among the account's sessions, under the
    // name it registered.
    if (grant.sessionId.isEmpty()) {
        StandinSessions::Session session;
        session.deviceName = m_clients.value(grant.clientId).name;
        session.signedInAt = QDateTime::currentDateTimeUtc();
        session.lastActiveAt = session.signedInAt;
        StandinSessions::Agent agent{.workspaceId = grant.workspaceId, .workspaceName = {}, .canWrite = grant.canWrite};
        // The name is taken over as it is now; for a workspace no longer found it stays empty.
        for (const auto& workspace : m_account.workspaces(grant.email))
            if (workspace.id == grant.workspaceId) agent.workspaceName = workspace.name;
        session.agent = agent;
        grant.sessionId = m_sessions.addSession(grant.email, session);
    }
    // The old refresh token ends as the new one begins, so each can be used for one renewal.
    if (!refreshToken.isEmpty()) m_grants.remove(refreshToken);
    const QString refresh = secret("agent-refresh-");
    const QString access = secret("agent-access-");
    m_grants.insert(refresh, grant);
    // The access token stores its refresh token instead of a copy of the grant. Removing the grant
    // is therefore enough to make the access token useless.
    m_access.insert(access, AccessToken{refresh, QDateTime::currentDateTimeUtc().addSecs(m_lifetimes.accessSeconds)});
    return Answer::json(200, compactJson(QJsonObject{
                                 {QStringLiteral("access_token"), access},
                                 {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                 {QStringLiteral("expires_in"), m_lifetimes.accessSeconds},
                                 {QStringLiteral("refresh_token"), refresh},
                                 {QStringLiteral("scope"), grant.canWrite ? QStringLiteral("read write") : QStringLiteral("read")}}))
        .header("Cache-Control", "no-store");
}

Answer StandinMcp::token(const RecordedRequest& request)
{
    const QUrlQuery form = formOf(request.body);
    const QString grantType = field(form, "grant_type");
    if (grantType == QLatin1String("authorization_code")) {
        const auto found = m_codes.constFind(field(form, "code"));
        if (found == m_codes.constEnd()) return oauthError(400, "invalid_grant", QStringLiteral("The code is not known."));
        // Copied because erasing the entry ends the iterator, and the values are needed for the
        // checks that follow.
        const Code code = *found;
        m_codes.erase(found); // once, whatever follows
        // The code must come from the client it was made for, with the same redirect address, and
        // with the verifier whose hash is the stored challenge. A failed try uses the code up too,
        // so the agent has to ask for authorization again.
        if (code.expiresAt < QDateTime::currentDateTimeUtc() || code.grant.clientId != field(form, "client_id")
            || code.redirectUri != field(form, "redirect_uri")
            || challengeOf(field(form, "code_verifier")) != code.codeChallenge)
            return oauthError(400, "invalid_grant", QStringLiteral("The code does not match this request."));
        return issue(code.grant);
    }
    if (grantType == QLatin1String("refresh_token")) {
        const QString refresh = field(form, "refresh_token");
        const auto found = m_grants.constFind(refresh);
        // The session has to be live as well, so an agent signed out in the account cannot renew
        // its access.
        if (found == m_grants.constEnd() || found->clientId != field(form, "client_id")
            || !m_sessions.use(found->email, found->sessionId))
            return oauthError(400, "invalid_grant", QStringLiteral("The refresh token is not live."));
        // A copy, because issue() removes this very entry from m_grants before it inserts the new
        // one.
        const Grant grant = *found;
        // Access tokens from the old refresh token end at once, even if their time is not up.
        m_access.removeIf([&](QHash<QString, AccessToken>::iterator it) { return it.value().refreshToken == refresh; });
        return issue(grant, refresh);
    }
    return oauthError(400, "unsupported_grant_type");
}

const StandinMcp::Grant* StandinMcp::grantFor(const RecordedRequest& request)
{
    // The result points into m_grants and holds only until that hash changes. It is null for a
    // missing, unknown or expired token alike, and endpoint() tells those cases apart by the
    // header alone.
    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    if (!authorization.startsWith("Bearer ")) return nullptr;
    const auto access = m_access.constFind(QString::fromUtf8(authorization.mid(7)));
    if (access == m_access.constEnd() || access->expiresAt < QDateTime::currentDateTimeUtc()) return nullptr;
    // The second step of the lookup, from the access token's refresh token to the grant.
    const auto grant = m_grants.constFind(access->refreshToken);
    if (grant == m_grants.constEnd()) return nullptr;
    if (!m_sessions.use(grant->email, grant->sessionId)) {
        // Signed out in the account: the agent's tokens end.
        const QString refresh = access->refreshToken;
        // Works on a copy of the refresh token, because the entry it was read from is among those
        // erased here.
        m_access.removeIf([&](QHash<QString, AccessToken>::iterator it) { return it.value().refreshToken == refresh; });
        m_grants.remove(refresh);
        return nullptr;
    }
    return &*grant;
}

// ---- The endpoint ----

Answer StandinMcp::endpoint(const RecordedRequest& request, const QString& base)
{
    const Grant* grant = grantFor(request);
    if (!grant) {
        // The challenge tells a new agent where to begin: the metadata named here leads to the
        // authorization server. The error is added when an Authorization header came, so a first
        // contact differs from a token that is no longer good.
        QByteArray challenge = "Bearer resource_metadata=\"" + base.toUtf8() + "/.well-known/oauth-protected-resource\"";
        if (request.header("Authorization")) challenge += ", error=\"invalid_token\"";
        return Answer::json(401, compactJson(QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_token")}}))
            .header("WWW-Authenticate", challenge);
    }
    const QByteArray sessionId = request.header("Mcp-Session-Id").value_or(QByteArray());
    if (request.method == "DELETE") {
        // remove() reports whether the session existed, so ending the same session twice gives 204
        // and then 404.
        if (sessionId.isEmpty() || !m_mcpSessions.remove(sessionId)) return Answer::empty(404);
        return Answer::empty(204);
    }
    if (request.method != "POST") return Answer::empty(405).header("Allow", "POST, DELETE");
    // The header is optional. If it is there, it has to name a version from the list.
    if (const auto version = request.header("MCP-Protocol-Version");
        version && !protocolVersions.contains(QString::fromUtf8(*version)))
        return Answer::json(400, compactJson(rpcError(QJsonValue(), -32600, QStringLiteral("Unsupported protocol version."))));
    // A request without a session id is served too, but one that names an ended session gets a
    // 404, after which a client is expected to initialize again.
    if (!sessionId.isEmpty() && !m_mcpSessions.contains(sessionId))
        return Answer::json(404, compactJson(rpcError(QJsonValue(), -32001, QStringLiteral("The session ended."))));

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // A valid document is an object for a single message or an array for a batch. No id can be
    // read from a broken body, so the error carries a null one.
    if (error.error != QJsonParseError::NoError || (!document.isObject() && !document.isArray()))
        return Answer::json(400, compactJson(rpcError(QJsonValue(), -32700, QStringLiteral("Parse error"))));

    QByteArray newSession;
    bool initialized = false;
    QJsonArray answers;
    // A single message is handled as a batch of one, so the loop below serves both forms.
    const QJsonArray messages = document.isArray() ? document.array() : QJsonArray{document.object()};
    for (const QJsonValue& message : messages) {
        const QJsonObject answer = message.isObject()
                                     ? call(message.toObject(), *grant, newSession, initialized)
                                     : rpcError(QJsonValue(), -32600, QStringLiteral("Invalid Request"));
        // An empty object means that the message wants no answer. A batch of a notification and a
        // ping thus yields an array with one answer.
        if (!answer.isEmpty()) answers.append(answer);
    }
    // With nothing to answer the status is 202 and there is no body. Otherwise the answer takes
    // the form of the request: an array for an array, even with one element, and a plain object
    // for an object.
    Answer answer = answers.isEmpty() ? Answer::empty(202)
                                      : Answer::json(200, document.isArray() ? compactJson(answers)
                                                                             : compactJson(answers.first().toObject()));
    // The session id is sent once, with the answer to initialize; the client repeats it in later
    // requests.
    if (initialized) answer.header("Mcp-Session-Id", newSession);
    return answer;
}

QJsonObject StandinMcp::call(const QJsonObject& message, const Grant& grant, QByteArray& sessionId, bool& initialized)
{
    if (!message.contains(QStringLiteral("method"))) return {}; // the client's answer to a request of ours
    const bool notification = !message.contains(QStringLiteral("id"));
    // A notification has no id and gets no answer, not even an error for an unknown method. Since
    // this comes before the methods are told apart, an initialize without an id starts no session.
    if (notification) return {};
    const QJsonValue id = message.value(QStringLiteral("id"));
    // A null id is present but neither text nor number, so it is refused as invalid instead of
    // being taken for a notification. An acceptable id is returned even when the version is wrong.
    if (message.value(QStringLiteral("jsonrpc")) != QLatin1String("2.0") || !(id.isString() || id.isDouble()))
        return rpcError(id.isString() || id.isDouble() ? id : QJsonValue(), -32600, QStringLiteral("Invalid Request"));
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();

    if (method == QLatin1String("initialize")) {
        const QString asked = params.value(QStringLiteral("protocolVersion")).toString();
        // The new session id goes back through the reference parameter, because it belongs in a
        // header and not in the JSON answer.
        sessionId = secret("mcp-").toLatin1();
        m_mcpSessions.insert(sessionId);
        initialized = true;
        // A listed version is confirmed as asked. For another, or for none, the first of the list
        // is offered and the client has to decide whether it can go on.
        return rpcResult(id, {{QStringLiteral("protocolVersion"),
                               protocolVersions.contains(asked) ? asked : protocolVersions.first()},
                              {QStringLiteral("capabilities"),
                               QJsonObject{{QStringLiteral("tools"), QJsonObject{{QStringLiteral("listChanged"), false}}}}},
                              {QStringLiteral("serverInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("quorvel")},
                                                                         {QStringLiteral("title"), QStringLiteral("Quorvel")},
                                                                         {QStringLiteral("version"), QStringLiteral("1.0.0")}}},
                              {QStringLiteral("instructions"),
                               QStringLiteral("Propose the time the user worked with you as entries; the user reviews "
                                              "each proposal in Quorvel before anything is saved.")}});
    }
    if (method == QLatin1String("ping")) return rpcResult(id, {});
    if (method == QLatin1String("tools/list"))
        return rpcResult(id, {{QStringLiteral("tools"), QJsonArray{proposeToolDescription()}}});
    if (method != QLatin1String("tools/call")) return rpcError(id, -32601, QStringLiteral("Method not found"));

    // A wrong tool name is an error of the protocol. Problems with the entries are returned
    // further down as a tool result, where the agent's model can read them and try again.
    if (params.value(QStringLiteral("name")).toString() != proposeTool())
        return rpcError(id, -32602, QStringLiteral("Unknown tool: ") + params.value(QStringLiteral("name")).toString());
    const QJsonObject arguments = params.value(QStringLiteral("arguments")).toObject();
    const auto toolError = [&](const QString& text) {
        return rpcResult(id, {{QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                                {QStringLiteral("text"), text}}}},
                              {QStringLiteral("isError"), true}});
    };
    // Anything but an array becomes an empty one and gets the same message as an empty list.
    const QJsonArray entries = arguments.value(QStringLiteral("entries")).toArray();
    if (entries.isEmpty()) return toolError(QStringLiteral("Give one or more entries to propose."));
    // 50 entries pass and 51 are refused as a whole, before a proposal is made.
    if (entries.size() > 50) return toolError(QStringLiteral("Propose at most 50 entries at a time."));
    // The workspace comes from the grant and not from the arguments, so an agent stays in the one
    // the user chose. Other arguments than the entries are not passed on.
    const QJsonObject plan = m_proposals.proposeEntries(grant.workspaceId, QJsonObject{{QStringLiteral("entries"), entries}},
                                                        m_clients.value(grant.clientId).name);
    // The plan lists what was proposed and what was refused, and the text below counts from it.
    const qsizetype made = plan.value(QStringLiteral("proposals")).toArray().size();
    QString text = made == 0 ? QStringLiteral("Nothing was proposed.")
                 : made == 1 ? QStringLiteral("Proposed 1 entry; it waits for the user's review in Quorvel.")
                             : QStringLiteral("Proposed %1 entries; they wait for the user's review in Quorvel.").arg(made);
    // Refusals are added one per line with their index and reason. If two of three entries are
    // proposed, the text says "Proposed 2 entries" and then names the refused one.
    for (const QJsonValue& refusal : plan.value(QStringLiteral("refused")).toArray())
        text += QStringLiteral("\nEntry %1 was refused: %2")
                    .arg(refusal.toObject().value(QStringLiteral("index")).toInt())
                    .arg(refusal.toObject().value(QStringLiteral("reason")).toString());
    // The text is meant for reading and the plan repeats the same outcome as data. The result
    // counts as an error only when nothing was proposed; a partial success does not.
    return rpcResult(id, {{QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                            {QStringLiteral("text"), text}}}},
                          {QStringLiteral("structuredContent"), plan},
                          {QStringLiteral("isError"), made == 0}});
}

} // namespace QuorvelStandin
