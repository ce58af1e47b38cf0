/*
 * Answers the settings, bulk-write and description-lookup requests under a workspace's path, and
 * returns nullopt for other requests. handle() first settles the route from path and method, then
 * checks the bearer token, and only then touches workspace data. Settings and seeded lists come
 * from this object's own hashes; everything else reads and writes the shared StandinTimeEntries,
 * so a bulk change shows in the next lookup. The lookups filter, sort and drop repeats in
 * latestByDescription(), and limited() cuts the result last.
 */
#include "standin/StandinWorkspace.h"

#include "standin/StandinAuth.h"
#include "standin/StandinProblems.h"
#include "standin/StandinTimeEntries.h"

#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>

namespace QuorvelStandin {

namespace {

// A limit that is missing, not a number, negative or not below the size gives the whole list. With
// five items, limit=2 keeps the first two and limit=0 gives an empty list.
QJsonArray limited(const QJsonArray& items, const QUrlQuery& query)
{
    bool ok = false;
    const int limit = query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
    if (!ok || limit < 0 || limit >= items.size()) return items;
    QJsonArray cut;
    for (int i = 0; i < limit; ++i) cut.append(items.at(i));
    return cut;
}

// The workspace's stopped entries with a description that holds `search`
// (any case) and, when given, of the project: the latest first, one per
// description.
QList<QJsonObject> latestByDescription(const QList<QJsonObject>& entries, const QUrlQuery& query)
{
    // An empty search matches every description, so a request without one is filtered only by the
    // other conditions.
    const QString search = query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    const QString projectId = query.queryItemValue(QStringLiteral("projectId"), QUrl::FullyDecoded);
    QList<QJsonObject> sorted;
    for (const QJsonObject& entry : entries) {
        const QString description = entry.value(QStringLiteral("description")).toString();
        if (description.trimmed().isEmpty() || entry.value(QStringLiteral("stop")).toString().isEmpty()) continue;
        if (!description.contains(search, Qt::CaseInsensitive)) continue;
        if (!projectId.isEmpty() && entry.value(QStringLiteral("projectId")).toString() != projectId) continue;
        sorted.append(entry);
    }
    // The starts are compared as text, which follows time as long as they share one format and
    // offset. Entries with equal starts keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("start")).toString() > b.value(QStringLiteral("start")).toString();
    });
    // Since the list is already latest first, the entry kept for a description is its most recent
    // one. Repeats are matched exactly, unlike the search: "Review" and "review" both stay.
    QSet<QString> seen;
    QList<QJsonObject> latest;
    for (const QJsonObject& entry : sorted)
        if (!seen.contains(entry.value(QStringLiteral("description")).toString())) {
            seen.insert(entry.value(QStringLiteral("description")).toString());
            latest.append(entry);
        }
    return latest;
}

} // namespace

