/*
 * Defines one macro that calls a given macro X once for each operation, passing a function-style
 * name and a type name, so that code needed per operation is generated from a single list. The
 * forward declarations at the end are its first use and show the pattern: define a two-parameter
 * macro, pass it in, undefine it. Each row but the last ends in a backslash, so a row added at the
 * end needs one on the row before it. A `//` comment inside a row would swallow all rows after it,
 * since lines are joined before comments are removed.
 */
#pragma once

// Every operation of the server, in the one fixed order: (method name, type
// in Operations). An operation's row (descriptor, Input, Output) lives in its
// file under Operations/; a new operation adds its line here in place.
//
// This header only names the operations: Client's named calls are made from
// it, and a file that calls an operation includes that operation's group
// header. APIProtocol.h gathers them all.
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

namespace QuorvelAPI::Operations {

// Ignores the name and uses the type only: the row for login becomes `struct Login;`. The
// semicolon belongs in here because the list puts nothing between its rows. The type name comes
// without a namespace, so a macro used outside Operations has to qualify it itself. Since a plain
// struct is declared, an operation cannot later be defined as an alias or a template of that name.
// The first column mostly repeats the type with a small first letter; `register_` has its
// underscore because `register` is a reserved word in C++.
#define QUORVEL_FORWARD_OPERATION(name, Type) struct Type;
// Expands to one declaration per row, inside this namespace, so an operation's definition must sit
// in QuorvelAPI::Operations too or it would be a different type. Until that definition is included
// the types are incomplete: they can be named, pointed to or passed as template arguments, but
// reading a member such as Input or Output does not compile. This step does not check the list: a
// row given twice only repeats a legal declaration, and a misspelt type quietly declares a new
// struct that fails first where its definition is needed.
QUORVEL_API_OPERATIONS(QUORVEL_FORWARD_OPERATION)
#undef QUORVEL_FORWARD_OPERATION

} // namespace QuorvelAPI::Operations
