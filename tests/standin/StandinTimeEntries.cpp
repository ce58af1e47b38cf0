/*
 * Serves a workspace's time entries over HTTP from JSON objects in memory, kept per workspace and
 * keyed by entry id. The public handle function matches the path, checks the bearer token and
 * passes the request to the method for its verb. Those methods take a copy of the entry, change
 * the copy and store it with put, so a request refused halfway leaves the stored entry as it was.
 * Each put stamps a new version, and update, stop and remove compare the stored version with the
 * request's If-Match header before they change anything.
 */
#include "standin/StandinTimeEntries.h"

#include "standin/StandinAuth.h"
#include "standin/StandinProblems.h"
#include "standin/StandinText.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

namespace QuorvelStandin {

namespace {

// Reads an ISO 8601 text into UTC; a value that is no string or no date gives nullopt. For
// example, 2024-05-01T10:00:00+02:00 becomes 08:00 UTC. A text without an offset is taken as local
// time.
std::optional<QDateTime> instant(const QJsonValue& value)
{
    if (!value.isString()) return std::nullopt;
    const QDateTime t = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t.toUTC();
}

// An invalid time when the entry has no readable start (one seeded by a test).
QDateTime startOf(const QJsonObject& entry)
{
    return instant(entry.value(QStringLiteral("start"))).value_or(QDateTime());
}

// Takes over the detail keys that the request carries; absent keys keep
// their value. False when a date does not read.
bool applyDetails(QJsonObject& entry, const QJsonObject& body)
{
    static const char* const plain[] = {"description", "projectId", "taskId", "tagIds", "isBillable", "shares"};
    for (const char* key : plain) {
        const QString k = QLatin1String(key);
        // A null is treated like an absent key, so sending null does not clear a value.
        if (body.contains(k) && !body.value(k).isNull()) entry.insert(k, body.value(k));
    }
    for (const char* key : {"start", "stop"}) {
        const QString k = QLatin1String(key);
        if (!body.contains(k) || body.value(k).isNull()) continue;
        const auto t = instant(body.value(k));
        // The entry may already be partly changed at this point. Callers must pass a copy and drop
        // it on false, as create and update do.
        if (!t) return false;
        // Stored in one form whatever offset came in: 10:00:00+02:00 is kept as 08:00:00.000Z.
        entry.insert(k, isoText(*t));
    }
    return true;
}

// An empty body counts as an empty object, so that a stop can be posted without one; create, which
// needs a body, checks for that itself. Broken JSON, or JSON that is not an object, gives nullopt.
std::optional<QJsonObject> entryBody(const RecordedRequest& request)
{
    if (request.body.isEmpty()) return QJsonObject();
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

} // namespace

// One counter serves all workspaces, so an entry's versions grow but may skip numbers: v3 can be
// followed by v7 when other entries changed in between.
QString StandinTimeEntries::nextVersion()
{
    return QStringLiteral("v%1").arg(++m_versions);
}

// Stores the entry under its own id, replacing one already there, and returns it as stored. The
// workspace id and version it came with are overwritten, so callers must answer with the returned
// object to show the client the new version.
QJsonObject StandinTimeEntries::put(const QString& workspaceId, QJsonObject entry)
{
    entry.insert(QStringLiteral("workspaceId"), workspaceId);
    entry.insert(QStringLiteral("version"), nextVersion());
    m_entries[workspaceId][entry.value(QStringLiteral("id")).toString()] = entry;
    return entry;
}

// Returns a copy, so changes to it count only once they are stored again. Looking up with
// constFind keeps a question about an unknown workspace from creating an empty one.
std::optional<QJsonObject> StandinTimeEntries::entry(const QString& workspaceId, const QString& entryId) const
{
    const auto workspace = m_entries.constFind(workspaceId);
    if (workspace == m_entries.constEnd()) return std::nullopt;
    const auto found = workspace->find(entryId);
    if (found == workspace->end()) return std::nullopt;
    return found->second;
}

// Removes without a version check and without a request; the overload that answers DELETE makes
// that check. False when the workspace or the entry is unknown.
bool StandinTimeEntries::remove(const QString& workspaceId, const QString& entryId)
{
    const auto workspace = m_entries.find(workspaceId);
    return workspace != m_entries.end() && workspace->erase(entryId) > 0;
}

// Accepts each start, even an invalid one, so entries without a readable start are included here,
// while list leaves them out.
QList<QJsonObject> StandinTimeEntries::entries(const QString& workspaceId) const
{
    return entries(workspaceId, [](const QDateTime&) { return true; });
}

QList<QJsonObject> StandinTimeEntries::entries(const QString& workspaceId,
                                               const std::function<bool(const QDateTime&)>& startsIn) const
{
    // Each start is read once: a workspace may hold years of entries.
    std::vector<std::pair<QDateTime, const QJsonObject*>> kept;
    // The pointers collected here lead into the stored map, which must not change until the
    // objects are copied out below; startsIn must therefore not alter the entries.
    const auto workspace = m_entries.constFind(workspaceId);
    if (workspace != m_entries.constEnd())
        for (const auto& [id, e] : *workspace)
            if (QDateTime start = startOf(e); startsIn(start)) kept.emplace_back(std::move(start), &e);
    // Only the start is compared. Being stable, the sort leaves entries with equal starts in the
    // order the map gave them.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QJsonObject> all;
    all.reserve(qsizetype(kept.size()));
    for (const auto& [start, e] : kept) all.append(*e);
    return all;
}

std::optional<Answer> StandinTimeEntries::handle(const RecordedRequest& request)
{
    static const QByteArray prefix = "/api/workspaces/";
    if (!request.path.startsWith(prefix)) return std::nullopt;
    QList<QString> segments;
    // Split first and decoded after, so an encoded slash stays inside its segment. The path
    // /api/workspaces/w1/time-entries/e1/stop gives w1, time-entries, e1 and stop.
    for (const QByteArray& s : request.path.mid(prefix.size()).split('/'))
        segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(s)));
    if (segments.size() < 2 || segments.size() > 4 || segments[1] != QLatin1String("time-entries")) return std::nullopt;
    // Collections served elsewhere (or not at all) under the same prefix.
    static const QList<QString> others{QStringLiteral("suggestions"), QStringLiteral("descriptions"),
                                       QStringLiteral("bulk-update"), QStringLiteral("bulk-delete"),
                                       QStringLiteral("split-suggestions")};
    // Without this, the name would be taken for an entry id, and a GET for suggestions would end
    // in a 404 for an entry of that name.
    if (segments.size() >= 3 && others.contains(segments[2])) return std::nullopt;
    if (segments.size() == 4 && segments[3] != QLatin1String("stop")) return std::nullopt;

