#pragma once

// The facade's declarations name records and core values only by forward
// declaration: a file that calls a wrapper includes the records it reads
// (Records/…) and the values it passes.

#include "Client/Client.h"
#include "Coding/Instant.h"
#include "Connection/AuthSession.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace QuorvelAPI {
struct AgentActivitySettingsResponse;
struct AgentSessionUpload;
struct ClientResponse;
struct DetailedReport;
struct DetailedReportRequest;
struct GroupResponse;
struct MeResponse;
struct MemberResponse;
struct PasskeyResponse;
struct ProjectChoice;
struct ProjectResponse;
struct RepositoryLinkRequest;
struct RepositoryLinkResponse;
struct SavedReportResponse;
struct SessionResponse;
struct SummaryReport;
struct SummaryReportRequest;
struct TagResponse;
struct TaskResponse;
struct TimeEntryRequest;
struct TimeEntryResponse;
struct TimeEntrySuggestion;
struct WeeklyReport;
struct WeeklyReportRequest;
struct WorkspaceSettingsResponse;
struct WorkspaceSummary;
} // namespace QuorvelAPI

namespace QuorvelKit {

struct AgentSessionUpload;
struct BranchRule;
class CancelToken;
struct DayRange;
struct EntryRequest;
struct PasskeyRegistrationOptions;
struct PreferenceChanges;
struct ProjectFields;
struct ReportSettings;
struct ServerProposals;
class SyncConnection;
enum class ExportFormat;
enum class ReportTab;



// A file the server rendered: its bytes as they came and a name for it.
struct DownloadedFile {
    QByteArray bytes;
    QString fileName;

    friend bool operator==(const DownloadedFile&, const DownloadedFile&) = default;
};

// The app's one door to the server. Every request passes ProblemMiddleware,
// AuthMiddleware (the session's bearer token) and SyncConnectionMiddleware
// (this facade's own live-sync id), in that order, then the transport.
//
// Fixed at construction but for the export clock (setClock, for tests, before
// the first call); keep it in a std::shared_ptr and call it on the main
// thread, where the session lives. A call in flight keeps what it needs, so
// the facade may go before the call ends.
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

    // A facade over `base`'s session, live-sync id and transport whose calls
    // abort when `abort` fires: a request in flight fails at once (a
    // ConnectionError) and none is sent after. It keeps `base`, so the
    // session lives as long as it does. The owner of a piece of work ends
    // that work's requests with it. Null for a null `base`.
    static std::shared_ptr<QuorvelClient> abortingWith(std::shared_ptr<const QuorvelClient> base,
                                                       QuorvelAPI::CallAbort abort);

    QuorvelClient(const QuorvelClient&) = delete;
    QuorvelClient& operator=(const QuorvelClient&) = delete;

    AuthSession* session() const { return m_session; }
    // Live sync sets and clears the id here.
    const std::shared_ptr<SyncConnection>& syncConnection() const { return m_syncConnection; }
    const QuorvelAPI::Client& api() const { return m_api; }
    QNetworkAccessManager* urlSession() const;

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
    // The same, aborted when `cancel` is cancelled: the request in flight is
    // dropped (its connection closed) and the call fails with
    // CancellationError; nothing is sent once the token is cancelled.
    QCoro::Task<std::optional<QuorvelAPI::TimeEntryResponse>> currentTimeEntry(CancelToken cancel) const;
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

    // ---- Account ----

