#pragma once

#include "standin/StandinServer.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace QuorvelStandin {

class StandinAgentActivity;
class StandinAuth;
class StandinTimeEntries;

// The signed-in user's side of the stateful stand-in: the server description,
// the user record with its organization and workspaces, creating a workspace,
// the default workspace and the running entry. Everything but the server
// description needs a live access token from StandinAuth ("Bearer <token>");
// a missing, unknown or expired one is a 401 problem.
//
// The account's own changes: PUT /api/me/profile (fullName, not blank, and
// timeZone, kept as given), POST /api/me/password (400 with a field error for
// "currentPassword" when it is wrong, for "newPassword" under 8 characters;
// else 204, and every other token of the user is revoked), POST
// /api/me/delete (an account with a password needs it: 400 with a field error
// for "password"; else 204, and the user and its tokens are gone) and GET
// /api/me/export (fixed bytes with a Content-Disposition).
class StandinAccount {
public:
    struct Workspace {
        QString id;
        QString name;
        QString role = QStringLiteral("admin");
    };

    explicit StandinAccount(StandinAuth& auth);

    // GET /api/server answers this object. By default registration is open
    // and one provider ("github", "GitHub") is offered.
    void setServer(QJsonObject server) { m_server = std::move(server); }

    // The answer when the request is one of the account operations.
    std::optional<Answer> handle(const RecordedRequest& request);

    // The user's workspaces (made on first use: two of them), in order.
    QList<Workspace> workspaces(const QString& email);
    std::optional<QString> defaultWorkspaceId(const QString& email);
    // Gives the user these workspaces in place of the made ones; the first
    // becomes the default.
    void setWorkspaces(const QString& email, QList<Workspace> workspaces);
    // The rest of the user's record, for the next requests: the default
    // workspace (not checked against the user's workspaces, so it may name
    // one the user does not have; none leaves it out) and the first weekday
    // of the preferences ("weekStart", 1 unless set).
    void setDefaultWorkspaceId(const QString& email, std::optional<QString> workspaceId);
    void setWeekStart(const QString& email, int weekStart);
    // Preferences laid over the made ones (key by key), for the next requests:
    // {"pomodoroEnabled": true, "timeFormat": "12h"}. PUT /api/me/preferences
    // lays the fields it is given over them the same way and answers the
    // user's record; a field of the wrong type is a 400 field problem.
    void setPreferences(const QString& email, const QJsonObject& preferences);
    // The running entry: one set here as a TimeEntryResponse body, else the
    // first entry without a stop in the user's workspaces among `entries`.
    void setRunningEntry(const QString& email, std::optional<QByteArray> entryJson);
    void setTimeEntries(const StandinTimeEntries* entries) { m_timeEntries = entries; }
    // The user's record carries the agent-activity settings kept there.
    void setAgentActivity(const StandinAgentActivity* activity) { m_agentActivity = activity; }
    // The user's passkeys as the list answers them ({"id", "name",
    // "createdAt"}), in order: GET /api/me/passkeys lists them, DELETE
    // /api/me/passkeys/<id> removes one (404 problem when it has no such id).
    void setPasskeys(const QString& email, QList<QJsonObject> passkeys) { user(email).passkeys = std::move(passkeys); }
    // The user's time zone as /api/me answers it (Europe/Berlin unless set).
    void setTimeZone(const QString& email, QString zone) { user(email).timeZone = std::move(zone); }
    QList<QJsonObject> passkeys(const QString& email) { return user(email).passkeys; }
    // The user's record says whether the account has a password (true unless set).
    void setHasPassword(const QString& email, bool hasPassword) { user(email).hasPassword = hasPassword; }
    // The user's record as GET /api/me answers it.
    QJsonObject record(const QString& email) { return meObject(email); }
    // The user's id (the user is made on first use).
    QString userId(const QString& email) { return user(email).id; }
    // The zone of every user's record until PUT /api/me/profile sets another.
    static QString timeZone() { return QStringLiteral("Europe/Berlin"); }
    // The bytes GET /api/me/export answers (with a Content-Disposition that
    // names exportFileName()): the user's profile and the entries of the
    // user's workspaces, as JSON.
    QByteArray exportBytes(const QString& email);
    static QString exportFileName() { return QStringLiteral("quorvel-export.json"); }
    // Runs after a password change and before its answer, with the user and
    // the access token of the request (the sessions' part signs the others out).
    void setOnPasswordChanged(std::function<void(const QString& email, const QByteArray& token)> hook)
    {
        m_onPasswordChanged = std::move(hook);
    }

    // The state kept between runs of the stand-in program (its --state
    // file): a JSON object that restore() reads back.
    QJsonObject snapshot() const;
    void restore(const QJsonObject& state);
private:
    struct User {
        QString id;
        QString organizationId;
        QList<Workspace> workspaces;
        std::optional<QString> defaultWorkspaceId;
        std::optional<QByteArray> runningEntry;
        int weekStart = 1;
        QJsonObject preferences;
        QList<QJsonObject> passkeys;
        bool hasPassword = true;
        std::optional<QString> timeZone;
    };

    User& user(const QString& email);
    QJsonObject meObject(const QString& email);

    StandinAuth& m_auth;
    const StandinTimeEntries* m_timeEntries = nullptr;
    const StandinAgentActivity* m_agentActivity = nullptr;
    QJsonObject m_server;
    QHash<QString, User> m_users;
    std::function<void(const QString&, const QByteArray&)> m_onPasswordChanged;
};

} // namespace QuorvelStandin
