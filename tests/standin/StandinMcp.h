#pragma once

#include "standin/StandinServer.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace QuorvelStandin {

class StandinAccount;
class StandinAuth;
class StandinProposals;
class StandinSessions;

// The agents' side of the stand-in: the MCP endpoint that coding agents
// connect to, and the OAuth 2.1 sign-in that gives them its tokens.
//
// Sign-in (authorization code with PKCE S256 only, public clients):
// - GET /.well-known/oauth-protected-resource[/mcp]: the endpoint's
//   protected-resource metadata, naming this server as its authorization
//   server;
// - GET /.well-known/oauth-authorization-server: the server's metadata;
// - POST /oauth/register: dynamic client registration (201); redirect
//   addresses must be http on a loopback host or https;
// - GET /oauth/authorize: the page where the user signs in with the
//   account's own e-mail and password and picks the workspace and whether
//   the agent may change things; POST /oauth/authorize answers the page (or
//   a client that posts all fields at once) with 302 to the redirect address,
//   carrying a code or "access_denied";
// - POST /api/oauth/authorizations/preview and /api/oauth/authorizations:
//   the same consent for a signed-in user's bearer token (the web app's way),
//   answering the preview and {"redirectUrl"};
// - POST /oauth/token: a code (once, within 10 minutes, with its verifier,
//   client and redirect address) or a refresh token (rotated) for a pair of
//   agent tokens. Each grant is listed among the user's sign-ins as the
//   agent's (StandinSessions); signing it out there ends its tokens at once.
//
// The endpoint, POST /mcp (Streamable HTTP, JSON answers, no event stream):
// JSON-RPC 2.0 with initialize (a session id in "Mcp-Session-Id"), ping,
// tools/list and tools/call of "propose_entries", which proposes new entries
// to the grant's workspace (StandinProposals::proposeEntries) in the
// agent's name. Without a live agent token: 401 with a WWW-Authenticate that
// points to the metadata. GET /mcp is 405; DELETE /mcp ends the session.
//
// Only loopback hosts are served: a request whose Host (or Origin) names
// another host is refused with 421 (or 403), so a page elsewhere cannot
// reach the endpoint through a rebound name.
class StandinMcp {
public:
    struct Lifetimes {
        qint64 codeSeconds = 10 * 60;
        qint64 accessSeconds = 60 * 60;
    };

    StandinMcp(StandinAuth& auth, StandinAccount& account, StandinSessions& sessions, StandinProposals& proposals)
        : m_auth(auth), m_account(account), m_sessions(sessions), m_proposals(proposals)
    {
    }

    void setLifetimes(Lifetimes lifetimes) { m_lifetimes = lifetimes; }

    std::optional<Answer> handle(const RecordedRequest& request);

    // The tool's name, as agents list it.
    static QString proposeTool() { return QStringLiteral("propose_entries"); }

private:
    struct Client {
        QString name;
        QStringList redirectUris;
    };
    // What one consent asks: the authorization request's parameters.
    struct Request {
        QString clientId;
        QString redirectUri;
        QString codeChallenge;
        QString state;
        QString scope;
        QString resource;
    };
    struct Grant {
        QString email;
        QString workspaceId;
        bool canWrite = false;
        QString clientId;
        QString sessionId; // the user's sign-in that lists this agent
    };
    struct Code {
        Grant grant;
        QString redirectUri;
        QString codeChallenge;
        QDateTime expiresAt;
    };
    struct AccessToken {
        QString refreshToken;
        QDateTime expiresAt;
    };

    Answer protectedResource(const QString& base) const;
    Answer authorizationServer(const QString& base) const;
    Answer registerClient(const RecordedRequest& request);
    Answer authorize(const RecordedRequest& request);
    Answer preview(const RecordedRequest& request);
    Answer consent(const RecordedRequest& request);
    Answer token(const RecordedRequest& request);
    Answer endpoint(const RecordedRequest& request, const QString& base);

    // The request's problem before the redirect address is known good:
    // an error text for the user, else none.
    std::optional<QString> checkRequest(const Request& request) const;
    // The redirect address with the code for the user's answer, or with
    // "access_denied".
    QString answerRequest(const Request& request, const QString& email, bool approve, const QString& workspaceId,
                          bool allowWrite);
    std::optional<QString> userFromBearer(const RecordedRequest& request) const;
    // The grant of a live agent token.
    const Grant* grantFor(const RecordedRequest& request);
    Answer issue(const Grant& grant, const QString& refreshToken = {});
    QJsonObject call(const QJsonObject& message, const Grant& grant, QByteArray& sessionId, bool& initialized);

    Lifetimes m_lifetimes;
    StandinAuth& m_auth;
    StandinAccount& m_account;
    StandinSessions& m_sessions;
    StandinProposals& m_proposals;
    QHash<QString, Client> m_clients;
    struct Ticket {
        Request request;
        QString email;
        QDateTime expiresAt;
    };
    QHash<QString, Ticket> m_tickets;       // a signed-in consent page's ticket
    QHash<QString, Code> m_codes;
    QHash<QString, Grant> m_grants;         // refresh token → grant
    QHash<QString, AccessToken> m_access;   // access token → its refresh token
    QSet<QByteArray> m_mcpSessions;
};

} // namespace QuorvelStandin
