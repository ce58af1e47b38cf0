/*
 * Keeps a list of saved reports per workspace in memory and lets clients list, create, replace and
 * delete them, next to prepared answers for report and export requests. handle() settles the route
 * first, then the bearer token, and returns a prepared answer before it touches any list. For
 * writes it looks up the id, checks the name and stores what savedReport() builds, which is also
 * the body it sends back.
 */
#include "standin/StandinSavedReports.h"

#include "standin/StandinAuth.h"
#include "standin/StandinProblems.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace QuorvelStandin {

namespace {

Answer nameRequired()
{
    return Answer::problem(400, R"({"status":400,"title":"One or more validation errors occurred.",)"
                                R"("errors":{"name":["A name is required."]}})");
}

Answer savedReportNotFound() { return Answer::problem(404, R"({"status":404,"title":"Not Found"})"); }

} // namespace

// The update time is a constant, so a replaced record differs only in what the client sent.
QJsonObject StandinSavedReports::savedReport(const QString& id, const QString& name, const QString& kind,
                                             const QString& parameters)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("kind"), kind},
                       {QStringLiteral("parameters"), parameters},
                       {QStringLiteral("updatedAt"), QStringLiteral("2026-12-16T10:00:00Z")}};
}

std::optional<Answer> StandinSavedReports::handle(const RecordedRequest& request)
{
    static const QByteArray prefix = "/api/workspaces/";
    if (!request.path.startsWith(prefix)) return std::nullopt;
    const QList<QByteArray> segments = request.path.mid(prefix.size()).split('/');
    if (segments.size() < 3 || segments[1] != "reports") return std::nullopt;
    const QByteArray& route = segments[2];
    // Takes every method at first; those without a meaning here return nullopt further down, after
    // the token check.
    const bool saved = route == "saved" && segments.size() <= 4;
    // Three segments look up a report by its kind, four an export. A kind with nothing prepared is
    // not claimed.
    const bool fixture = request.method == "POST" && segments.size() <= 4
        && (segments.size() == 3 ? m_reports.contains(route) : segments[3] == "export" && m_exports.contains(route));
    if (!saved && !fixture) return std::nullopt;

    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    const auto email = authorization.startsWith("Bearer ") ? m_auth.userForAccessToken(authorization.mid(7))
                                                           : std::nullopt;
    if (!email) return Answer::problem(401, R"({"status":401,"title":"Unauthorized"})");
    if (fixture) return segments.size() == 3 ? m_reports.value(route) : m_exports.value(route);

    const QString workspaceId = QString::fromUtf8(QByteArray::fromPercentEncoding(segments[0]));
    // A reference, so the edits below change the stored list. The first request for a workspace
    // creates an empty one.
    QJsonArray& list = m_saved[workspaceId];
    if (segments.size() == 3) {
        if (request.method == "GET") return Answer::json(200, compactJson(list));
        // Leaves before an id is drawn, so only a POST moves the counter on.
        if (request.method != "POST") return std::nullopt;
    }
    // An id in the path is used as it is; without one a new id is drawn, and a POST then refused
    // for its name has still used its number.
    const QString id = segments.size() == 4 ? QString::fromUtf8(QByteArray::fromPercentEncoding(segments[3]))
                                            : QStringLiteral("saved-%1").arg(m_nextId++);
    // Stays -1 if no record has the id, which later separates creating from replacing.
    qsizetype index = -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].toObject().value(QStringLiteral("id")).toString() == id) index = i;
    if (request.method == "DELETE") {
        if (index < 0) return savedReportNotFound();
        list.removeAt(index);
        return Answer::empty(204);
    }
    if (request.method == "PUT" && index < 0) return savedReportNotFound();
    if (request.method != "PUT" && request.method != "POST") return std::nullopt;

    // A malformed body becomes an empty object and so ends in the answer for a missing name.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString name = body.value(QStringLiteral("name")).toString();
    // Trimmed only for the test; the name is stored with its spaces.
    if (name.trimmed().isEmpty()) return nameRequired();
    const QJsonObject record =
        savedReport(id, name, body.value(QStringLiteral("kind")).toString(QStringLiteral("summary")),
                    body.value(QStringLiteral("parameters")).toString());
    if (index < 0) {
        list.append(record);
        return Answer::json(201, compactJson(record));
    }
    // Replaced in place, so the record keeps its position in the list.
    list[index] = record;
    return Answer::json(200, compactJson(record));
}

} // namespace QuorvelStandin
