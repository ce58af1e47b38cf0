// Every workspace operation as its default Input builds it: method, path,
// Accept and body headers, checked against the documented table; and the
// order of the one operation table.
#include "Client/APIProtocol.h"
#include "Client/ClientCall.h"
#include "Coding/LenientISO8601DateTranscoder.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <string>

namespace WorkspaceOperationsTableTests {

using namespace QuorvelAPI;
using namespace QuorvelAPI::Operations;

namespace {

// The Accept values below are compared as whole strings, so the order of the types, the comma and
// the single space all count. Problem-then-JSON and JSON-then-problem are therefore different
// expectations, and a row must name the right one of the two.
const char* const problemJson = "application/problem+json";
const char* const problemThenJson = "application/problem+json, application/json";
const char* const jsonThenProblem = "application/json, application/problem+json";
const char* const onlyJson = "application/json";
// The two literals join into one header value. The three export rows share it whatever their
// format query says: csv, xlsx and pdf each expect problem JSON first and then the same three file
// types.
const char* const exportAccept = "application/problem+json, text/csv, "
                                 "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet, application/pdf";
// A null pointer stands for a header that must be missing. An empty string would mean something
// else, an Accept header that is present with an empty value, because the request test looks at
// the pointer and not at the text.
const char* const noAccept = nullptr;
// The last argument of a row. It can't be derived from the method: apply, reopen and archive are
// POST rows without a body, while bulk-delete is a POST row with one.
const bool withBody = true;
const bool noBody = false;

// One operation's built request next to what is expected of it. The id comes from the descriptor
// and the request from the client's own code, while the remaining fields are written by hand in
// tableRows, so the two sides stay independent of each other.
struct TableRow {
    std::string id;
    BuiltRequest built;
    QByteArray requestLine;  // method and target
    // The pointer owns nothing. Rows point at the constants above, which live as long as the
    // program, so rows can be copied freely.
    const char* accept;      // null: no Accept header
    // Drives two checks: whether a body was built and whether Content-Type is present.
    bool body;
};

// Makes one row by running the input through requestParts and then buildRequest. Op can't be
// deduced from Op::Input, so each call must name it; in return the parameter type is known, and
// the call can pass a bare braced list with designated members.
template <typename Op>
TableRow tableRow(typename Op::Input input, const char* requestLine, const char* accept, bool body)
{
    // The braces fill TableRow in the order of its members, so moving a member means moving its
    // value here too. requestLine turns from a C string into a QByteArray with its own copy, while
    // accept stays a plain pointer.
    return {std::string(Op::descriptor.id), buildRequest(Op::descriptor, requestParts(input, CodingOptions::rest())),
            requestLine, accept, body};
}

// Turns an ISO 8601 text into the Instant that the time range queries take. The text is read as
// Latin-1, which is enough for the digits, letters and signs of such a date.
Instant isoInstant(const char* text) { return LenientISO8601DateTranscoder::decode(QString::fromLatin1(text)); }

// The rows follow the order of protocolOrder from listTimeEntries to its end. The request test
// sees only the rows given here, so a new workspace operation needs a row of its own as well as
// its place in protocolOrder; a missing row would not fail by itself.
std::vector<TableRow> tableRows()
{
    // The text has no fraction, yet the expected targets do: 22:00:00Z is written as
    // 22%3A00%3A00.000Z, with milliseconds added and the colons escaped. The billing row differs,
    // as it passes plain date strings such as 2024-05-01, which appear in the target unchanged.
    const Instant from = isoInstant("2024-05-06T22:00:00Z");
    const Instant to = isoInstant("2024-05-13T22:00:00Z");
    // Path values fill the route from left to right: "w1", "p1", "t1" gives
    // w1/projects/p1/tasks/t1. Two rows need escaping: "my group" gives my%20group, and "a/b c"
    // gives a%2Fb%20c, so a slash inside an id can't open a new path segment. Query values follow
    // their order in the braces, and false is written out as includeArchived=false, not left off.
    // A body given as empty braces still counts as a body, so those rows expect withBody.
    return {
        tableRow<ListTimeEntries>({.path = {"w1"}, .query = {from, to}},
                             "GET /api/workspaces/w1/time-entries?from=2024-05-06T22%3A00%3A00.000Z&to=2024-05-13T22%3A00%3A00.000Z",
                             problemThenJson, noBody),
        tableRow<CreateTimeEntry>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/time-entries", problemThenJson, withBody),
        tableRow<SuggestTimeEntries>({.path = {"w1"}, .query = {QStringLiteral("de"), 8}},
                                "GET /api/workspaces/w1/time-entries/suggestions?search=de&limit=8", problemThenJson, noBody),
        tableRow<SuggestDescriptions>({.path = {"w1"}, .query = {QStringLiteral("de"), QStringLiteral("p1"), 8}},
                                 "GET /api/workspaces/w1/time-entries/descriptions?search=de&projectId=p1&limit=8",
                                 problemThenJson, noBody),
        tableRow<GetTimeEntry>({.path = {"w1", "e1"}}, "GET /api/workspaces/w1/time-entries/e1", onlyJson, noBody),
        tableRow<UpdateTimeEntry>({.path = {"w1", "e1"}, .body = {}}, "PUT /api/workspaces/w1/time-entries/e1", jsonThenProblem, withBody),
        tableRow<DeleteTimeEntry>({.path = {"w1", "e1"}}, "DELETE /api/workspaces/w1/time-entries/e1", problemJson, noBody),
        tableRow<StopTimeEntry>({.path = {"w1", "e1"}, .body = RequestBody<StopTimeEntryRequest>{}},
                           "POST /api/workspaces/w1/time-entries/e1/stop", jsonThenProblem, withBody),
        tableRow<BulkUpdateTimeEntries>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/time-entries/bulk-update",
                                   problemThenJson, withBody),
        tableRow<BulkDeleteTimeEntries>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/time-entries/bulk-delete", problemJson,
                                   withBody),
        tableRow<ListSplitSuggestions>({.path = {"w1"}, .query = {from, to}},
                                  "GET /api/workspaces/w1/time-entries/split-suggestions?from=2024-05-06T22%3A00%3A00.000Z&to=2024-05-13T22%3A00%3A00.000Z",
                                  problemThenJson, noBody),
        tableRow<DismissSplitSuggestion>({.path = {"w1", "e1"}}, "POST /api/workspaces/w1/time-entries/e1/split-suggestion/dismiss",
                                    noAccept, noBody),
        tableRow<LinkRepository>({.path = {"w1"}, .body = {}}, "PUT /api/workspaces/w1/agent-activity/links", problemJson, withBody),
        tableRow<ListUntrackedTime>({.path = {"w1"}, .query = {from, to}},
                               "GET /api/workspaces/w1/agent-activity/untracked?from=2024-05-06T22%3A00%3A00.000Z&to=2024-05-13T22%3A00%3A00.000Z",
                               problemThenJson, noBody),
        tableRow<ListAgentsNow>({.path = {"w1"}}, "GET /api/workspaces/w1/agent-activity/now", problemThenJson, noBody),
        tableRow<ListAgentProposals>({.path = {"w1"}}, "GET /api/workspaces/w1/agent-proposals", problemThenJson, noBody),
        tableRow<ProposeEntries>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/agent-proposals/entries", problemThenJson, withBody),
        tableRow<ProposeChanges>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/agent-proposals/changes", problemThenJson, withBody),
        tableRow<WithdrawAgentProposals>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/agent-proposals/withdraw",
                                    problemThenJson, withBody),
        tableRow<ApplyAgentProposal>({.path = {"w1", "a1"}}, "POST /api/workspaces/w1/agent-proposals/a1/apply", jsonThenProblem, noBody),
        tableRow<ResolveAgentProposal>({.path = {"w1", "a1"}, .body = {}}, "POST /api/workspaces/w1/agent-proposals/a1/resolve",
                                  problemJson, withBody),
        tableRow<ReopenAgentProposal>({.path = {"w1", "a1"}}, "POST /api/workspaces/w1/agent-proposals/a1/reopen", problemJson, noBody),
        tableRow<ListProjects>({.path = {"w1"}, .query = {true}}, "GET /api/workspaces/w1/projects?includeArchived=true",
                          problemThenJson, noBody),
        tableRow<CreateProject>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/projects", problemThenJson, withBody),
        tableRow<GetProject>({.path = {"w1", "p1"}}, "GET /api/workspaces/w1/projects/p1", onlyJson, noBody),
        tableRow<UpdateProject>({.path = {"w1", "p1"}, .body = {}}, "PUT /api/workspaces/w1/projects/p1", jsonThenProblem, withBody),
        tableRow<DeleteProject>({.path = {"w1", "p1"}}, "DELETE /api/workspaces/w1/projects/p1", noAccept, noBody),
        tableRow<ArchiveProject>({.path = {"w1", "p1"}}, "POST /api/workspaces/w1/projects/p1/archive", onlyJson, noBody),
        tableRow<RestoreProject>({.path = {"w1", "p1"}}, "POST /api/workspaces/w1/projects/p1/restore", onlyJson, noBody),
        tableRow<CreateTask>({.path = {"w1", "p1"}, .body = {}}, "POST /api/workspaces/w1/projects/p1/tasks", jsonThenProblem, withBody),
        tableRow<UpdateTask>({.path = {"w1", "p1", "t1"}, .body = {}}, "PUT /api/workspaces/w1/projects/p1/tasks/t1", jsonThenProblem,
                        withBody),
        tableRow<DeleteTask>({.path = {"w1", "p1", "t1"}}, "DELETE /api/workspaces/w1/projects/p1/tasks/t1", noAccept, noBody),
        tableRow<ListClients>({.path = {"w1"}, .query = {false}}, "GET /api/workspaces/w1/clients?includeArchived=false",
                         problemThenJson, noBody),
        tableRow<CreateClient>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/clients", problemThenJson, withBody),
        tableRow<UpdateClient>({.path = {"w1", "c1"}, .body = {}}, "PUT /api/workspaces/w1/clients/c1", jsonThenProblem, withBody),
        tableRow<DeleteClient>({.path = {"w1", "c1"}}, "DELETE /api/workspaces/w1/clients/c1", problemJson, noBody),
        tableRow<ArchiveClient>({.path = {"w1", "c1"}}, "POST /api/workspaces/w1/clients/c1/archive", jsonThenProblem, noBody),
        tableRow<RestoreClient>({.path = {"w1", "c1"}}, "POST /api/workspaces/w1/clients/c1/restore", jsonThenProblem, noBody),
        tableRow<ListTags>({.path = {"w1"}}, "GET /api/workspaces/w1/tags", problemThenJson, noBody),
        tableRow<CreateTag>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/tags", problemThenJson, withBody),
        tableRow<UpdateTag>({.path = {"w1", "g1"}, .body = {}}, "PUT /api/workspaces/w1/tags/g1", jsonThenProblem, withBody),
        tableRow<DeleteTag>({.path = {"w1", "g1"}}, "DELETE /api/workspaces/w1/tags/g1", problemJson, noBody),
        tableRow<ListMembers>({.path = {"w1"}}, "GET /api/workspaces/w1/members", problemThenJson, noBody),
        tableRow<UpdateMember>({.path = {"w1", "u1"}, .body = {}}, "PUT /api/workspaces/w1/members/u1", jsonThenProblem, withBody),
        tableRow<RemoveMember>({.path = {"w1", "u1"}}, "DELETE /api/workspaces/w1/members/u1", problemJson, noBody),
        tableRow<ListInvitations>({.path = {"w1"}}, "GET /api/workspaces/w1/invitations", problemThenJson, noBody),
        tableRow<Invite>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/invitations", problemThenJson, withBody),
        tableRow<ResendInvitation>({.path = {"w1", "i1"}}, "POST /api/workspaces/w1/invitations/i1/resend", problemThenJson, noBody),
        tableRow<RevokeInvitation>({.path = {"w1", "i1"}}, "DELETE /api/workspaces/w1/invitations/i1", problemJson, noBody),
        tableRow<ListGroups>({.path = {"w1"}}, "GET /api/workspaces/w1/groups", problemThenJson, noBody),
        tableRow<CreateGroup>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/groups", problemThenJson, withBody),
        tableRow<UpdateGroup>({.path = {"w1", "my group"}, .body = {}}, "PUT /api/workspaces/w1/groups/my%20group", jsonThenProblem,
                         withBody),
        tableRow<DeleteGroup>({.path = {"w1", "r1"}}, "DELETE /api/workspaces/w1/groups/r1", problemJson, noBody),
        tableRow<ListProjectMembers>({.path = {"w1", "p1"}}, "GET /api/workspaces/w1/projects/p1/members", onlyJson, noBody),
        tableRow<SetProjectMember>({.path = {"w1", "p1", "u1"}, .body = {}}, "PUT /api/workspaces/w1/projects/p1/members/u1",
                              jsonThenProblem, withBody),
        tableRow<RemoveProjectMember>({.path = {"w1", "p1", "u1"}}, "DELETE /api/workspaces/w1/projects/p1/members/u1", noAccept,
                                 noBody),
        tableRow<GetWorkspaceSettings>({.path = {"w1"}}, "GET /api/workspaces/w1/settings", problemThenJson, noBody),
        tableRow<UpdateWorkspaceSettings>({.path = {"w1"}, .body = {}}, "PUT /api/workspaces/w1/settings", problemThenJson, withBody),
        tableRow<ListRatePeriods>({.path = {"w1"}, .query = {QStringLiteral("k"), QStringLiteral("p1"), QStringLiteral("u1")}},
                             "GET /api/workspaces/w1/rates?kind=k&projectId=p1&userId=u1", problemThenJson, noBody),
        tableRow<DeleteRatePeriod>({.path = {"w1", "r1"}}, "DELETE /api/workspaces/w1/rates/r1", problemJson, noBody),
        tableRow<GetProjectBilling>({.path = {"w1", "p1"}, .query = {QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")}},
                               "GET /api/workspaces/w1/projects/p1/billing?from=2024-05-01&to=2024-05-31", jsonThenProblem,
                               noBody),
        tableRow<SetBilledTime>({.path = {"w1", "p1", "u1", "2024-05-06"}, .body = {}},
                           "PUT /api/workspaces/w1/projects/p1/billing/u1/2024-05-06", problemJson, withBody),
        tableRow<ClearBilledTime>({.path = {"w1", "p1", "u1", "2024-05-06"}},
                             "DELETE /api/workspaces/w1/projects/p1/billing/u1/2024-05-06", problemJson, noBody),
        tableRow<DescribeBilledDay>({.path = {"w1", "p1", "u1", "2024-05-06"}, .body = {}},
                               "PUT /api/workspaces/w1/projects/p1/billing/u1/2024-05-06/description", problemJson, withBody),
        tableRow<ClearBilledDayDescription>({.path = {"w1", "p1", "u1", "2024-05-06"}},
                                       "DELETE /api/workspaces/w1/projects/p1/billing/u1/2024-05-06/description", problemJson,
                                       noBody),
        tableRow<CreateAgreement>({.path = {"w1", "p1"}, .body = {}}, "POST /api/workspaces/w1/projects/p1/agreements", problemThenJson,
                             withBody),
        tableRow<UpdateAgreement>({.path = {"w1", "p1", "a1"}, .body = {}}, "PUT /api/workspaces/w1/projects/p1/agreements/a1",
                             problemThenJson, withBody),
        tableRow<DeleteAgreement>({.path = {"w1", "p1", "a1"}}, "DELETE /api/workspaces/w1/projects/p1/agreements/a1", problemJson,
                             noBody),
        tableRow<MoveTimeToAgreement>({.path = {"w1", "p1", "a1"}, .body = {}},
                                 "POST /api/workspaces/w1/projects/p1/agreements/a1/time", problemThenJson, withBody),
        tableRow<GetProfitability>({.path = {"w1"}, .query = {QStringLiteral("p1")}},
                              "GET /api/workspaces/w1/profitability?projectId=p1", jsonThenProblem, noBody),
        tableRow<Operations::SummaryReport>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/reports/summary", problemThenJson,
                                       withBody),
        tableRow<Operations::DetailedReport>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/reports/detailed",
                                        problemThenJson, withBody),
        tableRow<Operations::WeeklyReport>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/reports/weekly", problemThenJson,
                                      withBody),
        tableRow<ExportSummaryReport>({.path = {"w1"}, .query = {QStringLiteral("csv")}, .body = {}},
                                 "POST /api/workspaces/w1/reports/summary/export?format=csv", exportAccept, withBody),
        tableRow<ExportDetailedReport>({.path = {"w1"}, .query = {QStringLiteral("xlsx")}, .body = {}},
                                  "POST /api/workspaces/w1/reports/detailed/export?format=xlsx", exportAccept, withBody),
        tableRow<ExportWeeklyReport>({.path = {"w1"}, .query = {QStringLiteral("pdf")}, .body = {}},
                                "POST /api/workspaces/w1/reports/weekly/export?format=pdf", exportAccept, withBody),
        tableRow<ListSavedReports>({.path = {"w1"}}, "GET /api/workspaces/w1/reports/saved", problemThenJson, noBody),
        tableRow<CreateSavedReport>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/reports/saved", problemThenJson, withBody),
        tableRow<UpdateSavedReport>({.path = {"w1", "a/b c"}, .body = {}}, "PUT /api/workspaces/w1/reports/saved/a%2Fb%20c",
                               jsonThenProblem, withBody),
        tableRow<DeleteSavedReport>({.path = {"w1", "s1"}}, "DELETE /api/workspaces/w1/reports/saved/s1", noAccept, noBody),
        tableRow<ListSharedReports>({.path = {"w1"}}, "GET /api/workspaces/w1/shared-reports", problemThenJson, noBody),
        tableRow<CreateSharedReport>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/shared-reports", problemThenJson, withBody),
        tableRow<UpdateSharedReport>({.path = {"w1", "s1"}, .body = {}}, "PUT /api/workspaces/w1/shared-reports/s1", problemThenJson,
                                withBody),
        tableRow<DeleteSharedReport>({.path = {"w1", "s1"}}, "DELETE /api/workspaces/w1/shared-reports/s1", problemJson, noBody),
        tableRow<NewSharedReportAddress>({.path = {"w1", "s1"}}, "POST /api/workspaces/w1/shared-reports/s1/new-address",
                                    problemThenJson, noBody),
        tableRow<PreviewImport>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/imports/preview", problemThenJson, withBody),
        tableRow<ImportTimeEntries>({.path = {"w1"}, .body = {}}, "POST /api/workspaces/w1/imports", problemThenJson, withBody),
    };
}