    // Checked only after the path has matched, so paths this class does not serve get nullopt and
    // not a 401. The method is looked at later, so a bad token gives 401 for an unsupported method
    // too.
    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    if (!authorization.startsWith("Bearer ") || !m_auth.userForAccessToken(authorization.mid(7)))
        return titledProblem(401, QStringLiteral("Unauthorized"));

    const QString& workspaceId = segments[0];
    if (segments.size() == 2) {
        if (request.method == "GET") return list(workspaceId, request);
        if (request.method == "POST") return create(workspaceId, request);
        return std::nullopt;
    }
    const QString& entryId = segments[2];
    // Wrapped in an optional by hand, because both branches of the conditional need a common type.
    if (segments.size() == 4)
        return request.method == "POST" ? std::optional(stop(workspaceId, entryId, request)) : std::nullopt;
    if (request.method == "GET") {
        const auto found = entry(workspaceId, entryId);
        if (!found) return titledProblem(404, QStringLiteral("Not Found"));
        return Answer::json(200, compactJson(*found));
    }
    if (request.method == "PUT") return update(workspaceId, entryId, request);
    if (request.method == "DELETE") return remove(workspaceId, entryId, request);
    return std::nullopt;
}

Answer StandinTimeEntries::list(const QString& workspaceId, const RecordedRequest& request) const
{
    const QUrlQuery query(QString::fromUtf8(request.query));
    // FullyDecoded gives the plain text, so an offset sent as %2B02:00 reads as +02:00. A missing
    // parameter is an empty text, which is no date, and ends in the field problem below.
    const auto from = instant(query.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded));
    const auto to = instant(query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded));
    if (!from) return fieldProblem(QStringLiteral("from"), QStringLiteral("Give the start of the range."));
    if (!to) return fieldProblem(QStringLiteral("to"), QStringLiteral("Give the end of the range."));
    QJsonArray found;
    // The range takes in its start but not its end: from 08:00 to 09:00 lists an entry begun at
    // 08:00 and not one begun at 09:00, so adjoining ranges never list an entry twice. Only the
    // start counts; an entry begun earlier that runs into the range is left out.
    for (const QJsonObject& e : entries(workspaceId, [&](const QDateTime& start) {
             return start.isValid() && start >= *from && start < *to;
         }))
        found.append(e);
    return Answer::json(200, compactJson(found));
}

