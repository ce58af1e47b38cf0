#pragma once

#include "standin/StandinServer.h"

#include <QHash>
#include <QJsonArray>
#include <QString>

#include <optional>

namespace QuorvelStandin {

class StandinAuth;

// Saved reports kept per workspace, behind StandinAuth's bearer tokens:
// GET and POST …/reports/saved (a new id, 201), PUT and DELETE
// …/reports/saved/{id} (404 for an unknown id; 204 for a delete), a 400
// problem with a "name" field error for a blank name. Also the report and
// export routes of a tab, once a test chose a fixture for that tab: every
// request of the route gets that answer (a scripted answer serves one
// request only); tabs without a fixture are left to StandinReports.
class StandinSavedReports {
public:
    explicit StandinSavedReports(const StandinAuth& auth)
        : m_auth(auth)
    {
    }

    std::optional<Answer> handle(const RecordedRequest& request);

    QJsonArray savedReports(const QString& workspaceId) const { return m_saved.value(workspaceId); }
    void setSavedReports(const QString& workspaceId, QJsonArray reports) { m_saved[workspaceId] = std::move(reports); }
    // A saved report record with the server's fields.
    static QJsonObject savedReport(const QString& id, const QString& name, const QString& kind,
                                   const QString& parameters);

    // The answer of every report request ("summary", "detailed", "weekly").
    void setReport(const QByteArray& kind, Answer answer) { m_reports.insert(kind, std::move(answer)); }
    // The answer of every export request of the tab, whatever the format.
    void setExport(const QByteArray& kind, Answer answer) { m_exports.insert(kind, std::move(answer)); }

private:
    const StandinAuth& m_auth;
    QHash<QString, QJsonArray> m_saved;
    QHash<QByteArray, Answer> m_reports;
    QHash<QByteArray, Answer> m_exports;
    int m_nextId = 1;
};

} // namespace QuorvelStandin