// Compares each built request with the expectation in its row. The checks are EXPECTs, so the loop
// goes on after a mismatch and one wrong operation doesn't hide the others.
TEST(WorkspaceOperationsTable, BuildsEachOperationsDocumentedRequest)
{
    // The vector is a temporary that the loop keeps alive until it ends, so r and the request
    // reference taken from it stay valid throughout the body.
    for (const TableRow& r : tableRows()) {
        // The rows all fail on the same source lines, so the id in the trace is what tells which
        // operation a failure belongs to.
        SCOPED_TRACE(r.id);
        const HTTPRequest& request = r.built.request;
        // The path includes the query string, so this one comparison covers the method, the route,
        // the escaping, and the names and order of the query parameters. For ListTags, "GET" and
        // "/api/workspaces/w1/tags" join to "GET /api/workspaces/w1/tags".
        EXPECT_EQ(request.method + ' ' + request.path, r.requestLine);
        // A null accept becomes nullopt, which matches only a missing header. Otherwise the header
        // must be there and equal the full text, including the order of its types.
        EXPECT_EQ(request.headerFields.value("Accept"), r.accept ? std::optional<QByteArray>(r.accept) : std::nullopt);
        // A row with a body must carry exactly this type with its charset, and a row without one
        // must have no Content-Type at all.
        EXPECT_EQ(request.headerFields.value("Content-Type"),
                  r.body ? std::optional<QByteArray>("application/json; charset=utf-8") : std::nullopt);
        // Checked apart from the header, so a body without its Content-Type, or the header without
        // a body, fails one of the two checks. Only presence is tested; the bytes of the default
        // bodies aren't compared.
        EXPECT_EQ(r.built.body.has_value(), r.body);
        // The rows set only path, query and body, so If-Match must be left out entirely. Asking
        // with contains also catches a header that is present but empty.
        EXPECT_FALSE(request.headerFields.contains("If-Match"));
    }
}

