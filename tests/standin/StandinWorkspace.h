#pragma once

#include "standin/StandinServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace QuorvelStandin {

class StandinAuth;
class StandinTimeEntries;

// The rest of a workspace's entry side, behind StandinAuth's bearer tokens:
// GET …/settings (a member's defaults unless a test set others), POST
// …/time-entries/bulk-update (200 with the changed entries, unknown ids
// skipped) and …/bulk-delete (204), and GET …/time-entries/suggestions and
// …/descriptions (the seeded lists, or else the descriptions of the stopped
// entries holding "search", of "projectId" when given, the latest first and
// each once; cut to "limit").
class StandinWorkspace {
public:
    StandinWorkspace(const StandinAuth& auth, StandinTimeEntries& entries) : m_auth(auth), m_entries(entries) {}

    std::optional<Answer> handle(const RecordedRequest& request);

    void setSettings(const QString& workspaceId, QJsonObject settings) { m_settings[workspaceId] = std::move(settings); }
    // Settings with nothing required and nothing locked.
    static QJsonObject defaultSettings();
    void setSuggestions(const QString& workspaceId, QJsonArray suggestions)
    {
        m_suggestions[workspaceId] = std::move(suggestions);
    }
    void setDescriptions(const QString& workspaceId, QJsonArray descriptions)
    {
        m_descriptions[workspaceId] = std::move(descriptions);
    }

private:
    Answer bulkUpdate(const QString& workspaceId, const QJsonObject& body);
    Answer bulkDelete(const QString& workspaceId, const QJsonObject& body);

    const StandinAuth& m_auth;
    StandinTimeEntries& m_entries;
    QHash<QString, QJsonObject> m_settings;
    QHash<QString, QJsonArray> m_suggestions;
    QHash<QString, QJsonArray> m_descriptions;
};

} // namespace QuorvelStandin
