#pragma once

#include "standin/StandinServer.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace QuorvelStandin {

class StandinAuth;
class StandinTimeEntries;

// The stand-in's agent-activity store per user, behind StandinAuth's bearer
// tokens (a missing or unknown token is a 401):
// - the settings, shown as "agentActivity" in the user's record (StandinAccount)
//   and changed by PUT /api/me/agent-activity/settings {"sync","titles"};
//   turning sync on sets "syncedSince" to the present time, turning it off
//   clears it and the uploaded sessions;
// - PUT …/sessions {"deviceId","sessions"}: kept by session id with the
//   device id; answers {"saved": n}; 400 for a session without "sessionId"
//   or "source", 409 while sync is off;
// - the ignored repositories: GET …/ignored, PUT and DELETE …/ignored/{hash}
//   (204);
// - the repository links, one row per repository and workspace, listed in
//   the order they were first put: GET …/links (those without a project only
//   with includeNoProject=true), PUT /api/workspaces/{id}/agent-activity/links
//   (204; replaces the row of that repository in that workspace);
// - the dismissed split suggestions: GET …/dismissals, and POST
//   /api/workspaces/{id}/time-entries/{entry}/split-suggestion/dismiss (204;
//   404 for an entry StandinTimeEntries does not hold).
class StandinAgentActivity {
public:
    struct Settings {
        bool sync = false;
        bool titles = false;
        std::optional<QDateTime> syncedSince;
    };
    struct Session {
        QString deviceId;
        QJsonObject record; // as uploaded
    };

    StandinAgentActivity(const StandinAuth& auth, const StandinTimeEntries& entries)
        : m_auth(auth), m_entries(entries)
    {
    }

    std::optional<Answer> handle(const RecordedRequest& request);

    // "agentActivity" of the user's record.
    QJsonObject settingsObject(const QString& email) const;
    void setSettings(const QString& email, Settings settings) { m_users[email].settings = std::move(settings); }
    Settings settings(const QString& email) const { return m_users.value(email).settings; }
    // Uploaded sessions by session id.
    QMap<QString, Session> sessions(const QString& email) const { return m_users.value(email).sessions; }
    QSet<QString> ignored(const QString& email) const { return m_users.value(email).ignored; }
    // Links by repository identity: the first listed row of each.
    QMap<QString, QJsonObject> links(const QString& email) const;
    // Every row, as listed.
    QList<QJsonObject> linkRows(const QString& email) const { return m_users.value(email).links; }
    QSet<QString> dismissed(const QString& email) const { return m_users.value(email).dismissed; }
    void setIgnored(const QString& email, QSet<QString> hashes) { m_users[email].ignored = std::move(hashes); }
    void setLinks(const QString& email, QMap<QString, QJsonObject> links) { m_users[email].links = links.values(); }
    void setLinkRows(const QString& email, QList<QJsonObject> rows) { m_users[email].links = std::move(rows); }
    void setDismissed(const QString& email, QSet<QString> entryIds) { m_users[email].dismissed = std::move(entryIds); }

private:
    struct User {
        Settings settings;
        QMap<QString, Session> sessions;
        QSet<QString> ignored;
        QList<QJsonObject> links;
        QSet<QString> dismissed;
    };

    Answer account(const RecordedRequest& request, User& user, const QList<QByteArray>& rest);
    Answer workspace(const RecordedRequest& request, User& user, const QString& workspaceId,
                     const QList<QByteArray>& rest);

    const StandinAuth& m_auth;
    const StandinTimeEntries& m_entries;
    QHash<QString, User> m_users; // by e-mail
};

} // namespace QuorvelStandin