// The order of the server's operations; the table lists them in this order.
const char* const protocolOrder[] = {
    "previewAgentAuthorization", "answerAgentAuthorization", "register", "login", "refreshTokens", "logout",
    "forgotPassword", "resetPassword", "confirmEmail", "webRegister", "webLogin", "webRefresh", "webLogout",
    "webPasskeyOptions", "webPasskeyLogin", "nativePasskeyOptions", "nativePasskeyLogin", "listPasskeys", "savePasskey",
    "passkeyCreationOptions", "removePasskey", "startExternalSignIn", "exchangeExternalSignIn",
    "webExchangeExternalSignIn", "getCurrentTimeEntry", "createWorkspace", "setDefaultWorkspace", "renameOrganization",
    "getServer", "listExternalLogins", "removeExternalLogin", "getMe", "updateProfile", "updatePreferences",
    "updateFirstSteps", "changePassword", "sendConfirmationEmail", "listSessions", "revokeSession",
    "revokeOtherSessions", "exportMyData", "deleteAccount", "registerPushDevice", "getAgentActivitySettings",
    "updateAgentActivitySettings", "uploadAgentSessions", "listRepositoryLinks", "listSplitSuggestionDismissals",
    "listIgnoredRepositories", "ignoreRepository", "unignoreRepository", "previewInvitation", "acceptInvitation",
    "readSharedReport", "exportSharedReport", "listTimeEntries", "createTimeEntry", "suggestTimeEntries",
    "suggestDescriptions", "getTimeEntry", "updateTimeEntry", "deleteTimeEntry", "stopTimeEntry",
    "bulkUpdateTimeEntries", "bulkDeleteTimeEntries", "listSplitSuggestions", "dismissSplitSuggestion",
    "linkRepository", "listUntrackedTime", "listAgentsNow", "listAgentProposals", "proposeEntries", "proposeChanges",
    "withdrawAgentProposals", "applyAgentProposal", "resolveAgentProposal", "reopenAgentProposal", "listProjects",
    "createProject", "getProject", "updateProject", "deleteProject", "archiveProject", "restoreProject", "createTask",
    "updateTask", "deleteTask", "listClients", "createClient", "updateClient", "deleteClient", "archiveClient",
    "restoreClient", "listTags", "createTag", "updateTag", "deleteTag", "listMembers", "updateMember", "removeMember",
    "listInvitations", "invite", "resendInvitation", "revokeInvitation", "listGroups", "createGroup", "updateGroup",
    "deleteGroup", "listProjectMembers", "setProjectMember", "removeProjectMember", "getWorkspaceSettings",
    "updateWorkspaceSettings", "listRatePeriods", "deleteRatePeriod", "getProjectBilling", "setBilledTime",
    "clearBilledTime", "describeBilledDay", "clearBilledDayDescription", "createAgreement", "updateAgreement",
    "deleteAgreement", "moveTimeToAgreement", "getProfitability", "summaryReport", "detailedReport", "weeklyReport",
    "exportSummaryReport", "exportDetailedReport", "exportWeeklyReport", "listSavedReports", "createSavedReport",
    "updateSavedReport", "deleteSavedReport", "listSharedReports", "createSharedReport", "updateSharedReport",
    "deleteSharedReport", "newSharedReportAddress", "previewImport", "importTimeEntries",
};

