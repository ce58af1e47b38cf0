#include "standin/StandinWorkspace.h"

#include "standin/StandinAuth.h"
#include "standin/StandinProblems.h"
#include "standin/StandinTimeEntries.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace QuorvelStandin {

namespace {

QJsonArray limited(const QJsonArray& items, const QUrlQuery& query)
{
    bool ok = false;
    const int limit = query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
    if (!ok || limit < 0 || limit >= items.size()) return items;
    QJsonArray cut;
    for (int i = 0; i < limit; ++i) cut.append(items.at(i));
    return cut;
}

} // namespace

QJsonObject StandinWorkspace::defaultSettings()
{
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("Work")},
                       {QStringLiteral("currency"), QStringLiteral("EUR")},
                       {QStringLiteral("onlyAdminsCreateProjects"), false},
                       {QStringLiteral("onlyAdminsCreateTags"), false},
                       {QStringLiteral("requireDescription"), false},
                       {QStringLiteral("requireProject"), false},
                       {QStringLiteral("requireTask"), false},
                       {QStringLiteral("requireTag"), false}};
}

std::optional<Answer> StandinWorkspace::handle(const RecordedRequest& request)
{
    static const QByteArray prefix = "/api/workspaces/";
    if (!request.path.startsWith(prefix)) return std::nullopt;
    const QList<QByteArray> segments = request.path.mid(prefix.size()).split('/');
    QByteArray route;
    if (segments.size() == 2 && segments[1] == "settings" && request.method == "GET")
        route = "settings";
    else if (segments.size() == 3 && segments[1] == "time-entries") {
        const QByteArray& last = segments[2];
        if (request.method == "POST" && (last == "bulk-update" || last == "bulk-delete")) route = last;
        if (request.method == "GET" && (last == "suggestions" || last == "descriptions")) route = last;
    }
    if (route.isEmpty()) return std::nullopt;

    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    if (!authorization.startsWith("Bearer ") || !m_auth.userForAccessToken(authorization.mid(7)))
        return Answer::problem(401, R"({"status":401,"title":"Unauthorized"})");

    const QString workspaceId = QString::fromUtf8(QByteArray::fromPercentEncoding(segments[0]));
    const QUrlQuery query(QString::fromUtf8(request.query));
    if (route == "settings") return Answer::json(200, compactJson(m_settings.value(workspaceId, defaultSettings())));
    if (route == "suggestions") return Answer::json(200, compactJson(limited(m_suggestions.value(workspaceId), query)));
    if (route == "descriptions") return Answer::json(200, compactJson(limited(m_descriptions.value(workspaceId), query)));

    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    if (!body.isObject() || !body.object().value(QStringLiteral("ids")).isArray())
        return fieldProblem(QStringLiteral("ids"), QStringLiteral("Give the entries."));
    return route == "bulk-update" ? bulkUpdate(workspaceId, body.object()) : bulkDelete(workspaceId, body.object());
}

Answer StandinWorkspace::bulkUpdate(const QString& workspaceId, const QJsonObject& body)
{
    QJsonArray changed;
    for (const QJsonValue& id : body.value(QStringLiteral("ids")).toArray()) {
        auto entry = m_entries.entry(workspaceId, id.toString());
        if (!entry) continue;
        if (body.contains(QStringLiteral("description")))
            entry->insert(QStringLiteral("description"), body.value(QStringLiteral("description")));
        if (body.contains(QStringLiteral("isBillable")))
            entry->insert(QStringLiteral("isBillable"), body.value(QStringLiteral("isBillable")));
        if (body.contains(QStringLiteral("project"))) {
            const QJsonObject project = body.value(QStringLiteral("project")).toObject();
            for (const char* key : {"projectId", "taskId"}) {
                const QString k = QLatin1String(key);
                if (project.contains(k) && !project.value(k).isNull())
                    entry->insert(k, project.value(k));
                else
                    entry->remove(k);
            }
        }
        QJsonArray tags = entry->value(QStringLiteral("tagIds")).toArray();
        for (const QJsonValue& tag : body.value(QStringLiteral("addTagIds")).toArray())
            if (!tags.contains(tag)) tags.append(tag);
        const QJsonArray removed = body.value(QStringLiteral("removeTagIds")).toArray();
        for (qsizetype i = tags.size() - 1; i >= 0; --i)
            if (removed.contains(tags.at(i))) tags.removeAt(i);
        entry->insert(QStringLiteral("tagIds"), tags);
        changed.append(m_entries.put(workspaceId, *entry));
    }
    return Answer::json(200, compactJson(changed));
}

Answer StandinWorkspace::bulkDelete(const QString& workspaceId, const QJsonObject& body)
{
    for (const QJsonValue& id : body.value(QStringLiteral("ids")).toArray()) m_entries.remove(workspaceId, id.toString());
    return Answer::empty(204);
}

} // namespace QuorvelStandin
