#pragma once

#include "Operations/AccountSecurityOperations.h"
#include "Operations/AgentActivityAccountOperations.h"
#include "Operations/AgentAuthorizationOperations.h"
#include "Operations/AgentProposalOperations.h"
#include "Operations/AgreementOperations.h"
#include "Operations/ClientOperations.h"
#include "Operations/CurrentUserOperations.h"
#include "Operations/ExternalSignInOperations.h"
#include "Operations/GroupOperations.h"
#include "Operations/ImportOperations.h"
#include "Operations/InvitationAnsweringOperations.h"
#include "Operations/MemberOperations.h"
#include "Operations/PasskeyOperations.h"
#include "Operations/PasswordOperations.h"
#include "Operations/ProjectBillingOperations.h"
#include "Operations/ProjectOperations.h"
#include "Operations/ReportExportOperations.h"
#include "Operations/ReportOperations.h"
#include "Operations/SavedReportOperations.h"
#include "Operations/SharedReportOperations.h"
#include "Operations/SharedReportReadingOperations.h"
#include "Operations/SignInOperations.h"
#include "Operations/SplitSuggestionOperations.h"
#include "Operations/TagOperations.h"
#include "Operations/TimeEntryOperations.h"
#include "Operations/TimeEntrySuggestionOperations.h"
#include "Operations/WebSessionOperations.h"
#include "Operations/WorkspaceInvitationOperations.h"
#include "Operations/WorkspaceOperations.h"
#include "Operations/WorkspaceSettingsOperations.h"

#include <QCoroTask>