// Works in two directions. Each id in the table must be found in protocolOrder in the same
// sequence, and each id of protocolOrder from listTimeEntries on must be found in the table. An id
// before listTimeEntries may be absent from the table without a failure.
TEST(OperationTable, ListsTheOperationsInProtocolOrder)
{
    std::vector<std::string> table;
// QUORVEL_API_OPERATIONS applies this macro to its entries, and each one becomes a statement that
// adds an id to table, in the order of the list. Only Type is used; name is ignored, because the
// id under test is the one held by the descriptor. The macro is undefined right after use so that
// it doesn't reach later code.
#define QUORVEL_OPERATION_ID(name, Type) table.emplace_back(Operations::Type::descriptor.id);
    QUORVEL_API_OPERATIONS(QUORVEL_OPERATION_ID)
#undef QUORVEL_OPERATION_ID
    // Each id once and in its place; every workspace operation present.
    size_t next = 0;
    // Taken from the array itself, so adding an id to protocolOrder needs no change here.
    const size_t count = std::size(protocolOrder);
    // The cursor next only moves forward. Say the table starts with login and logout: for login it
    // stops at index 3 and steps to 4, and for logout it passes refreshTokens, stops at 5 and
    // steps to 6. A second login would then be sought from 6 on, never be found, and run the
    // cursor to count. Swapped, repeated and unknown ids all end that way, while skipped ones are
    // simply passed over.
    for (const std::string& id : table) {
        while (next < count && id != protocolOrder[next]) ++next;
        // Reaching count means the id was not found after the previous match. ASSERT ends the test
        // here, since a used-up cursor would make each later id fail too and bury the first real
        // mismatch.
        ASSERT_LT(next, count) << id << " is out of order or unknown";
        // Steps past the match, so the same entry can't be matched twice and a repeated id in the
        // table fails.
        ++next;
    }
    // The value sought is a std::string on purpose of comparison: it makes find compare
    // characters, where two plain C strings would be compared by address. If listTimeEntries were
    // ever renamed in the array, find would return the end and the loop below would check nothing,
    // so this literal must change along with it.
    const auto firstWorkspace = std::find(std::begin(protocolOrder), std::end(protocolOrder), std::string("listTimeEntries"));
    // Covers what the cursor loop lets through, namely workspace ids that the table lacks. EXPECT
    // is used so that one run names each missing id and not just the first.
    for (auto id = firstWorkspace; id != std::end(protocolOrder); ++id)
        EXPECT_NE(std::find(table.begin(), table.end(), *id), table.end()) << *id;
}

} // namespace

} // namespace WorkspaceOperationsTableTests
