#include "standin/StandinState.h"

#include "standin/StandinAccount.h"
#include "standin/StandinAuth.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinTimeEntries.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace QuorvelStandin {

namespace {

// Takes either token map. The token itself becomes the JSON key, and the expiry is written with
// milliseconds so that it reads back to the same instant.
QJsonObject tokensObject(const auto& tokens)
{
    QJsonObject out;
    for (auto it = tokens.begin(); it != tokens.end(); ++it)
        out.insert(QString::fromLatin1(it.key()),
                   QJsonObject{{QStringLiteral("email"), it->email},
                               {QStringLiteral("expiresAt"), it->expiresAt.toString(Qt::ISODateWithMs)},
                               {QStringLiteral("revoked"), it->revoked},
                               {QStringLiteral("deviceName"), it->deviceName}});
    return out;
}

void readTokens(auto& tokens, const QJsonObject& in)
{
    // Tokens held before but absent from the state are dropped, so they no longer sign anyone in.
    tokens.clear();
    for (auto it = in.begin(); it != in.end(); ++it) {
        const QJsonObject t = it->toObject();
        // Creates the token with default values; the lines below then fill it in place.
        auto& token = tokens[it.key().toLatin1()];
        token.email = t.value(QStringLiteral("email")).toString();
        // A missing or unreadable expiry leaves an invalid time here; the token is still added.
        token.expiresAt = QDateTime::fromString(t.value(QStringLiteral("expiresAt")).toString(), Qt::ISODateWithMs);
        token.revoked = t.value(QStringLiteral("revoked")).toBool();
        token.deviceName = t.value(QStringLiteral("deviceName")).toString();
    }
}

QJsonObject arraysObject(const QHash<QString, QJsonArray>& lists)
{
    QJsonObject out;
    for (auto it = lists.begin(); it != lists.end(); ++it) out.insert(it.key(), it.value());
    return out;
}

// The inverse of arraysObject. A value that is not an array becomes an empty list under its key.
QHash<QString, QJsonArray> readArrays(const QJsonObject& in)
{
    QHash<QString, QJsonArray> out;
    for (auto it = in.begin(); it != in.end(); ++it) out.insert(it.key(), it->toArray());
    return out;
}

} // namespace

QJsonObject StandinAuth::snapshot() const
{
    QJsonObject users;
    for (auto it = m_users.begin(); it != m_users.end(); ++it)
        users.insert(it.key(), QJsonObject{{QStringLiteral("password"), it->password},
                                           {QStringLiteral("fullName"), it->fullName}});
    return {{QStringLiteral("users"), users},
            {QStringLiteral("accessTokens"), tokensObject(m_accessTokens)},
            {QStringLiteral("refreshTokens"), tokensObject(m_refreshTokens)}};
}

// Users are inserted one by one: a known email is overwritten and other users stay. The two token
// maps are replaced as a whole, so an empty state clears the tokens but leaves the users.
void StandinAuth::restore(const QJsonObject& state)
{
    const QJsonObject users = state.value(QStringLiteral("users")).toObject();
    for (auto it = users.begin(); it != users.end(); ++it) {
        const QJsonObject u = it->toObject();
        m_users.insert(it.key(), User{u.value(QStringLiteral("password")).toString(),
                                      u.value(QStringLiteral("fullName")).toString()});
    }
    readTokens(m_accessTokens, state.value(QStringLiteral("accessTokens")).toObject());
    readTokens(m_refreshTokens, state.value(QStringLiteral("refreshTokens")).toObject());
}

QJsonObject StandinAccount::snapshot() const
{
    QJsonObject users;
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        QJsonArray workspaces;
        for (const Workspace& w : it->workspaces)
            workspaces.append(QJsonObject{{QStringLiteral("id"), w.id},
                                          {QStringLiteral("name"), w.name},
                                          {QStringLiteral("role"), w.role}});
        QJsonObject u{{QStringLiteral("id"), it->id},
                      {QStringLiteral("organizationId"), it->organizationId},
                      {QStringLiteral("workspaces"), workspaces},
                      {QStringLiteral("weekStart"), it->weekStart}};
        // The two optional members are written only when set, because restore takes the presence
        // of the key to mean that there is a value.
        if (it->defaultWorkspaceId) u.insert(QStringLiteral("defaultWorkspaceId"), *it->defaultWorkspaceId);
        // The running entry is held as raw bytes and goes in as one JSON string, not as a nested
        // object; restore turns the string back into the same UTF-8 bytes.
        if (it->runningEntry) u.insert(QStringLiteral("runningEntry"), QString::fromUtf8(*it->runningEntry));
        users.insert(it.key(), u);
    }
    return {{QStringLiteral("users"), users}};
}

