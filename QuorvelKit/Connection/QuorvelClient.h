#pragma once

#include "Client/Client.h"
#include "Connection/AuthSession.h"
#include "Connection/EntryRequest.h"
#include "Records/ClientResponse.h"
#include "Records/MeResponse.h"
#include "Records/ProjectChoice.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TimeEntryRequest.h"
#include "Records/TimeEntryResponse.h"
#include "Records/TimeEntrySuggestion.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Store/SyncConnection.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace QuorvelKit {

// The app's one door to the server. Every request passes ProblemMiddleware,
// AuthMiddleware (the session's bearer token) and SyncConnectionMiddleware
// (this facade's own live-sync id), in that order, then the transport.
//
// Immutable after construction; keep it in a std::shared_ptr and call it on
// the main thread, where the session lives. A call in flight keeps what it
// needs, so the facade may go before the call ends.
//
// Every wrapper expects one outcome and fails, after normalizeError, with
// APIError (the server refused, or the session ended), ConnectionError (the
// server could not be reached), the frame's UnexpectedResponseError (another
// status below 400) or a DecodingError. Departures are told at the wrapper.
class QuorvelClient {
public:
    // Over the app's network access manager (not owned), as the session is.
    QuorvelClient(AuthSession* session, QNetworkAccessManager* urlSession);
    // Over any transport; `urlSession` is kept for plain downloads.
    QuorvelClient(AuthSession* session, std::shared_ptr<QuorvelAPI::ClientTransport> transport,
                  QNetworkAccessManager* urlSession = nullptr);

    QuorvelClient(const QuorvelClient&) = delete;
    QuorvelClient& operator=(const QuorvelClient&) = delete;

    AuthSession* session() const { return m_session; }
    // Live sync sets and clears the id here.
    const std::shared_ptr<SyncConnection>& syncConnection() const { return m_syncConnection; }
    const QuorvelAPI::Client& api() const { return m_api; }
    QNetworkAccessManager* urlSession() const { return m_urlSession; }

    // ---- Identity and workspaces ----

    QCoro::Task<QuorvelAPI::MeResponse> me() const;
    QCoro::Task<void> setDefaultWorkspace(QString workspaceId) const;
    // The name is sent as given.
    QCoro::Task<QuorvelAPI::WorkspaceSummary> createWorkspace(QString name) const;

    // ---- Time entries ----

    QCoro::Task<std::vector<QuorvelAPI::TimeEntryResponse>> listTimeEntries(QString workspaceId,
                                                                            QuorvelAPI::Instant from,
                                                                            QuorvelAPI::Instant to) const;
    // The running entry; none when no timer runs (204). Any other status
    // below 400 fails with an APIError of that status.
    QCoro::Task<std::optional<QuorvelAPI::TimeEntryResponse>> currentTimeEntry() const;
    // Creates under the client's id; 200 (already made under that id) and
    // 201 both succeed, any other outcome is APIError{500}. Failures of the
    // call itself are not normalized: the outbox normalizes them.
    QCoro::Task<QuorvelAPI::TimeEntryResponse> createTimeEntry(QString id, QuorvelAPI::TimeEntryRequest body,
                                                               QString workspaceId) const;
    // The same with the request's apiBody; every failure is normalized.
    QCoro::Task<QuorvelAPI::TimeEntryResponse> createTimeEntry(QString id, EntryRequest request,
                                                               QString workspaceId) const;
    // A version that is absent or empty sends no If-Match; any other is sent
    // as it stands.
    QCoro::Task<QuorvelAPI::TimeEntryResponse> updateTimeEntry(QString entryId, QString workspaceId,
                                                               EntryRequest request,
                                                               std::optional<QString> version) const;
    // Without a stop date the body is "{}".
    QCoro::Task<QuorvelAPI::TimeEntryResponse> stopTimeEntry(QString entryId, QString workspaceId,
                                                             std::optional<QuorvelAPI::Instant> stop,
                                                             std::optional<QString> version) const;
    QCoro::Task<void> deleteTimeEntry(QString entryId, QString workspaceId, std::optional<QString> version) const;
    // Absent arguments are left out of the body.
    QCoro::Task<std::vector<QuorvelAPI::TimeEntryResponse>>
    bulkUpdateTimeEntries(std::vector<QString> ids, QString workspaceId, std::optional<QString> description,
                          std::optional<QuorvelAPI::ProjectChoice> project, std::optional<bool> isBillable,
                          std::optional<std::vector<QString>> addTagIds,
                          std::optional<std::vector<QString>> removeTagIds) const;
    QCoro::Task<void> bulkDeleteTimeEntries(QString workspaceId, std::vector<QString> ids) const;

    // ---- Suggestions, settings and catalog lists ----

    // An empty search is left out; the limit is always sent.
    QCoro::Task<std::vector<QuorvelAPI::TimeEntrySuggestion>> suggestTimeEntries(QString workspaceId, QString search,
                                                                                 qint32 limit) const;
    QCoro::Task<std::vector<QString>> suggestDescriptions(QString workspaceId, QString search,
                                                          std::optional<QString> projectId, qint32 limit) const;
    QCoro::Task<QuorvelAPI::WorkspaceSettingsResponse> workspaceSettings(QString workspaceId) const;
    QCoro::Task<std::vector<QuorvelAPI::ProjectResponse>> listProjects(QString workspaceId,
                                                                       bool includeArchived) const;
    QCoro::Task<std::vector<QuorvelAPI::ClientResponse>> listClients(QString workspaceId, bool includeArchived) const;
    QCoro::Task<std::vector<QuorvelAPI::TagResponse>> listTags(QString workspaceId) const;
    // The name is sent as given; the caller trims.
    QCoro::Task<QuorvelAPI::TagResponse> createTag(QString name, QString workspaceId) const;
    // Only "name" and "color", as given.
    QCoro::Task<QuorvelAPI::ProjectResponse> createProject(QString name, QString color, QString workspaceId) const;

private:
    QPointer<AuthSession> m_session;
    std::shared_ptr<SyncConnection> m_syncConnection;
    QNetworkAccessManager* m_urlSession = nullptr;
    QuorvelAPI::Client m_api;
};

} // namespace QuorvelKit