    QCoro::Task<std::vector<QuorvelAPI::PasskeyResponse>> listPasskeys() const;
    // Undecodable options fail with the decoder's own error.
    QCoro::Task<PasskeyRegistrationOptions> passkeyCreationOptions(std::optional<QString> password) const;
    QCoro::Task<QuorvelAPI::PasskeyResponse> savePasskey(QString name, QString credentialJson) const;
    QCoro::Task<void> removePasskey(QString credentialId) const;
    // The full name is trimmed of white space and line breaks; the zone is not.
    QCoro::Task<QuorvelAPI::MeResponse> updateProfile(QString fullName, QString timeZone) const;
    // Sends all eight preferences; an integer beyond 32 bits fails with
    // IntegerRangeError before anything is sent.
    QCoro::Task<QuorvelAPI::MeResponse> updatePreferences(PreferenceChanges changes) const;
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword) const;
    QCoro::Task<std::vector<QuorvelAPI::SessionResponse>> listSessions() const;
    QCoro::Task<void> revokeSession(QString sessionId) const;
    QCoro::Task<void> revokeOtherSessions() const;
    QCoro::Task<bool> registerPushDevice(bool sandbox, std::optional<QString> liveActivityToken,
                                         std::optional<QString> liveActivityEntryId) const;
    QCoro::Task<void> deleteAccount(std::optional<QString> password) const;

    // The user's data: a plain bearer-authorized GET of "api/me/export" under
    // the server address, through the client's transport but none of its
    // middlewares (no problem reading, no live-sync header, redirects not
    // followed). A 401 is repeated once, with a newer token when another
    // caller renewed meanwhile, else after a renewal. Only 200 succeeds; any
    // other status is an APIError of that status alone. The body is capped
    // at exportBodyLimit: a longer one fails with BodyTooLongError.
    QCoro::Task<DownloadedFile> exportMyData() const;
    static constexpr qint64 exportBodyLimit = 104'857'600;
    // The name a Content-Disposition value gives: the last path piece of its
    // case-sensitive filename= parameter, spaces and tabs trimmed; none when
    // there is no header, no match, or nothing but dots is left.
    static std::optional<QString> exportFileName(const std::optional<QByteArray>& contentDisposition);
    // "quorvel-data-" + the UTC day of `now` + ".json".
    static QString defaultExportFileName(QuorvelAPI::Instant now);
    // The clock behind the default name; AppClock::now unless set (tests).
    void setClock(std::function<QuorvelAPI::Instant()> now);

    // ---- Agent activity ----

    QCoro::Task<QuorvelAPI::AgentActivitySettingsResponse> updateAgentActivitySettings(bool sync,
                                                                                      bool titles) const;
    // One request for the whole list, empty too; the saved count is dropped.
    // A parserVersion beyond 32 bits fails with IntegerRangeError before
    // anything is sent.
    QCoro::Task<void> uploadAgentSessions(std::vector<QuorvelKit::AgentSessionUpload> sessions,
                                          QString deviceId) const;
    // Always asks with includeNoProject=true.
    QCoro::Task<std::vector<QuorvelAPI::RepositoryLinkResponse>> listRepositoryLinks() const;
    QCoro::Task<void> linkRepository(QString identity, QString name, std::optional<QString> projectId,
                                     bool noProject, QString workspaceId,
                                     std::optional<std::vector<BranchRule>> branchRules) const;
    QCoro::Task<std::vector<QString>> listIgnoredRepositories() const;
    QCoro::Task<void> ignoreRepository(QString hash) const;
    QCoro::Task<void> unignoreRepository(QString hash) const;
    QCoro::Task<std::vector<QString>> listSplitSuggestionDismissals() const;
    QCoro::Task<void> dismissSplitSuggestion(QString entryId, QString workspaceId) const;

    // The REST record of a core upload, field by field. Throws
    // IntegerRangeError for a parserVersion beyond 32 bits.
    static QuorvelAPI::AgentSessionUpload uploadRecord(const QuorvelKit::AgentSessionUpload& upload);
    // "noProject" only when set; "branchRules" absent without a list, [] for
    // an empty one.
    static QuorvelAPI::RepositoryLinkRequest repositoryLinkRequest(QString identity, QString name,
                                                                   std::optional<QString> projectId, bool noProject,
                                                                   const std::optional<std::vector<BranchRule>>& rules);

    // ---- Agent proposals ----

    QCoro::Task<ServerProposals> listAgentProposals(QString workspaceId) const;
    // The entry the server saved for the proposal.
    QCoro::Task<QuorvelAPI::TimeEntryResponse> applyAgentProposal(QString proposalId, QString workspaceId) const;
    // "saved", with the entry id only when one is given.
    QCoro::Task<void> markAgentProposalSaved(QString proposalId, std::optional<QString> entryId,
                                             QString workspaceId) const;
    // "discarded", never with an entry id.
    QCoro::Task<void> discardAgentProposal(QString proposalId, QString workspaceId) const;
    QCoro::Task<void> reopenAgentProposal(QString proposalId, QString workspaceId) const;

    // ---- Catalog ----
    // Names are trimmed of white space and line breaks. A save creates
    // without an id (201) and updates with one (200).

    // Errors are passed on as they are, not normalized.
    QCoro::Task<QuorvelAPI::ProjectResponse> getProject(QString projectId, QString workspaceId) const;
    // Errors are passed on as they are, not normalized.
    QCoro::Task<QuorvelAPI::ProjectResponse> saveProject(ProjectFields fields, std::optional<QString> id,
                                                         QString workspaceId) const;
    // Archives, or restores when `archived` is false.
    QCoro::Task<QuorvelAPI::ProjectResponse> setProjectArchived(QString projectId, bool archived,
                                                                QString workspaceId) const;
    QCoro::Task<void> deleteProject(QString projectId, QString workspaceId) const;
    QCoro::Task<QuorvelAPI::TaskResponse> saveTask(QString name, std::optional<qint64> estimateSeconds, bool isDone,
                                                   std::optional<QString> id, QString projectId,
                                                   QString workspaceId) const;
    QCoro::Task<void> deleteTask(QString taskId, QString projectId, QString workspaceId) const;
    QCoro::Task<QuorvelAPI::ClientResponse> saveClient(QString name, std::optional<QString> id,
                                                       QString workspaceId) const;
    QCoro::Task<QuorvelAPI::ClientResponse> setClientArchived(QString clientId, bool archived,
                                                              QString workspaceId) const;
    QCoro::Task<void> deleteClient(QString clientId, QString workspaceId) const;
    QCoro::Task<QuorvelAPI::TagResponse> updateTag(QString tagId, QString name, QString workspaceId) const;
    QCoro::Task<void> deleteTag(QString tagId, QString workspaceId) const;

    // ---- Reports, members and groups ----
    // The days always come from the range; the settings' period, from and to
    // are not read. A page or rounding step beyond 32 bits fails with
    // IntegerRangeError before anything is sent.

    QCoro::Task<QuorvelAPI::SummaryReport> summaryReport(QString workspaceId, ReportSettings settings,
                                                         DayRange range) const;
    QCoro::Task<QuorvelAPI::DetailedReport> detailedReport(QString workspaceId, ReportSettings settings,
                                                           DayRange range) const;
    QCoro::Task<QuorvelAPI::WeeklyReport> weeklyReport(QString workspaceId, ReportSettings settings,
                                                       DayRange range) const;
    // The same three, aborted when `cancel` is cancelled, while the request
    // or the body is on the way: they then fail with CancellationError.
    QCoro::Task<QuorvelAPI::SummaryReport> summaryReport(QString workspaceId, ReportSettings settings,
                                                         DayRange range, CancelToken cancel) const;
    QCoro::Task<QuorvelAPI::DetailedReport> detailedReport(QString workspaceId, ReportSettings settings,
                                                           DayRange range, CancelToken cancel) const;
    QCoro::Task<QuorvelAPI::WeeklyReport> weeklyReport(QString workspaceId, ReportSettings settings,
                                                       DayRange range, CancelToken cancel) const;
    // The export of the settings' tab (summary when absent) in `format`,
    // whatever file type the server answers with; the body is capped at
    // exportBodyLimit (BodyTooLongError).
    QCoro::Task<DownloadedFile> exportReport(QString workspaceId, ReportSettings settings, DayRange range,
                                             ExportFormat format) const;
    QCoro::Task<std::vector<QuorvelAPI::SavedReportResponse>> listSavedReports(QString workspaceId) const;
    // The name as given, the tab as kind, the settings' JSON text as parameters.
    QCoro::Task<QuorvelAPI::SavedReportResponse> saveReport(ReportSettings settings, QString name,
                                                            std::optional<QString> id, QString workspaceId) const;
    QCoro::Task<void> deleteSavedReport(QString reportId, QString workspaceId) const;
    QCoro::Task<std::vector<QuorvelAPI::MemberResponse>> listMembers(QString workspaceId) const;
    QCoro::Task<std::vector<QuorvelAPI::GroupResponse>> listGroups(QString workspaceId) const;

    static QuorvelAPI::SummaryReportRequest summaryBody(const ReportSettings& settings, const DayRange& range);
    static QuorvelAPI::DetailedReportRequest detailedBody(const ReportSettings& settings, const DayRange& range);
    static QuorvelAPI::WeeklyReportRequest weeklyBody(const ReportSettings& settings, const DayRange& range);
    // "quorvel-summary-2024-03-04-to-2024-03-10.csv"
    static QString reportFileName(ReportTab kind, const DayRange& range, ExportFormat format);

private:
    QuorvelClient(const QuorvelClient& base, QuorvelAPI::CallAbort abort);

    QPointer<AuthSession> m_session;
    std::shared_ptr<SyncConnection> m_syncConnection;
    QPointer<QNetworkAccessManager> m_urlSession; // not owned; null once destroyed
    QuorvelAPI::Client m_api;
    std::function<QuorvelAPI::Instant()> m_now;
    // The facade this one aborts beside (abortingWith); null for the first.
    std::shared_ptr<const QuorvelClient> m_base;
};

} // namespace QuorvelKit
