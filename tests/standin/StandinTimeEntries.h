#pragma once

#include "standin/StandinServer.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace QuorvelStandin {

class StandinAuth;

// The stand-in's time entries, per workspace, behind the bearer tokens of
// StandinAuth. Every write gives the entry a new `version`; update, stop and
// delete refuse a stale If-Match with 412 and the current entry (a missing
// If-Match is accepted). A create under an id that exists answers 200 with
// the stored entry instead of making a second one. An update with a start
// replaces the entry (a project, task or stop it leaves out is removed); one
// without keeps what it does not name. A create without a stop stops the
// workspace's running entry where the new one begins: one timer runs.
class StandinTimeEntries {
public:
    static inline const QString entryChangedType = QStringLiteral("urn:quorvel:problem:entry-changed");

    explicit StandinTimeEntries(const StandinAuth& auth) : m_auth(auth) {}

    // The answer when the request addresses a workspace's time entries.
    std::optional<Answer> handle(const RecordedRequest& request);

    // Stores the entry as given (its id and workspaceId taken from it) with a
    // fresh version, and returns the stored form.
    QJsonObject put(const QString& workspaceId, QJsonObject entry);
    std::optional<QJsonObject> entry(const QString& workspaceId, const QString& entryId) const;
    // Removes the entry; false when there was none.
    bool remove(const QString& workspaceId, const QString& entryId);
    // The workspace's entries in order of start.
    QList<QJsonObject> entries(const QString& workspaceId) const;
    // Those whose start (invalid when it does not read) passes, by start.
    QList<QJsonObject> entries(const QString& workspaceId, const std::function<bool(const QDateTime&)>& startsIn) const;

    // The state kept between runs of the stand-in program (its --state
    // file): a JSON object that restore() reads back.
    QJsonObject snapshot() const;
    void restore(const QJsonObject& state);
private:
    Answer list(const QString& workspaceId, const RecordedRequest& request) const;
    Answer create(const QString& workspaceId, const RecordedRequest& request);
    Answer update(const QString& workspaceId, const QString& entryId, const RecordedRequest& request);
    Answer stop(const QString& workspaceId, const QString& entryId, const RecordedRequest& request);
    Answer remove(const QString& workspaceId, const QString& entryId, const RecordedRequest& request);
    // A 412 when the request's If-Match names another version than the entry's.
    // Gives every entry of the workspace that runs the stop `at` (its start
    // when that is later); its version stays.
    void stopRunning(const QString& workspaceId, const QDateTime& at);
    std::optional<Answer> staleVersion(const QJsonObject& entry, const RecordedRequest& request) const;
    QString nextVersion();

    const StandinAuth& m_auth;
    QHash<QString, std::map<QString, QJsonObject>> m_entries;  // workspace -> id -> entry
    qint64 m_versions = 0;
};

} // namespace QuorvelStandin