namespace QuorvelAPI {

// Every operation of the server, in the one fixed order: (method name, type
// in Operations). An operation's row (descriptor, Input, Output) lives in its
// file under Operations/; a new operation adds its line here in place.
#define QUORVEL_API_OPERATIONS(X) \
    X(previewAgentAuthorization, PreviewAgentAuthorization) \
    X(answerAgentAuthorization, AnswerAgentAuthorization) \
    X(register_, Register)        \
    X(login, Login)               \
    X(refreshTokens, RefreshTokens) \
    X(logout, Logout)             \
    X(forgotPassword, ForgotPassword) \
    X(resetPassword, ResetPassword) \
    X(confirmEmail, ConfirmEmail) \
    X(webRegister, WebRegister) \
    X(webLogin, WebLogin) \
    X(webRefresh, WebRefresh) \
    X(webLogout, WebLogout) \
    X(webPasskeyOptions, WebPasskeyOptions) \
    X(webPasskeyLogin, WebPasskeyLogin) \
    X(nativePasskeyOptions, NativePasskeyOptions) \
    X(nativePasskeyLogin, NativePasskeyLogin) \
    X(listPasskeys, ListPasskeys) \
    X(savePasskey, SavePasskey) \
    X(passkeyCreationOptions, PasskeyCreationOptions) \
    X(removePasskey, RemovePasskey) \
    X(startExternalSignIn, StartExternalSignIn) \
    X(exchangeExternalSignIn, ExchangeExternalSignIn) \
    X(webExchangeExternalSignIn, WebExchangeExternalSignIn) \
    X(getCurrentTimeEntry, GetCurrentTimeEntry) \
    X(createWorkspace, CreateWorkspace) \
    X(setDefaultWorkspace, SetDefaultWorkspace) \
    X(renameOrganization, RenameOrganization) \
    X(getServer, GetServer) \
    X(listExternalLogins, ListExternalLogins) \
    X(removeExternalLogin, RemoveExternalLogin) \
    X(getMe, GetMe) \
    X(updateProfile, UpdateProfile) \
    X(updatePreferences, UpdatePreferences) \
    X(updateFirstSteps, UpdateFirstSteps) \
    X(changePassword, ChangePassword) \
    X(sendConfirmationEmail, SendConfirmationEmail) \
    X(listSessions, ListSessions) \
    X(revokeSession, RevokeSession) \
    X(revokeOtherSessions, RevokeOtherSessions) \
    X(exportMyData, ExportMyData) \
    X(deleteAccount, DeleteAccount) \
    X(registerPushDevice, RegisterPushDevice) \
    X(getAgentActivitySettings, GetAgentActivitySettings) \
    X(updateAgentActivitySettings, UpdateAgentActivitySettings) \
    X(uploadAgentSessions, UploadAgentSessions) \
    X(listRepositoryLinks, ListRepositoryLinks) \
    X(listSplitSuggestionDismissals, ListSplitSuggestionDismissals) \
    X(listIgnoredRepositories, ListIgnoredRepositories) \
    X(ignoreRepository, IgnoreRepository) \
    X(unignoreRepository, UnignoreRepository) \
    X(previewInvitation, PreviewInvitation) \
    X(acceptInvitation, AcceptInvitation) \
    X(readSharedReport, ReadSharedReport) \
    X(exportSharedReport, ExportSharedReport) \
    X(listTimeEntries, ListTimeEntries) \
    X(createTimeEntry, CreateTimeEntry) \
    X(suggestTimeEntries, SuggestTimeEntries) \
    X(suggestDescriptions, SuggestDescriptions) \
    X(getTimeEntry, GetTimeEntry) \
    X(updateTimeEntry, UpdateTimeEntry) \
    X(deleteTimeEntry, DeleteTimeEntry) \
    X(stopTimeEntry, StopTimeEntry) \
    X(bulkUpdateTimeEntries, BulkUpdateTimeEntries) \
    X(bulkDeleteTimeEntries, BulkDeleteTimeEntries) \
    X(listSplitSuggestions, ListSplitSuggestions) \
    X(dismissSplitSuggestion, DismissSplitSuggestion) \
    X(linkRepository, LinkRepository) \
    X(listUntrackedTime, ListUntrackedTime) \
    X(listAgentsNow, ListAgentsNow) \
    X(listAgentProposals, ListAgentProposals) \
    X(proposeEntries, ProposeEntries) \
    X(proposeChanges, ProposeChanges) \
    X(withdrawAgentProposals, WithdrawAgentProposals) \
    X(applyAgentProposal, ApplyAgentProposal) \
    X(resolveAgentProposal, ResolveAgentProposal) \
    X(reopenAgentProposal, ReopenAgentProposal) \
    X(listProjects, ListProjects) \
    X(createProject, CreateProject) \
    X(getProject, GetProject) \
    X(updateProject, UpdateProject) \
    X(deleteProject, DeleteProject) \
    X(archiveProject, ArchiveProject) \
    X(restoreProject, RestoreProject) \
    X(createTask, CreateTask) \
    X(updateTask, UpdateTask) \
    X(deleteTask, DeleteTask) \
    X(listClients, ListClients) \
    X(createClient, CreateClient) \
    X(updateClient, UpdateClient) \
    X(deleteClient, DeleteClient) \
    X(archiveClient, ArchiveClient) \
    X(restoreClient, RestoreClient) \
    X(listTags, ListTags) \
    X(createTag, CreateTag) \
    X(updateTag, UpdateTag) \
    X(deleteTag, DeleteTag) \
    X(listMembers, ListMembers) \
    X(updateMember, UpdateMember) \
    X(removeMember, RemoveMember) \
    X(listInvitations, ListInvitations) \
    X(invite, Invite) \
    X(resendInvitation, ResendInvitation) \
    X(revokeInvitation, RevokeInvitation) \
    X(listGroups, ListGroups) \
    X(createGroup, CreateGroup) \
    X(updateGroup, UpdateGroup) \
    X(deleteGroup, DeleteGroup) \
    X(listProjectMembers, ListProjectMembers) \
    X(setProjectMember, SetProjectMember) \
    X(removeProjectMember, RemoveProjectMember) \
    X(getWorkspaceSettings, GetWorkspaceSettings) \
    X(updateWorkspaceSettings, UpdateWorkspaceSettings) \
    X(listRatePeriods, ListRatePeriods) \
    X(deleteRatePeriod, DeleteRatePeriod) \
    X(getProjectBilling, GetProjectBilling) \
    X(setBilledTime, SetBilledTime) \
    X(clearBilledTime, ClearBilledTime) \
    X(describeBilledDay, DescribeBilledDay) \
    X(clearBilledDayDescription, ClearBilledDayDescription) \
    X(createAgreement, CreateAgreement) \
    X(updateAgreement, UpdateAgreement) \
    X(deleteAgreement, DeleteAgreement) \
    X(moveTimeToAgreement, MoveTimeToAgreement) \
    X(getProfitability, GetProfitability) \
    X(summaryReport, SummaryReport) \
    X(detailedReport, DetailedReport) \
    X(weeklyReport, WeeklyReport) \
    X(exportSummaryReport, ExportSummaryReport) \
    X(exportDetailedReport, ExportDetailedReport) \
    X(exportWeeklyReport, ExportWeeklyReport) \
    X(listSavedReports, ListSavedReports) \
    X(createSavedReport, CreateSavedReport) \
    X(updateSavedReport, UpdateSavedReport) \
    X(deleteSavedReport, DeleteSavedReport) \
    X(listSharedReports, ListSharedReports) \
    X(createSharedReport, CreateSharedReport) \
    X(updateSharedReport, UpdateSharedReport) \
    X(deleteSharedReport, DeleteSharedReport) \
    X(newSharedReportAddress, NewSharedReportAddress) \
    X(previewImport, PreviewImport) \
    X(importTimeEntries, ImportTimeEntries)

// One asynchronous, throwing requirement per operation. `Client` is the one
// implementation; the app calls Client directly.
class APIProtocol {
public:
    virtual ~APIProtocol() = default;

#define QUORVEL_PROTOCOL_OPERATION(name, Type) \
    virtual QCoro::Task<Operations::Type::Output> name(Operations::Type::Input input) const = 0;
    QUORVEL_API_OPERATIONS(QUORVEL_PROTOCOL_OPERATION)
#undef QUORVEL_PROTOCOL_OPERATION
};

} // namespace QuorvelAPI

// Defines Client's method for one operation (in the operation's own .cpp,
// which instantiates its typed call path there).
#define QUORVEL_DEFINE_OPERATION(name, Type)                                                         \
    QCoro::Task<::QuorvelAPI::Operations::Type::Output> QuorvelAPI::Client::name(                    \
        ::QuorvelAPI::Operations::Type::Input input) const                                           \
    {                                                                                                \
        return call<::QuorvelAPI::Operations::Type>(std::move(input));                               \
    }
