#pragma once

#include "standin/StandinServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace QuorvelStandin {

class StandinAccount;
class StandinAuth;
class StandinCatalog;
class StandinTimeEntries;

// The reports of the stateful stand-in, computed from its own time entries
// and catalog, behind StandinAuth's bearer tokens: POST …/reports/summary,
// …/detailed and …/weekly, and their …/export with "format=csv" (a 400
// problem for other formats). The days are the user's, in the zone of the
// user's record; every entry belongs to the signed-in user; running entries
// are left out; rounding is not applied. GET …/reports/saved, …/groups and
// …/members answer the lists seeded here (no saved reports or groups, and the
// signed-in user as the one admin, unless a test seeds others).
class StandinReports {
public:
    StandinReports(const StandinAuth& auth, StandinAccount& account, const StandinTimeEntries& entries,
                   const StandinCatalog& catalog)
        : m_auth(auth), m_account(account), m_entries(entries), m_catalog(catalog)
    {
    }

    std::optional<Answer> handle(const RecordedRequest& request);

    void setSavedReports(const QString& workspaceId, QJsonArray reports) { m_saved[workspaceId] = std::move(reports); }
    void setGroups(const QString& workspaceId, QJsonArray groups) { m_groups[workspaceId] = std::move(groups); }
    void setMembers(const QString& workspaceId, QJsonArray members) { m_members[workspaceId] = std::move(members); }

    // The report bodies for a request body, as the routes answer them.
    QJsonObject summary(const QString& workspaceId, const QString& email, const QJsonObject& request);
    QJsonObject detailed(const QString& workspaceId, const QString& email, const QJsonObject& request);
    QJsonObject weekly(const QString& workspaceId, const QString& email, const QJsonObject& request);

private:
    struct Row;
    std::vector<Row> rows(const QString& workspaceId, const QString& email, const QJsonObject& request);
    QByteArray csv(const QByteArray& kind, const QString& workspaceId, const QString& email,
                   const QJsonObject& request);

    const StandinAuth& m_auth;
    StandinAccount& m_account;
    const StandinTimeEntries& m_entries;
    const StandinCatalog& m_catalog;
    QHash<QString, QJsonArray> m_saved;
    QHash<QString, QJsonArray> m_groups;
    QHash<QString, QJsonArray> m_members;
};

} // namespace QuorvelStandin
