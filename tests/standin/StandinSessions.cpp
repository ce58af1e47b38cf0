/*
 * Keeps sign-in sessions in memory, one list per email, and answers the HTTP requests that list or
 * revoke them. A request passes through handle, which first matches path and method, then turns
 * the bearer token into an email, and only then touches that user's list. A request that does not
 * match gives nullopt before its token is looked at. Sessions get into the lists through
 * addSession, which fills in a missing id and activity time that the listing later relies on.
 */
#include "standin/StandinSessions.h"

#include "standin/StandinAuth.h"
#include "standin/StandinProblems.h"
#include "standin/StandinText.h"

#include <QJsonArray>
#include <QJsonObject>

namespace QuorvelStandin {

namespace {

QJsonObject sessionObject(const StandinSessions::Session& s)
{
    // A session without a sign-in time shows its last activity in both fields; addSession has made
    // sure that one is valid.
    QJsonObject object{{QStringLiteral("id"), s.id},
                       {QStringLiteral("signedInAt"), isoText(s.signedInAt.isValid() ? s.signedInAt : s.lastActiveAt)},
                       {QStringLiteral("lastActiveAt"), isoText(s.lastActiveAt)},
                       {QStringLiteral("isCurrent"), s.isCurrent}};
    if (s.deviceName) object.insert(QStringLiteral("deviceName"), *s.deviceName);
    if (s.agent)
        object.insert(QStringLiteral("agent"), QJsonObject{{QStringLiteral("workspaceId"), s.agent->workspaceId},
                                                           {QStringLiteral("workspaceName"), s.agent->workspaceName},
                                                           {QStringLiteral("canWrite"), s.agent->canWrite}});
    return object;
}

} // namespace

QString StandinSessions::addSession(const QString& email, Session session)
{
    // The counter moves only when an id is made, so the first session seeded without one is
    // session-1 whatever ids were given before.
    if (session.id.isEmpty()) session.id = QStringLiteral("session-%1").arg(++m_made);
    if (!session.lastActiveAt.isValid()) session.lastActiveAt = QDateTime::currentDateTimeUtc();
    // Copied out first, because the session is moved from on the next line.
    const QString id = session.id;
    m_sessions[email].append(std::move(session));
    return id;
}

bool StandinSessions::use(const QString& email, const QString& id)
{
    for (Session& s : m_sessions[email])
        if (s.id == id) {
            s.lastActiveAt = QDateTime::currentDateTimeUtc();
            return true;
        }
    return false;
}

void StandinSessions::revokeOthers(const QString& email)
{
    m_sessions[email].removeIf([](const Session& s) { return !s.isCurrent; });
}

std::optional<Answer> StandinSessions::handle(const RecordedRequest& request)
{
    static const QByteArray prefix = "/api/me/sessions";
    if (request.path != prefix && !request.path.startsWith(prefix + '/')) return std::nullopt;
    // Empty for the bare prefix. The text is still percent-encoded here, so an encoded slash
    // within an id does not count as a further path segment.
    const QByteArray rest = request.path.mid(prefix.size() + 1);
    const bool list = request.path == prefix && request.method == "GET";
    const bool revokeOthers = rest == "revoke-others" && request.method == "POST";
    // DELETE on revoke-others is left unmatched instead of being read as a session id.
    const bool revoke = !rest.isEmpty() && !rest.contains('/') && rest != "revoke-others" && request.method == "DELETE";
    if (!list && !revokeOthers && !revoke) return std::nullopt;

    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    const std::optional<QString> email =
        authorization.startsWith("Bearer ") ? m_auth.userForAccessToken(authorization.mid(7)) : std::nullopt;
    if (!email) return Answer::problem(401, R"({"status":401,"title":"Unauthorized"})");

    QList<Session>& sessions = m_sessions[*email];
    if (list) {
        // A current sign-in seeded without a name is the asking device's, by the name its sign-in sent.
        const std::optional<QString> device = m_auth.deviceForAccessToken(authorization.mid(7));
        QJsonArray array;
        // Works on a copy, so the name filled in for this token is not stored and another token
        // gets its own.
        for (Session s : sessions) {
            if (s.isCurrent && !s.deviceName) s.deviceName = device;
            array.append(sessionObject(s));
        }
        return Answer::json(200, compactJson(array));
    }
    if (revokeOthers) {
        this->revokeOthers(*email);
        return Answer::empty(204);
    }
    const QString id = QString::fromUtf8(QByteArray::fromPercentEncoding(rest));
    m_revoked.append(id);
    // Ids are not checked for duplicates when added, so this removes each session of the user that
    // has the id.
    const auto removed = sessions.removeIf([&](const Session& s) { return s.id == id; });
    return removed > 0 ? Answer::empty(204) : Answer::empty(404);
}

} // namespace QuorvelStandin