Answer StandinTimeEntries::create(const QString& workspaceId, const RecordedRequest& request)
{
    const auto body = entryBody(request);
    // The empty body needs its own test, since entryBody reads it as an empty object.
    if (!body || request.body.isEmpty())
        return fieldProblem(QStringLiteral("body"), QStringLiteral("A JSON object is required."));
    QString id = body->value(QStringLiteral("id")).toString();
    if (id.isEmpty()) id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A repeated create with the same id gets the stored entry with 200, unchanged. This has to
    // come before stopRunning, or a retry would stop whichever timer runs by then.
    if (const auto existing = entry(workspaceId, id)) return Answer::json(200, compactJson(*existing));
    // With the start known to be readable, applyDetails below can fail only on the stop, which is
    // why its problem names that field.
    if (!instant(body->value(QStringLiteral("start"))))
        return fieldProblem(QStringLiteral("start"), QStringLiteral("Give the start of the entry."));

    QJsonObject e{{QStringLiteral("id"), id},
                  {QStringLiteral("description"), QString()},
                  {QStringLiteral("tagIds"), QJsonArray()},
                  {QStringLiteral("isBillable"), false},
                  {QStringLiteral("shares"), QJsonArray()}};
    if (!applyDetails(e, *body)) return fieldProblem(QStringLiteral("stop"), QStringLiteral("Not a date."));
    // One timer runs: a new running entry stops the one that ran, where the
    // new one began (at its own start when that is later).
    if (!e.contains(QStringLiteral("stop"))) stopRunning(workspaceId, startOf(e));
    // Stored only after stopRunning, which would otherwise find the new entry as well, since it
    // has no stop, and end it at its own start.
    return Answer::json(201, compactJson(put(workspaceId, e)));
}

// Ends each entry of the workspace that has no stop or a null one. The running entries are
// gathered as copies first and written back after the walk.
void StandinTimeEntries::stopRunning(const QString& workspaceId, const QDateTime& at)
{
    std::vector<QJsonObject> running;
    for (const auto& [id, e] : m_entries.value(workspaceId))
        if (!e.contains(QStringLiteral("stop")) || e.value(QStringLiteral("stop")).isNull()) running.push_back(e);
    // The stopped entry keeps its version: the create's answer tells the
    // client only of the new entry, and its overlay stops the other one with
    // the version it holds, which its next change of that entry sends.
    for (QJsonObject& e : running) {
        const QDateTime start = startOf(e);
        // With the new entry starting at 10:00, one running since 09:00 stops at 10:00, and one
        // that starts at 11:00 stops at 11:00 with no length, so a stop never falls before its
        // start. Without a readable start, the given time is used.
        e.insert(QStringLiteral("stop"), isoText(start.isValid() ? std::max(start, at) : at));
        m_entries[workspaceId][e.value(QStringLiteral("id")).toString()] = e;
    }
}

