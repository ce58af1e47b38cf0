#include "standin/StandinCatalog.h"

#include "standin/StandinAuth.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QUuid>

namespace QuorvelStandin {

namespace {

QJsonArray activeOnly(const QJsonArray& items)
{
    QJsonArray active;
    for (const QJsonValue& item : items) {
        const QJsonValue archivedAt = item.toObject().value(QStringLiteral("archivedAt"));
        if (archivedAt.isUndefined() || archivedAt.isNull()) active.append(item);
    }
    return active;
}

} // namespace

Answer StandinCatalog::create(const QString& workspaceId, const QByteArray& list, const RecordedRequest& request)
{
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    const QString name = body.object().value(QStringLiteral("name")).toString().trimmed();
    if (!body.isObject() || name.isEmpty())
        return Answer::problem(400, R"({"status":400,"title":"One or more validation errors occurred.",)"
                                    R"("errors":{"name":["Enter a name."]}})");
    QJsonObject item{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                     {QStringLiteral("name"), name}};
    if (list == "projects") {
        item.insert(QStringLiteral("color"), body.object().value(QStringLiteral("color")).toString());
        item.insert(QStringLiteral("isBillable"), body.object().value(QStringLiteral("isBillable")).toBool());
        item.insert(QStringLiteral("isPrivate"), false);
        item.insert(QStringLiteral("separateBilledTime"), false);
        item.insert(QStringLiteral("trackedSeconds"), 0);
        item.insert(QStringLiteral("tasks"), QJsonArray());
        item.insert(QStringLiteral("canManage"), true);
        item.insert(QStringLiteral("billingMode"), QStringLiteral("asTracked"));
        m_projects[workspaceId].append(item);
    } else {
        m_tags[workspaceId].append(item);
    }
    return Answer::json(201, QJsonDocument(item).toJson(QJsonDocument::Compact));
}

std::optional<Answer> StandinCatalog::handle(const RecordedRequest& request)
{
    static const QByteArray prefix = "/api/workspaces/";
    if (!request.path.startsWith(prefix)) return std::nullopt;
    const QList<QByteArray> segments = request.path.mid(prefix.size()).split('/');
    if (segments.size() != 2) return std::nullopt;
    const QByteArray& list = segments[1];
    const bool creates = request.method == "POST" && (list == "projects" || list == "tags");
    const bool reads = request.method == "GET" && (list == "projects" || list == "clients" || list == "tags");
    if (!creates && !reads) return std::nullopt;

    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    if (!authorization.startsWith("Bearer ") || !m_auth.userForAccessToken(authorization.mid(7)))
        return Answer::problem(401, R"({"status":401,"title":"Unauthorized"})");

    const QString workspaceId = QString::fromUtf8(QByteArray::fromPercentEncoding(segments[0]));
    if (creates) return create(workspaceId, list, request);
    QJsonArray items;
    if (list == "tags") {
        items = m_tags.value(workspaceId);
    } else {
        items = (list == "projects" ? m_projects : m_clients).value(workspaceId);
        const QUrlQuery query(QString::fromUtf8(request.query));
        if (query.queryItemValue(QStringLiteral("includeArchived")) != QLatin1String("true"))
            items = activeOnly(items);
    }
    return Answer::json(200, QJsonDocument(items).toJson(QJsonDocument::Compact));
}

} // namespace QuorvelStandin