// Also the fallback of handle() for a workspace without settings of its own. setSettings()
// replaces the whole object and nothing is merged in later, so a caller that changes one flag
// should start from this one.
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
    // Split while still percent-encoded, so an encoded slash in the workspace id does not add a
    // segment; the id is decoded further down.
    const QList<QByteArray> segments = request.path.mid(prefix.size()).split('/');
    QByteArray route;
    if (segments.size() == 2 && segments[1] == "settings" && request.method == "GET")
        route = "settings";
    else if (segments.size() == 3 && segments[1] == "time-entries") {
        const QByteArray& last = segments[2];
        if (request.method == "POST" && (last == "bulk-update" || last == "bulk-delete")) route = last;
        if (request.method == "GET" && (last == "suggestions" || last == "descriptions")) route = last;
    }
    // Decided before the token is looked at: a path or method not served here gives nullopt rather
    // than a 401.
    if (route.isEmpty()) return std::nullopt;

    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    if (!authorization.startsWith("Bearer ") || !m_auth.userForAccessToken(authorization.mid(7)))
        return Answer::problem(401, R"({"status":401,"title":"Unauthorized"})");

    const QString workspaceId = QString::fromUtf8(QByteArray::fromPercentEncoding(segments[0]));
    const QUrlQuery query(QString::fromUtf8(request.query));
    if (route == "settings") return Answer::json(200, compactJson(m_settings.value(workspaceId, defaultSettings())));
    // Seeded lists stand as they are; otherwise the entries answer.
    if (route == "suggestions") {
        // Asks whether a list was seeded, not whether it has items: a seeded empty list answers as
        // empty. Search and projectId do not apply to seeded lists, only the limit does.
        if (m_suggestions.contains(workspaceId))
            return Answer::json(200, compactJson(limited(m_suggestions.value(workspaceId), query)));
        QJsonArray suggestions;
        for (const QJsonObject& entry : latestByDescription(m_entries.entries(workspaceId), query)) {
            QJsonObject suggestion{{QStringLiteral("description"), entry.value(QStringLiteral("description"))},
                                   {QStringLiteral("tagIds"), entry.value(QStringLiteral("tagIds")).toArray()},
                                   {QStringLiteral("isBillable"), entry.value(QStringLiteral("isBillable")).toBool()},
                                   {QStringLiteral("shares"), QJsonArray()}};
            // Left out unless the entry holds a string, so a null project or task never reaches
            // the answer as a key.
            for (const char* key : {"projectId", "taskId"})
                if (entry.value(QLatin1String(key)).isString()) suggestion.insert(QLatin1String(key), entry.value(QLatin1String(key)));
            suggestions.append(suggestion);
        }
        // Cut after the repeats are gone, so the limit counts distinct descriptions, not entries.
        return Answer::json(200, compactJson(limited(suggestions, query)));
    }
    if (route == "descriptions") {
        if (m_descriptions.contains(workspaceId))
            return Answer::json(200, compactJson(limited(m_descriptions.value(workspaceId), query)));
        QJsonArray descriptions;
        for (const QJsonObject& entry : latestByDescription(m_entries.entries(workspaceId), query))
            descriptions.append(entry.value(QStringLiteral("description")));
        return Answer::json(200, compactJson(limited(descriptions, query)));
    }

    // Only the two bulk routes get this far. The body is checked before anything changes; an empty
    // ids array passes and changes nothing.
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    if (!body.isObject() || !body.object().value(QStringLiteral("ids")).isArray())
        return fieldProblem(QStringLiteral("ids"), QStringLiteral("Give the entries."));
    return route == "bulk-update" ? bulkUpdate(workspaceId, body.object()) : bulkDelete(workspaceId, body.object());
}

// Works on a copy of each entry and stores it with put(), without an If-Match check. An id given
// twice is changed twice and appears twice in the answer.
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
        // The project and task are replaced together: {"projectId":"p1"} sets the project and
        // removes the task, and a null project removes both. Without the key, both stay.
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
        // Adding comes before removing, so a tag named in both lists ends up gone. Tags [a,b] with
        // add [b,c] and remove [a] become [a,b,c], then [b,c].
        QJsonArray tags = entry->value(QStringLiteral("tagIds")).toArray();
        for (const QJsonValue& tag : body.value(QStringLiteral("addTagIds")).toArray())
            if (!tags.contains(tag)) tags.append(tag);
        const QJsonArray removed = body.value(QStringLiteral("removeTagIds")).toArray();
        // Runs from the end because removeAt() shifts the later items down.
        for (qsizetype i = tags.size() - 1; i >= 0; --i)
            if (removed.contains(tags.at(i))) tags.removeAt(i);
        entry->insert(QStringLiteral("tagIds"), tags);
        // The answer takes what put() returns, so it carries the new version.
        changed.append(m_entries.put(workspaceId, *entry));
    }
    return Answer::json(200, compactJson(changed));
}

Answer StandinWorkspace::bulkDelete(const QString& workspaceId, const QJsonObject& body)
{
    // The result of remove() is not used: unknown ids still end in a 204.
    for (const QJsonValue& id : body.value(QStringLiteral("ids")).toArray()) m_entries.remove(workspaceId, id.toString());
    return Answer::empty(204);
}

} // namespace QuorvelStandin