// Gives nullopt when the change may go on, otherwise the 412 to send back. A request without
// If-Match is not checked at all. With v5 stored and v4 sent, the answer carries the stored entry
// under current.
std::optional<Answer> StandinTimeEntries::staleVersion(const QJsonObject& e, const RecordedRequest& request) const
{
    const auto ifMatch = request.header("If-Match");
    if (!ifMatch) return std::nullopt;
    const QString version = QString::fromUtf8(QByteArray::fromPercentEncoding(*ifMatch));
    // Compares the whole decoded header text, so any difference counts as stale, whether the
    // version sent is older or newer.
    if (version == e.value(QStringLiteral("version")).toString()) return std::nullopt;
    const QJsonObject body{{QStringLiteral("type"), entryChangedType},
                           {QStringLiteral("title"), QStringLiteral("The entry was changed elsewhere.")},
                           {QStringLiteral("status"), 412},
                           {QStringLiteral("detail"), QStringLiteral("Reload the entry and try again.")},
                           {QStringLiteral("current"), e}};
    return Answer::problem(412, compactJson(body));
}

Answer StandinTimeEntries::update(const QString& workspaceId, const QString& entryId, const RecordedRequest& request)
{
    // A working copy: each refusal below returns before put, so the stored entry keeps its content
    // and its version.
    auto e = entry(workspaceId, entryId);
    if (!e) return titledProblem(404, QStringLiteral("Not Found"));
    if (auto refused = staleVersion(*e, request)) return *refused;
    const auto body = entryBody(request);
    if (!body) return fieldProblem(QStringLiteral("body"), QStringLiteral("A JSON object is required."));
    // A whole entry (the app's body always carries its start) replaces the
    // entry: a project, task or stop it leaves out is gone, so an update
    // without a stop makes the entry run again. A partial body keeps them.
    if (body->contains(QStringLiteral("start")))
        for (const char* key : {"projectId", "taskId", "stop"})
            if (!body->contains(QLatin1String(key))) e->remove(QLatin1String(key));
    if (!applyDetails(*e, *body)) return fieldProblem(QStringLiteral("start"), QStringLiteral("Not a date."));
    // Even an update that changes no value makes a new version, so the client must take over the
    // one in this answer.
    return Answer::json(200, compactJson(put(workspaceId, *e)));
}

Answer StandinTimeEntries::stop(const QString& workspaceId, const QString& entryId, const RecordedRequest& request)
{
    auto e = entry(workspaceId, entryId);
    if (!e) return titledProblem(404, QStringLiteral("Not Found"));
    if (auto refused = staleVersion(*e, request)) return *refused;
    const auto body = entryBody(request);
    if (!body) return fieldProblem(QStringLiteral("body"), QStringLiteral("A JSON object is required."));
    // The time of the request is used unless the body names a stop. Here the key's presence
    // decides, so a null stop is refused as no date and not treated as absent.
    QDateTime at = QDateTime::currentDateTimeUtc();
    if (body->contains(QStringLiteral("stop"))) {
        const auto given = instant(body->value(QStringLiteral("stop")));
        if (!given) return fieldProblem(QStringLiteral("stop"), QStringLiteral("Not a date."));
        at = *given;
    }
    // Replaces a stop that is already there, so stopping an entry again moves its end.
    e->insert(QStringLiteral("stop"), isoText(at));
    return Answer::json(200, compactJson(put(workspaceId, *e)));
}

Answer StandinTimeEntries::remove(const QString& workspaceId, const QString& entryId, const RecordedRequest& request)
{
    const auto e = entry(workspaceId, entryId);
    if (!e) return titledProblem(404, QStringLiteral("Not Found"));
    if (auto refused = staleVersion(*e, request)) return *refused;
    // The lookup above has shown that the workspace exists, so the subscript does not create one.
    // A second DELETE for the same entry finds nothing and gets 404.
    m_entries[workspaceId].erase(entryId);
    return Answer::empty(204);
}

} // namespace QuorvelStandin
