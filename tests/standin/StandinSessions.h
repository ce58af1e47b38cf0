#pragma once

#include "standin/StandinServer.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace QuorvelStandin {

class StandinAuth;

// The user's sign-ins as the account lists them, behind StandinAuth's bearer
// tokens: GET /api/me/sessions (the seeded sessions of the token's user, in
// the order they were added), DELETE /api/me/sessions/<id> (204, or 404 for
// an id the user does not have) and POST /api/me/sessions/revoke-others
// (204; keeps the sessions marked current). Tests seed the sessions; a
// current one seeded without a device name is listed with the name that the
// asking token's sign-in sent.
class StandinSessions {
public:
    struct Agent {
        QString workspaceId;
        QString workspaceName;
        bool canWrite = false;
    };
    struct Session {
        QString id; // empty: one is made
        std::optional<QString> deviceName;
        QDateTime signedInAt; // invalid: lastActiveAt
        QDateTime lastActiveAt;
        bool isCurrent = false;
        std::optional<Agent> agent; // set: a coding agent's sign-in
    };

    explicit StandinSessions(const StandinAuth& auth) : m_auth(auth) {}

    // Adds a sign-in of the user; returns its id.
    QString addSession(const QString& email, Session session);
    QList<Session> sessions(const QString& email) const { return m_sessions.value(email); }
    // Whether the user's sign-in is still there (not signed out); a live one
    // is marked used now.
    bool use(const QString& email, const QString& id);
    // Signs the user out everywhere but the sessions marked current, as
    // revoke-others and a password change do.
    void revokeOthers(const QString& email);
    // Revoke requests seen, by session id, in order (found or not).
    QStringList revoked() const { return m_revoked; }

    std::optional<Answer> handle(const RecordedRequest& request);

private:
    const StandinAuth& m_auth;
    QHash<QString, QList<Session>> m_sessions;
    QStringList m_revoked;
    int m_made = 0;
};

} // namespace QuorvelStandin