void StandinAccount::restore(const QJsonObject& state)
{
    const QJsonObject users = state.value(QStringLiteral("users")).toObject();
    for (auto it = users.begin(); it != users.end(); ++it) {
        const QJsonObject u = it->toObject();
        // Each user is built afresh and then replaces the one held under that key, so no old
        // workspace or optional value survives in it.
        User user;
        user.id = u.value(QStringLiteral("id")).toString();
        user.organizationId = u.value(QStringLiteral("organizationId")).toString();
        for (const QJsonValue& w : u.value(QStringLiteral("workspaces")).toArray()) {
            const QJsonObject o = w.toObject();
            user.workspaces.append({o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("name")).toString(),
                                    o.value(QStringLiteral("role")).toString()});
        }
        // Falls back to 1 when the key is missing or is not a whole number.
        user.weekStart = u.value(QStringLiteral("weekStart")).toInt(1);
        if (u.contains(QStringLiteral("defaultWorkspaceId")))
            user.defaultWorkspaceId = u.value(QStringLiteral("defaultWorkspaceId")).toString();
        if (u.contains(QStringLiteral("runningEntry")))
            user.runningEntry = u.value(QStringLiteral("runningEntry")).toString().toUtf8();
        m_users.insert(it.key(), user);
    }
}

// Each workspace's entries are written as a plain array without their map keys, which restore
// takes again from each entry's id member. The version counter goes along so that numbering
// carries on: saved at 7, the next change after a restore makes v8.
QJsonObject StandinTimeEntries::snapshot() const
{
    QJsonObject workspaces;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        QJsonArray entries;
        for (const auto& [id, entry] : it.value()) entries.append(entry);
        workspaces.insert(it.key(), entries);
    }
    return {{QStringLiteral("entries"), workspaces}, {QStringLiteral("versions"), m_versions}};
}

void StandinTimeEntries::restore(const QJsonObject& state)
{
    const QJsonObject workspaces = state.value(QStringLiteral("entries")).toObject();
    // Entries go straight into the map and not through put, which would give each a new version
    // and make the versions that clients hold stale. An entry with an id already held replaces
    // that one, and others stay.
    for (auto it = workspaces.begin(); it != workspaces.end(); ++it)
        for (const QJsonValue& entry : it->toArray())
            m_entries[it.key()][entry.toObject().value(QStringLiteral("id")).toString()] = entry.toObject();
    m_versions = state.value(QStringLiteral("versions")).toInteger();
}

QJsonObject StandinCatalog::snapshot() const
{
    return {{QStringLiteral("projects"), arraysObject(m_projects)},
            {QStringLiteral("clients"), arraysObject(m_clients)},
            {QStringLiteral("tags"), arraysObject(m_tags)}};
}

// Assigns all three maps whole, so lists that the state does not name are gone afterwards.
void StandinCatalog::restore(const QJsonObject& state)
{
    m_projects = readArrays(state.value(QStringLiteral("projects")).toObject());
    m_clients = readArrays(state.value(QStringLiteral("clients")).toObject());
    m_tags = readArrays(state.value(QStringLiteral("tags")).toObject());
}

QJsonObject snapshot(StandinServer& server)
{
    return {{QStringLiteral("auth"), server.auth().snapshot()},
            {QStringLiteral("account"), server.account().snapshot()},
            {QStringLiteral("timeEntries"), server.timeEntries().snapshot()},
            {QStringLiteral("catalog"), server.catalog().snapshot()}};
}

void restore(StandinServer& server, const QJsonObject& state)
{
    // A section missing from the state reads as an empty object, and the part's restore still runs
    // with it.
    server.auth().restore(state.value(QStringLiteral("auth")).toObject());
    server.account().restore(state.value(QStringLiteral("account")).toObject());
    server.timeEntries().restore(state.value(QStringLiteral("timeEntries")).toObject());
    server.catalog().restore(state.value(QStringLiteral("catalog")).toObject());
}

QJsonObject loadState(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Text that does not parse gives a null document, whose object is empty, so the caller cannot
    // tell a broken file from an absent one.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool saveState(const QString& path, const QJsonObject& state)
{
    // The data goes to a temporary file that commit renames over the old one, so returning early
    // or failing leaves the previous state in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Set before the write, so that the content is not on disk with wider permissions first.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(state).toJson(QJsonDocument::Compact));
    // Also false when the write above failed, which is why its result is not checked there.
    return file.commit();
}

} // namespace QuorvelStandin
