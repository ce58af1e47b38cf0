#include "standin/StandinAgentActivity.h"

#include "standin/StandinAuth.h"
#include "standin/StandinProblems.h"
#include "standin/StandinTimeEntries.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>

namespace QuorvelStandin {

namespace {

// Decodes one path segment. It has to run after the path is split at '/', so that an encoded slash
// stays inside its segment: "a%2Fb" is one segment and becomes "a/b".
QString segment(const QByteArray& encoded) { return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded)); }

std::optional<QJsonObject> bodyObject(const RecordedRequest& request)
{
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    // Text that does not parse gives a null document, so this one test turns away malformed JSON,
    // an empty body and a top-level array alike.
    if (!body.isObject()) return std::nullopt;
    return body.object();
}

} // namespace

QJsonObject StandinAgentActivity::settingsObject(const QString& email) const
{
    // value() works on a copy and adds no entry, so an unknown user reads as the defaults: sync
    // and titles both false and no "syncedSince".
    const Settings s = m_users.value(email).settings;
    QJsonObject object{{QStringLiteral("sync"), s.sync}, {QStringLiteral("titles"), s.titles}};
    if (s.syncedSince)
        object.insert(QStringLiteral("syncedSince"),
                      s.syncedSince->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
    return object;
}

std::optional<Answer> StandinAgentActivity::handle(const RecordedRequest& request)
{
    static const QByteArray mine = "/api/me/agent-activity/";
    static const QByteArray workspaces = "/api/workspaces/";
    const bool own = request.path.startsWith(mine);
    QList<QByteArray> rest;
    QString workspaceId;
    // Either branch leaves only the part of the path that the handler needs:
    // "/api/me/agent-activity/ignored/h1" becomes "ignored", "h1".
    if (own) {
        rest = request.path.mid(mine.size()).split('/');
    } else if (request.path.startsWith(workspaces)) {
        rest = request.path.mid(workspaces.size()).split('/');
        const bool links = rest.size() == 3 && rest[1] == "agent-activity" && rest[2] == "links";
        const bool dismiss = rest.size() == 5 && rest[1] == "time-entries" && rest[3] == "split-suggestion" &&
                             rest[4] == "dismiss";
        if (!links && !dismiss) return std::nullopt;
        // Taking the id off shortens the list, which is why workspace() tests for 2 segments
        // (links) and 4 (dismiss) where the tests above use 3 and 5.
        workspaceId = segment(rest.takeFirst());
    } else {
        return std::nullopt;
    }

    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    const std::optional<QString> email =
        authorization.startsWith("Bearer ") ? m_auth.userForAccessToken(authorization.mid(7).trimmed())
                                            : std::nullopt;
    if (!email) return titledProblem(401, QStringLiteral("Unauthorized"));
    // Creates an empty record on the user's first request. The reference stays good through the
    // call because neither handler adds to m_users.
    User& user = m_users[*email];
    return own ? account(request, user, rest) : workspace(request, user, workspaceId, rest);
}

Answer StandinAgentActivity::account(const RecordedRequest& request, User& user, const QList<QByteArray>& rest)
{
    const QByteArray& method = request.method;
    const QByteArray list = rest.value(0);
    if (rest.size() == 1 && list == "settings" && method == "PUT") {
        const auto body = bodyObject(request);
        // Both fields must be present as JSON booleans; there is no partial update, and the string
        // "true" is refused.
        if (!body || !body->value(QStringLiteral("sync")).isBool() || !body->value(QStringLiteral("titles")).isBool())
            return fieldProblem(QStringLiteral("body"), QStringLiteral("sync and titles are required."));
        const bool sync = body->value(QStringLiteral("sync")).toBool();
        // Only the change from off to on sets the time. Sending sync true again keeps the earlier
        // "syncedSince".
        if (sync && !user.settings.sync) user.settings.syncedSince = QDateTime::currentDateTimeUtc();
        if (!sync) {
            user.settings.syncedSince.reset();
            user.sessions.clear();
        }
        user.settings.sync = sync;
        // Titles cannot stay on without sync: {"sync":false,"titles":true} is stored and answered
        // with titles false.
        user.settings.titles = sync && body->value(QStringLiteral("titles")).toBool();
        Settings s = user.settings;
        QJsonObject object{{QStringLiteral("sync"), s.sync}, {QStringLiteral("titles"), s.titles}};
        if (s.syncedSince)
            object.insert(QStringLiteral("syncedSince"),
                          s.syncedSince->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
        return Answer::json(200, compactJson(object));
    }
    if (rest.size() == 1 && list == "sessions" && method == "PUT") {
        const auto body = bodyObject(request);
        if (!body || !body->value(QStringLiteral("deviceId")).isString() ||
            !body->value(QStringLiteral("sessions")).isArray())
            return fieldProblem(QStringLiteral("body"), QStringLiteral("deviceId and sessions are required."));
        if (!user.settings.sync) return titledProblem(409, QStringLiteral("Agent activity sync is off."));
        // The sessions are checked in one pass and stored in a second, so one bad session refuses
        // the upload with nothing saved. An array item that is not an object reads as an empty one
        // and fails the same check.
        const QJsonArray sessions = body->value(QStringLiteral("sessions")).toArray();
        for (const QJsonValue& value : sessions) {
            const QJsonObject session = value.toObject();
            if (!session.value(QStringLiteral("sessionId")).isString() ||
                !session.value(QStringLiteral("source")).isString())
                return fieldProblem(QStringLiteral("sessions"), QStringLiteral("Each session needs an id and a source."));
        }
        const QString device = body->value(QStringLiteral("deviceId")).toString();
        for (const QJsonValue& value : sessions) {
            const QJsonObject session = value.toObject();
            // A session id seen before is overwritten, device included, whichever device sent it
            // first.
            user.sessions.insert(session.value(QStringLiteral("sessionId")).toString(), Session{device, session});
        }
        // Counts the items sent, not the sessions held: two items with the same id answer 2 but
        // leave one session, the later one.
        return Answer::json(200, compactJson(QJsonObject{{QStringLiteral("saved"), int(sessions.size())}}));
    }
    if (rest.size() == 1 && method == "GET" && (list == "ignored" || list == "dismissals")) {
        QJsonArray items;
        QStringList sorted = list == "ignored" ? user.ignored.values() : user.dismissed.values();
        // A QSet has no fixed order; sorting makes the answer the same from one request to the
        // next.
        sorted.sort();
        for (const QString& item : sorted) items.append(item);
        return Answer::json(200, compactJson(items));
    }
    if (rest.size() == 2 && list == "ignored" && (method == "PUT" || method == "DELETE")) {
        const QString hash = segment(rest[1]);
        // Both are repeatable: adding a hash twice or removing one that is not there still ends in
        // the 204.
        if (method == "PUT") user.ignored.insert(hash);
        else user.ignored.remove(hash);
        return Answer::empty(204);
    }
    if (rest.size() == 1 && list == "links" && method == "GET") {
        // Only the exact text "true" counts; "1" or a missing parameter leaves out the links
        // without a project.
        const bool withoutProject =
            QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("includeNoProject")) ==
            QLatin1String("true");
        QJsonArray items;
        for (const QJsonObject& link : std::as_const(user.links))
            if (withoutProject || link.contains(QStringLiteral("projectId"))) items.append(link);
        return Answer::json(200, compactJson(items));
    }
    return titledProblem(404, QStringLiteral("Not Found"));
}

QMap<QString, QJsonObject> StandinAgentActivity::links(const QString& email) const
{
    QMap<QString, QJsonObject> byIdentity;
    for (const QJsonObject& row : m_users.value(email).links) {
        const QString identity = row.value(QStringLiteral("identity")).toString();
        // The rows are in list order, so the first one for a repository wins. With rows for
        // workspaces w1 and then w2, the w1 row is returned.
        if (!byIdentity.contains(identity)) byIdentity.insert(identity, row);
    }
    return byIdentity;
}

Answer StandinAgentActivity::workspace(const RecordedRequest& request, User& user, const QString& workspaceId,
                                       const QList<QByteArray>& rest)
{
    if (rest.size() == 2 && request.method == "PUT") { // agent-activity/links
        const auto body = bodyObject(request);
        const QJsonObject repository = body ? body->value(QStringLiteral("repository")).toObject() : QJsonObject();
        // This also catches a missing body, since the repository is then an empty object. The
        // lines below can use body only because of this return.
        if (!repository.value(QStringLiteral("identity")).isString())
            return fieldProblem(QStringLiteral("repository"), QStringLiteral("A repository is required."));
        const QString identity = repository.value(QStringLiteral("identity")).toString();
        QJsonObject link{{QStringLiteral("identity"), identity},
                         {QStringLiteral("name"), repository.value(QStringLiteral("name")).toString()},
                         {QStringLiteral("workspaceId"), workspaceId},
                         {QStringLiteral("branchRules"), body->value(QStringLiteral("branchRules")).toArray()}};
        // The key is left out rather than stored as null, because the list of links tells rows
        // without a project by its absence.
        if (body->value(QStringLiteral("projectId")).isString())
            link.insert(QStringLiteral("projectId"), body->value(QStringLiteral("projectId")));
        // Identity and workspace together are the key of a row, so the same repository can be
        // linked once in each of several workspaces.
        const auto held = std::find_if(user.links.begin(), user.links.end(), [&](const QJsonObject& row) {
            return row.value(QStringLiteral("identity")).toString() == identity &&
                   row.value(QStringLiteral("workspaceId")).toString() == workspaceId;
        });
        // The whole row is replaced in place. It keeps its position in the list, but a project
        // missing from the new body is dropped from the link.
        if (held != user.links.end())
            *held = link;
        else
            user.links.append(link);
        return Answer::empty(204);
    }
    if (rest.size() == 4 && request.method == "POST") { // time-entries/{id}/split-suggestion/dismiss
        const QString entryId = segment(rest[1]);
        bool known = false;
        // The search covers the entries of the workspace in the path only, so the id of an entry
        // in another workspace ends in the 404.
        for (const QJsonObject& entry : m_entries.entries(workspaceId))
            known = known || entry.value(QStringLiteral("id")).toString() == entryId;
        if (!known) return titledProblem(404, QStringLiteral("Not Found"));
        user.dismissed.insert(entryId);
        return Answer::empty(204);
    }
    return titledProblem(404, QStringLiteral("Not Found"));
}

} // namespace QuorvelStandin
