#include "standin/StandinCatalog.h"

#include "standin/StandinAuth.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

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

std::optional<Answer> StandinCatalog::handle(const RecordedRequest& request)
{
    static const QByteArray prefix = "/api/workspaces/";
    if (request.method != "GET" || !request.path.startsWith(prefix)) return std::nullopt;
    const QList<QByteArray> segments = request.path.mid(prefix.size()).split('/');
    if (segments.size() != 2) return std::nullopt;
    const QByteArray& list = segments[1];
    if (list != "projects" && list != "clients" && list != "tags") return std::nullopt;

    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    if (!authorization.startsWith("Bearer ") || !m_auth.userForAccessToken(authorization.mid(7)))
        return Answer::problem(401, R"({"status":401,"title":"Unauthorized"})");

    const QString workspaceId = QString::fromUtf8(QByteArray::fromPercentEncoding(segments[0]));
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
