// The workspace operations on the wire and back, through the Qt transport and
// the stand-in server, on a client without ProblemMiddleware so that the
// documented error cases reach the readers.
#include "Client/AcceptableContentType.h"
#include "Client/ClientErrors.h"
#include "Client/OperationOutput.h"
#include "ClientHarness.h"
#include "Operations/AgentProposalOperations.h"
#include "Operations/AgreementOperations.h"
#include "Operations/ClientOperations.h"
#include "Operations/GroupOperations.h"
#include "Operations/ImportOperations.h"
#include "Operations/MemberOperations.h"
#include "Operations/ProjectBillingOperations.h"
#include "Operations/ProjectOperations.h"
#include "Operations/ReportExportOperations.h"
#include "Operations/ReportOperations.h"
#include "Operations/SavedReportOperations.h"
#include "Operations/SharedReportOperations.h"
#include "Operations/SplitSuggestionOperations.h"
#include "Operations/TagOperations.h"
#include "Operations/TimeEntryOperations.h"
#include "Operations/TimeEntrySuggestionOperations.h"
#include "Operations/WorkspaceInvitationOperations.h"
#include "Operations/WorkspaceSettingsOperations.h"
#include "Records/ReportKind.h"
#include "Records/SavedReportRequest.h"
#include "Records/SharedReportRequest.h"
#include "Records/StopTimeEntryRequest.h"
#include "Records/SummaryReport.h"
#include "Records/TimeEntryChangedProblem.h"

#include "Client/Client.h"
#include "Client/ClientCallError.h"
#include "Coding/LenientISO8601DateTranscoder.h"
#include "Operations/AgentProposalOperations.h"
#include "Operations/AgreementOperations.h"
#include "Operations/ClientOperations.h"
#include "Operations/GroupOperations.h"
#include "Operations/ImportOperations.h"
#include "Operations/MemberOperations.h"
#include "Operations/ProjectBillingOperations.h"
#include "Operations/ProjectOperations.h"
#include "Operations/ReportExportOperations.h"
#include "Operations/ReportOperations.h"
#include "Operations/SavedReportOperations.h"
#include "Operations/SharedReportOperations.h"
#include "Operations/SplitSuggestionOperations.h"
#include "Operations/TagOperations.h"
#include "Operations/TimeEntryOperations.h"
#include "Operations/TimeEntrySuggestionOperations.h"
#include "Operations/WorkspaceInvitationOperations.h"
#include "Operations/WorkspaceSettingsOperations.h"
#include "Records/SummaryReport.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace QuorvelAPI;
using namespace QuorvelAPI::Operations;
using QuorvelStandin::Answer;
using QuorvelStandin::RecordedRequest;
using QuorvelTest::ClientHarness;
using QuorvelTest::callErrorOf;

namespace {

// The smallest entry the tests answer with. It serves both as a plain 200 or 201 body and as the
// current member of changedJson, so its version v7 is the value ErrorCasesCarryTheirDecodedRecords
// looks for. The line break inside the raw string is ordinary JSON whitespace.
const QByteArray entryJson = R"({"id":"e1","workspaceId":"w1","description":"Write","tagIds":[],"isBillable":false,
"start":"2024-05-06T08:00:00.000Z","shares":[],"version":"v7"})";
// Joined from two pieces around entryJson when the program starts. Constants at namespace scope in
// one source file are initialised from top to bottom, so entryJson has to stay above this one;
// below it, the splice would read an object that is not constructed yet.
const QByteArray changedJson = R"({"type":"urn:quorvel:problem:entry-changed","title":"Changed elsewhere","status":412,
"current":)" + entryJson + "}";
// A problem without a type or an errors member, shared by the 403, 404 and 409 answers. The 403
// check in ErrorCasesCarryTheirDecodedRecords compares its title word for word, so a new wording
// here has to be repeated there.
const QByteArray problemJson = R"({"title":"Nothing here","status":404})";
// The errors member maps a field name to a list of messages. The 400 check reads the key name and
// expects a list holding this one message.
const QByteArray validationJson = R"({"title":"Invalid","status":400,"errors":{"name":["Give a name."]}})";

// Calls an operation of the client and gives the output's description.
#define DESCRIBE(method, ...) \
    [](Client& c) { return QuorvelTest::waitFor(c.method(__VA_ARGS__)).description(); }
// Calls an operation of the client for its request only.
#define SEND(method, ...) [](Client& c) { QuorvelTest::waitFor(c.method(__VA_ARGS__)); }

// Fixture of the tests below. GoogleTest builds a new one for each test, so scripted answers and
// recorded requests held by the fixture do not carry over from test to test, though they do from
// one table row to the next within a test.
class WorkspaceOperations : public ClientHarness {
protected:
    // Hands out the request just recorded and checks that it was the sole one since the last
    // clearing. A call that sent nothing or sent twice therefore fails here, even where the caller
    // looks at one header alone.
    RecordedRequest onlyRequest()
    {
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so do
        // not compile in a function that returns one. The code goes on after a wrong count, and
        // value(0) then yields a default-built request instead of reading past an empty list.
        EXPECT_EQ(server.requestCount(), 1);
        const RecordedRequest r = server.requests().value(0);
        // Sets the count back to zero for the next call. The loops rely on this: the If-Match test
        // makes three calls per case and takes the request after each, and without the clearing
        // the second would already count two.
        server.clearRequests();
        return r;
    }
};

// The names of the given fields in the order they went out.
QList<QByteArray> orderOf(const RecordedRequest& request, const QList<QByteArray>& names)
{
    // The outer loop walks the sent headers, so the result follows the wire and not the wanted
    // list. It stores the wanted spelling, which lets callers compare with a plain list whatever
    // letter case was sent. Names outside the list are dropped, and a header sent twice shows up
    // twice.
    QList<QByteArray> order;
    for (const auto& name : request.headerNames())
        for (const auto& wanted : names)
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) order.append(wanted);
    return order;
}

// Builds the headers inside the braces of the update call. An empty version leaves ifMatch empty,
// which stands for sending no If-Match at all. Delete and stop have Headers types of their own, so
// they are filled by hand in the test.
UpdateTimeEntry::Headers guard(std::optional<QString> version)
{
    UpdateTimeEntry::Headers h;
    h.ifMatch = std::move(version);
    return h;
}

// Runs every version through update, delete and stop, since each of them has its own Headers type
// with an ifMatch. Each answer is scripted right before its call and each request is taken right
// after it, which keeps the three apart.
TEST_F(WorkspaceOperations, IfMatchIsEscapedNeverQuotedAndGoesFirst)
{
    // The version is what the caller passes, and sent is the exact header value expected on the
    // wire. An empty sent means that the header must be absent, which is different from a header
    // with an empty value.
    struct Case {
        const char* name;
        std::optional<QString> version;
        std::optional<QByteArray> sent;
    };
    // In the last case the equals sign is byte 3D and the quote is byte 22, so a=b"c goes out as
    // a%3Db%22c. No quotes are put around the value, as the v1 case shows.
    const Case cases[] = {
        {"absent: no header", std::nullopt, std::nullopt},
        {"letters and digits unchanged", QStringLiteral("v1"), "v1"},
        {"equals sign and quote escaped", QStringLiteral("a=b\"c"), "a%3Db%22c"},
    };
    Client client = makeClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.script("PUT", "/api/workspaces/w1/time-entries/e1", Answer::json(200, entryJson));
        QuorvelTest::waitFor(client.updateTimeEntry({.path = {"w1", "e1"}, .headers = guard(c.version), .body = {}}));
        const auto update = onlyRequest();
        EXPECT_EQ(update.header("If-Match"), c.sent);
        // The count is compared as well, because looking up a value by name does not by itself
        // show that the header went out a single time.
        EXPECT_EQ(update.headerCount("If-Match"), c.sent ? 1 : 0);
        const QList<QByteArray> all{"If-Match", "Accept", "Content-Type", "Content-Length"};
        // With a version all four names are expected in this order. Without one, mid(1) drops
        // If-Match and leaves Accept, Content-Type and Content-Length. Other headers the transport
        // may add do not disturb this, as orderOf passes over them.
        EXPECT_EQ(orderOf(update, all), c.sent ? all : all.mid(1));

        DeleteTimeEntry::Headers deleteHeaders;
        deleteHeaders.ifMatch = c.version;
        server.script("DELETE", "/api/workspaces/w1/time-entries/e1", Answer::empty(204));
        QuorvelTest::waitFor(client.deleteTimeEntry({.path = {"w1", "e1"}, .headers = deleteHeaders})).noContent();
        const auto deletion = onlyRequest();
        EXPECT_EQ(deletion.header("If-Match"), c.sent);
        // A delete has no body, so neither Content-Type nor Content-Length may appear. That leaves
        // If-Match and Accept, which is mid(0, 2), or Accept alone, which is mid(1, 1).
        EXPECT_EQ(orderOf(deletion, all), c.sent ? all.mid(0, 2) : all.mid(1, 1));

        StopTimeEntry::Headers stopHeaders;
        stopHeaders.ifMatch = c.version;
        server.script("POST", "/api/workspaces/w1/time-entries/e1/stop", Answer::json(200, entryJson));
        QuorvelTest::waitFor(client.stopTimeEntry({.path = {"w1", "e1"}, .headers = stopHeaders}));
        // For stop the value alone is compared; the order of the headers is covered by the two
        // operations above.
        EXPECT_EQ(onlyRequest().header("If-Match"), c.sent);
    }
}

// Tells three states apart that are easy to mix up: no body given, a body whose fields are all
// unset, and a body with one field set.
TEST_F(WorkspaceOperations, OptionalAndPartialBodies)
{
    Client client = makeClient();
    server.script("POST", "/api/workspaces/w1/time-entries/e1/stop", Answer::json(200, entryJson));
    QuorvelTest::waitFor(client.stopTimeEntry({.path = {"w1", "e1"}}));
    const auto bodiless = onlyRequest();
    EXPECT_TRUE(bodiless.body.isEmpty());
    EXPECT_FALSE(bodiless.header("Content-Type"));
    // Both ways of saying that there is no body pass: a Content-Length of 0, or no such header,
    // which value_or turns into 0.
    EXPECT_EQ(bodiless.header("Content-Length").value_or("0"), "0");

    server.script("POST", "/api/workspaces/w1/time-entries/e1/stop", Answer::json(200, entryJson));
    // Here the body is given but its record is left at its defaults. That has to send an empty
    // JSON object with a content type, unlike the call above, which leaves the body out.
    QuorvelTest::waitFor(client.stopTimeEntry({.path = {"w1", "e1"}, .body = RequestBody<StopTimeEntryRequest>{}}));
    const auto empty = onlyRequest();
    EXPECT_EQ(empty.header("Content-Type"), "application/json; charset=utf-8");
    const auto stopBody = QJsonDocument::fromJson(empty.body);
    // This check has to stand beside the next one. QJsonDocument gives an empty object for text
    // that is not a JSON object, so isEmpty alone would also pass on an empty or broken body.
    EXPECT_TRUE(stopBody.isObject());
    EXPECT_TRUE(stopBody.object().isEmpty());

    // For this operation 200 is an undocumented status, as the table in
    // DocumentedStatusesPerOperation shows, so the empty object does not have to decode as a
    // report. The request is all that counts here.
    server.script("POST", "/api/workspaces/w1/shared-reports", Answer::json(200, "{}"));
    SharedReportRequest onlyTitle;
    onlyTitle.title = QStringLiteral("May");
    QuorvelTest::waitFor(client.createSharedReport({.path = {"w1"}, .body = {onlyTitle}}));
    // Comparing the whole key list shows that unset fields are left out. A field written as null
    // would still appear among the keys and fail the comparison.
    EXPECT_EQ(QJsonDocument::fromJson(onlyRequest().body).object().keys(), QStringList{QStringLiteral("title")});
}

// Each row scripts one status for one operation and compares the description of the output. The
// description names the case and the content type it was read as, or the bare status code when the
// operation does not document that status.
TEST_F(WorkspaceOperations, DocumentedStatusesPerOperation)
{
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path;
        Answer answer;
        // Made with DESCRIBE, so rows whose operations return different output types still fit one
        // table: they all come down to a string.
        std::function<QString(Client&)> call;
        QString expected;
    };
    const QByteArray w = "/api/workspaces/w1";
    // Shared by the four rows that differ in their answer alone. The commas inside the braces
    // split the macro's arguments, and __VA_ARGS__ puts them back together, so such a call can be
    // passed as it is.
    const auto createEntry = DESCRIBE(createTimeEntry, {.path = {"w1"}, .body = {}});
    // Expected wherever a 200 is not among the documented statuses. That covers the creating
    // operations and also deleting an entry and reopening a proposal.
    const QString createdAt200 = QStringLiteral("undocumented(statusCode: 200)");
    // Many rows are there for their contrast. The same 412 answer is a documented case for update,
    // delete and stop but not for create and get, and a 400 is documented for importing but not
    // for previewing. When an operation gains or loses a status, change its row here and look for
    // its counterpart.
    const Case cases[] = {
        {"create entry 200", "POST", w + "/time-entries", Answer::json(200, entryJson), createEntry, "ok(json)"},
        {"create entry 201", "POST", w + "/time-entries", Answer::json(201, entryJson), createEntry, "created(json)"},
        {"create entry 409", "POST", w + "/time-entries", Answer::problem(409, problemJson), createEntry,
         "conflict(applicationProblemJson)"},
        {"create entry 412", "POST", w + "/time-entries", Answer::problem(412, changedJson), createEntry,
         "undocumented(statusCode: 412)"},
        {"update entry 412", "PUT", w + "/time-entries/e1", Answer::problem(412, changedJson),
         DESCRIBE(updateTimeEntry, {.path = {"w1", "e1"}, .body = {}}), "preconditionFailed(applicationProblemJson)"},
        {"delete entry 412", "DELETE", w + "/time-entries/e1", Answer::problem(412, changedJson),
         DESCRIBE(deleteTimeEntry, {.path = {"w1", "e1"}}), "preconditionFailed(applicationProblemJson)"},
        {"stop entry 412", "POST", w + "/time-entries/e1/stop", Answer::problem(412, changedJson),
         DESCRIBE(stopTimeEntry, {.path = {"w1", "e1"}}), "preconditionFailed(applicationProblemJson)"},
        {"get entry 412", "GET", w + "/time-entries/e1", Answer::problem(412, changedJson),
         DESCRIBE(getTimeEntry, {.path = {"w1", "e1"}}), "undocumented(statusCode: 412)"},
        {"delete entry 200", "DELETE", w + "/time-entries/e1", Answer::json(200, entryJson),
         DESCRIBE(deleteTimeEntry, {.path = {"w1", "e1"}}), createdAt200},
        {"delete entry 204 with a body", "DELETE", w + "/time-entries/e1", Answer::text(204, "", "text/html"),
         DESCRIBE(deleteTimeEntry, {.path = {"w1", "e1"}}), "noContent"},
        {"createProject 200", "POST", w + "/projects", Answer::json(200, "{}"),
         DESCRIBE(createProject, {.path = {"w1"}, .body = {}}), createdAt200},
        {"createTask 200", "POST", w + "/projects/p1/tasks", Answer::json(200, "{}"),
         DESCRIBE(createTask, {.path = {"w1", "p1"}, .body = {}}), createdAt200},
        {"createClient 200", "POST", w + "/clients", Answer::json(200, "{}"),
         DESCRIBE(createClient, {.path = {"w1"}, .body = {}}), createdAt200},
        {"createTag 200", "POST", w + "/tags", Answer::json(200, "{}"), DESCRIBE(createTag, {.path = {"w1"}, .body = {}}),
         createdAt200},
        {"invite 200", "POST", w + "/invitations", Answer::json(200, "{}"), DESCRIBE(invite, {.path = {"w1"}, .body = {}}),
         createdAt200},
        {"createGroup 200", "POST", w + "/groups", Answer::json(200, "{}"),
         DESCRIBE(createGroup, {.path = {"w1"}, .body = {}}), createdAt200},
        {"createAgreement 200", "POST", w + "/projects/p1/agreements", Answer::json(200, "{}"),
         DESCRIBE(createAgreement, {.path = {"w1", "p1"}, .body = {}}), createdAt200},
        {"createSavedReport 200", "POST", w + "/reports/saved", Answer::json(200, "{}"),
         DESCRIBE(createSavedReport, {.path = {"w1"}, .body = {}}), createdAt200},
        {"createSharedReport 200", "POST", w + "/shared-reports", Answer::json(200, "{}"),
         DESCRIBE(createSharedReport, {.path = {"w1"}, .body = {}}), createdAt200},
        {"previewImport 400", "POST", w + "/imports/preview", Answer::problem(400, validationJson),
         DESCRIBE(previewImport, {.path = {"w1"}, .body = {}}), "undocumented(statusCode: 400)"},
        {"importTimeEntries 400", "POST", w + "/imports", Answer::problem(400, validationJson),
         DESCRIBE(importTimeEntries, {.path = {"w1"}, .body = {}}), "badRequest(applicationProblemJson)"},
        {"deleteAgreement 400", "DELETE", w + "/projects/p1/agreements/a1", Answer::problem(400, validationJson),
         DESCRIBE(deleteAgreement, {.path = {"w1", "p1", "a1"}}), "undocumented(statusCode: 400)"},
        {"updateAgreement 400", "PUT", w + "/projects/p1/agreements/a1", Answer::problem(400, validationJson),
         DESCRIBE(updateAgreement, {.path = {"w1", "p1", "a1"}, .body = {}}), "badRequest(applicationProblemJson)"},
        {"createAgreement 403", "POST", w + "/projects/p1/agreements", Answer::problem(403, problemJson),
         DESCRIBE(createAgreement, {.path = {"w1", "p1"}, .body = {}}), "forbidden(applicationProblemJson)"},
        {"deleteAgreement 403", "DELETE", w + "/projects/p1/agreements/a1", Answer::problem(403, problemJson),
         DESCRIBE(deleteAgreement, {.path = {"w1", "p1", "a1"}}), "forbidden(applicationProblemJson)"},
        {"moveTimeToAgreement 403", "POST", w + "/projects/p1/agreements/a1/time", Answer::problem(403, problemJson),
         DESCRIBE(moveTimeToAgreement, {.path = {"w1", "p1", "a1"}, .body = {}}), "forbidden(applicationProblemJson)"},
        {"getProfitability 403", "GET", w + "/profitability", Answer::problem(403, problemJson),
         DESCRIBE(getProfitability, {.path = {"w1"}}), "forbidden(applicationProblemJson)"},
        {"setProjectMember 403", "PUT", w + "/projects/p1/members/u1", Answer::problem(403, problemJson),
         DESCRIBE(setProjectMember, {.path = {"w1", "p1", "u1"}, .body = {}}), "undocumented(statusCode: 403)"},
        {"reopenAgentProposal 200", "POST", w + "/agent-proposals/a1/reopen", Answer::json(200, "{}"),
         DESCRIBE(reopenAgentProposal, {.path = {"w1", "a1"}}), createdAt200},
        {"applyAgentProposal 409", "POST", w + "/agent-proposals/a1/apply", Answer::problem(409, problemJson),
         DESCRIBE(applyAgentProposal, {.path = {"w1", "a1"}}), "conflict(applicationProblemJson)"},
        {"listAgentsNow 400", "GET", w + "/agent-activity/now", Answer::problem(400, validationJson),
         DESCRIBE(listAgentsNow, {.path = {"w1"}}), "undocumented(statusCode: 400)"},
        {"deleteTag 409", "DELETE", w + "/tags/g1", Answer::problem(409, problemJson),
         DESCRIBE(deleteTag, {.path = {"w1", "g1"}}), "undocumented(statusCode: 409)"},
        {"updateWorkspaceSettings 400", "PUT", w + "/settings", Answer::problem(400, validationJson),
         DESCRIBE(updateWorkspaceSettings, {.path = {"w1"}, .body = {}}), "undocumented(statusCode: 400)"},
        {"summaryReport 204", "POST", w + "/reports/summary", Answer::empty(204),
         DESCRIBE(summaryReport, {.path = {"w1"}, .body = {}}), "undocumented(statusCode: 204)"},
    };
    Client client = makeClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.script(c.method, c.path, c.answer);
        EXPECT_EQ(c.call(client), c.expected);
        // Shows that the scripted answer was used up. An unscripted request is answered with 501,
        // so a wrong path would already fail the line above, but this message tells a wrong
        // address from a wrong reading of the status.
        EXPECT_EQ(server.pendingAnswers(c.method, c.path), 0) << "the request went elsewhere";
    }
}

// The table above stops at the name of the case. Here the decoded body is opened for one 412, one
// 400 and one 403, to show that the values arrive too.
TEST_F(WorkspaceOperations, ErrorCasesCarryTheirDecodedRecords)
{
    Client client = makeClient();
    server.script("PUT", "/api/workspaces/w1/time-entries/e1", Answer::problem(412, changedJson));
    // The output is kept in a variable, since the reference taken from it on the next line has to
    // stay valid for both checks that follow.
    const auto refused = QuorvelTest::waitFor(client.updateTimeEntry({.path = {"w1", "e1"}, .body = {}}));
    const TimeEntryChangedProblem& changed = refused.preconditionFailed().body.applicationProblemJson();
    EXPECT_EQ(changed._type, QStringLiteral("urn:quorvel:problem:entry-changed"));
    // Reads v7 out of the entry nested in the problem, so the whole current entry was decoded and
    // not just the outer fields.
    EXPECT_EQ(changed.current.version, QStringLiteral("v7"));

    server.script("POST", "/api/workspaces/w1/imports", Answer::problem(400, validationJson));
    const auto invalid = QuorvelTest::waitFor(client.importTimeEntries({.path = {"w1"}, .body = {}}));
    // Field names in errors are not fixed, so they land in additionalProperties under their own
    // key. The arrow is used without a check first, which makes the errors member of
    // validationJson necessary for this line.
    EXPECT_EQ(invalid.badRequest().body.applicationProblemJson().errors->additionalProperties.at(QStringLiteral("name")),
              std::vector<QString>{QStringLiteral("Give a name.")});

    server.script("DELETE", "/api/workspaces/w1/projects/p1/agreements/a1", Answer::problem(403, problemJson));
    const auto forbidden = QuorvelTest::waitFor(client.deleteAgreement({.path = {"w1", "p1", "a1"}}));
    EXPECT_EQ(forbidden.forbidden().body.applicationProblemJson().title, QStringLiteral("Nothing here"));
}

// Sends every operation two answers with status 404. The first has a proper problem body; the
// second has a body that the decoding kind must reject and the other kind must not notice.
TEST_F(WorkspaceOperations, NotFoundIsDecodedOrLeftUnreadAsEachOperationSays)
{
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path;
        std::function<QString(Client&)> call;
        bool decoded;  // a ProblemDetails body, required; else the body is not read
    };
    const QByteArray w = "/api/workspaces/w1";
    // In this table the operations that decode the body take the workspace id alone in their path,
    // and those that leave it unread take a further id as well. createTask is on the second side
    // for that reason: it creates something, but under a project.
    const Case cases[] = {
        {"listTimeEntries", "GET", w + "/time-entries", DESCRIBE(listTimeEntries, {.path = {"w1"}, .query = {}}), true},
        {"createTimeEntry", "POST", w + "/time-entries", DESCRIBE(createTimeEntry, {.path = {"w1"}, .body = {}}), true},
        {"listProjects", "GET", w + "/projects", DESCRIBE(listProjects, {.path = {"w1"}, .query = {}}), true},
        {"createProject", "POST", w + "/projects", DESCRIBE(createProject, {.path = {"w1"}, .body = {}}), true},
        {"createClient", "POST", w + "/clients", DESCRIBE(createClient, {.path = {"w1"}, .body = {}}), true},
        {"createTag", "POST", w + "/tags", DESCRIBE(createTag, {.path = {"w1"}, .body = {}}), true},
        {"listMembers", "GET", w + "/members", DESCRIBE(listMembers, {.path = {"w1"}}), true},
        {"createGroup", "POST", w + "/groups", DESCRIBE(createGroup, {.path = {"w1"}, .body = {}}), true},
        {"getTimeEntry", "GET", w + "/time-entries/e1", DESCRIBE(getTimeEntry, {.path = {"w1", "e1"}}), false},
        {"updateTimeEntry", "PUT", w + "/time-entries/e1", DESCRIBE(updateTimeEntry, {.path = {"w1", "e1"}, .body = {}}),
         false},
        {"deleteTimeEntry", "DELETE", w + "/time-entries/e1", DESCRIBE(deleteTimeEntry, {.path = {"w1", "e1"}}), false},
        {"stopTimeEntry", "POST", w + "/time-entries/e1/stop", DESCRIBE(stopTimeEntry, {.path = {"w1", "e1"}}), false},
        {"getProject", "GET", w + "/projects/p1", DESCRIBE(getProject, {.path = {"w1", "p1"}}), false},
        {"archiveProject", "POST", w + "/projects/p1/archive", DESCRIBE(archiveProject, {.path = {"w1", "p1"}}), false},
        {"createTask", "POST", w + "/projects/p1/tasks", DESCRIBE(createTask, {.path = {"w1", "p1"}, .body = {}}), false},
        {"updateTask", "PUT", w + "/projects/p1/tasks/t1", DESCRIBE(updateTask, {.path = {"w1", "p1", "t1"}, .body = {}}),
         false},
        {"deleteTask", "DELETE", w + "/projects/p1/tasks/t1", DESCRIBE(deleteTask, {.path = {"w1", "p1", "t1"}}), false},
        {"updateMember", "PUT", w + "/members/u1", DESCRIBE(updateMember, {.path = {"w1", "u1"}, .body = {}}), false},
        {"updateGroup", "PUT", w + "/groups/r1", DESCRIBE(updateGroup, {.path = {"w1", "r1"}, .body = {}}), false},
        {"resendInvitation", "POST", w + "/invitations/i1/resend", DESCRIBE(resendInvitation, {.path = {"w1", "i1"}}),
         false},
        {"revokeInvitation", "DELETE", w + "/invitations/i1", DESCRIBE(revokeInvitation, {.path = {"w1", "i1"}}), false},
        {"updateSavedReport", "PUT", w + "/reports/saved/s1",
         DESCRIBE(updateSavedReport, {.path = {"w1", "s1"}, .body = {}}), false},
    };
    Client client = makeClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.script(c.method, c.path, Answer::problem(404, problemJson));
        // The same problem body goes to both kinds. Only the description shows whether it was
        // read: with the content type in brackets, or the bare name of the case.
        EXPECT_EQ(c.call(client), c.decoded ? "notFound(applicationProblemJson)" : "notFound");
        // The decoded kind needs its body; the other never looks at it.
        if (c.decoded) {
            server.script(c.method, c.path, Answer::empty(404));
            // Caught by hand rather than with EXPECT_THROW, because the check concerns the error
            // wrapped inside the ClientCallError. ADD_FAILURE records its failure without
            // throwing, so a call that wrongly succeeds is reported and the loop goes on.
            try {
                c.call(client);
                ADD_FAILURE() << "did not throw";
            } catch (const ClientCallError& e) {
                EXPECT_TRUE(e.underlying<MissingRequiredBodyError>()) << e.causeDescription.toStdString();
            }
        } else {
            // Neither JSON nor a problem content type, so any attempt to decode it would fail.
            // Getting plain notFound again shows that the body does not matter to these
            // operations.
            server.script(c.method, c.path, Answer::text(404, "<html>gone</html>", "text/html"));
            EXPECT_EQ(c.call(client), "notFound");
        }
    }
}

// Compares the whole request target as bytes, which fixes the names, the order and the escaping of
// the parameters together. A pair of the same parameters in another order fails.
TEST_F(WorkspaceOperations, QueriesInTheirOrder)
{
    // The first two are the same moment written in two ways: midnight at +02:00 on 7 May is 22:00
    // UTC on 6 May. The end, midnight at +02:00 on 14 May, is 22:00 UTC on 13 May.
    const Instant weekStart = LenientISO8601DateTranscoder::decode(u"2024-05-06T22:00:00Z");
    const Instant sameAtPlusTwo = LenientISO8601DateTranscoder::decode(u"2024-05-07T00:00:00+02:00");
    const Instant weekEnd = LenientISO8601DateTranscoder::decode(u"2024-05-14T00:00:00.000+02:00");
    // What both spellings must become: UTC with a Z, three decimals even where the input had none,
    // and each colon escaped as %3A.
    const QByteArray week = "from=2024-05-06T22%3A00%3A00.000Z&to=2024-05-13T22%3A00%3A00.000Z";
    struct Case {
        const char* name;
        std::function<void(Client&)> call;
        QByteArray target;
    };
    // The query braces fill the fields by position, so these rows also depend on the order in
    // which the fields are declared. An empty optional drops its parameter, while false is still
    // sent as includeArchived=false. Escaping shows in the search text, where a b&c becomes
    // a%20b%26c. The rows with instants write out their lambdas because they capture local
    // variables, and SEND captures nothing.
    const Case cases[] = {
        {"entries of a week", [&](Client& c) { QuorvelTest::waitFor(c.listTimeEntries({.path = {"w1"}, .query = {weekStart, weekEnd}})); },
         "/api/workspaces/w1/time-entries?" + week},
        {"entries of a week given at +02:00",
         [&](Client& c) { QuorvelTest::waitFor(c.listTimeEntries({.path = {"w1"}, .query = {sameAtPlusTwo, weekEnd}})); },
         "/api/workspaces/w1/time-entries?" + week},
        {"split suggestions", [&](Client& c) { QuorvelTest::waitFor(c.listSplitSuggestions({.path = {"w1"}, .query = {sameAtPlusTwo, weekEnd}})); },
         "/api/workspaces/w1/time-entries/split-suggestions?" + week},
        {"untracked time", [&](Client& c) { QuorvelTest::waitFor(c.listUntrackedTime({.path = {"w1"}, .query = {weekStart, weekEnd}})); },
         "/api/workspaces/w1/agent-activity/untracked?" + week},
        {"suggestions: search then limit",
         SEND(suggestTimeEntries, {.path = {"w1"}, .query = {QStringLiteral("a b&c"), 8}}),
         "/api/workspaces/w1/time-entries/suggestions?search=a%20b%26c&limit=8"},
        {"suggestions: limit alone", SEND(suggestTimeEntries, {.path = {"w1"}, .query = {std::nullopt, 8}}),
         "/api/workspaces/w1/time-entries/suggestions?limit=8"},
        {"descriptions: search, projectId, limit",
         SEND(suggestDescriptions, {.path = {"w1"}, .query = {QStringLiteral("de"), QStringLiteral("p 1"), 8}}),
         "/api/workspaces/w1/time-entries/descriptions?search=de&projectId=p%201&limit=8"},
        {"descriptions: no project",
         SEND(suggestDescriptions, {.path = {"w1"}, .query = {QStringLiteral("de"), std::nullopt, 8}}),
         "/api/workspaces/w1/time-entries/descriptions?search=de&limit=8"},
        {"projects with archived", SEND(listProjects, {.path = {"w1"}, .query = {true}}),
         "/api/workspaces/w1/projects?includeArchived=true"},
        {"projects without archived", SEND(listProjects, {.path = {"w1"}, .query = {false}}),
         "/api/workspaces/w1/projects?includeArchived=false"},
        {"projects, archived not said", SEND(listProjects, {.path = {"w1"}, .query = {}}), "/api/workspaces/w1/projects"},
        {"clients with archived", SEND(listClients, {.path = {"w1"}, .query = {true}}),
         "/api/workspaces/w1/clients?includeArchived=true"},
        {"rate periods: kind, projectId, userId",
         SEND(listRatePeriods, {.path = {"w1"}, .query = {QStringLiteral("k"), QStringLiteral("p1"), QStringLiteral("u1")}}),
         "/api/workspaces/w1/rates?kind=k&projectId=p1&userId=u1"},
        {"rate periods: project alone", SEND(listRatePeriods, {.path = {"w1"}, .query = {.projectId = QStringLiteral("p1")}}),
         "/api/workspaces/w1/rates?projectId=p1"},
        {"rate periods: none", SEND(listRatePeriods, {.path = {"w1"}, .query = {}}), "/api/workspaces/w1/rates"},
        {"profitability of a project", SEND(getProfitability, {.path = {"w1"}, .query = {QStringLiteral("p1")}}),
         "/api/workspaces/w1/profitability?projectId=p1"},
        {"profitability of all", SEND(getProfitability, {.path = {"w1"}}), "/api/workspaces/w1/profitability"},
        {"billing: from then to",
         SEND(getProjectBilling, {.path = {"w1", "p1"}, .query = {QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")}}),
         "/api/workspaces/w1/projects/p1/billing?from=2024-05-01&to=2024-05-31"},
    };
    Client client = makeClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.call(client);  // unscripted: 501, undocumented
        EXPECT_EQ(onlyRequest().target, c.target);
    }
}

// Checks which requests carry an Accept header and which carry a body, for operations where either
// may be absent. The answers are again unscripted, as the request alone is examined.
TEST_F(WorkspaceOperations, HeadersAndBodiesOfBodilessAndAcceptlessOperations)
{
    struct Case {
        const char* name;
        std::function<void(Client&)> call;
        QByteArray requestLine;
        std::optional<QByteArray> accept;  // none: no Accept header
        bool body;
    };
    const QByteArray w = "/api/workspaces/w1";
    // The Accept value is compared as a whole, so the order of its types counts, and that order
    // differs between operations: archiveClient puts application/json first, resendInvitation puts
    // application/problem+json first. The rows with std::nullopt expect no header at all.
    const Case cases[] = {
        {"dismissSplitSuggestion", SEND(dismissSplitSuggestion, {.path = {"w1", "e1"}}),
         "POST " + w + "/time-entries/e1/split-suggestion/dismiss", std::nullopt, false},
        {"deleteProject", SEND(deleteProject, {.path = {"w1", "p1"}}), "DELETE " + w + "/projects/p1", std::nullopt, false},
        {"deleteTask", SEND(deleteTask, {.path = {"w1", "p1", "t1"}}), "DELETE " + w + "/projects/p1/tasks/t1", std::nullopt,
         false},
        {"removeProjectMember", SEND(removeProjectMember, {.path = {"w1", "p1", "u1"}}),
         "DELETE " + w + "/projects/p1/members/u1", std::nullopt, false},
        {"deleteSavedReport", SEND(deleteSavedReport, {.path = {"w1", "s1"}}), "DELETE " + w + "/reports/saved/s1",
         std::nullopt, false},
        {"archiveProject", SEND(archiveProject, {.path = {"w1", "p1"}}), "POST " + w + "/projects/p1/archive",
         "application/json", false},
        {"restoreProject", SEND(restoreProject, {.path = {"w1", "p1"}}), "POST " + w + "/projects/p1/restore",
         "application/json", false},
        {"archiveClient", SEND(archiveClient, {.path = {"w1", "c1"}}), "POST " + w + "/clients/c1/archive",
         "application/json, application/problem+json", false},
        {"restoreClient", SEND(restoreClient, {.path = {"w1", "c1"}}), "POST " + w + "/clients/c1/restore",
         "application/json, application/problem+json", false},
        {"applyAgentProposal", SEND(applyAgentProposal, {.path = {"w1", "a1"}}), "POST " + w + "/agent-proposals/a1/apply",
         "application/json, application/problem+json", false},
        {"reopenAgentProposal", SEND(reopenAgentProposal, {.path = {"w1", "a1"}}),
         "POST " + w + "/agent-proposals/a1/reopen", "application/problem+json", false},
        {"resendInvitation", SEND(resendInvitation, {.path = {"w1", "i1"}}), "POST " + w + "/invitations/i1/resend",
         "application/problem+json, application/json", false},
        {"newSharedReportAddress", SEND(newSharedReportAddress, {.path = {"w1", "s1"}}),
         "POST " + w + "/shared-reports/s1/new-address", "application/problem+json, application/json", false},
        {"linkRepository", SEND(linkRepository, {.path = {"w1"}, .body = {}}), "PUT " + w + "/agent-activity/links",
         "application/problem+json", true},
        {"bulkUpdateTimeEntries", SEND(bulkUpdateTimeEntries, {.path = {"w1"}, .body = {}}),
         "POST " + w + "/time-entries/bulk-update", "application/problem+json, application/json", true},
        {"bulkDeleteTimeEntries", SEND(bulkDeleteTimeEntries, {.path = {"w1"}, .body = {}}),
         "POST " + w + "/time-entries/bulk-delete", "application/problem+json", true},
    };
    Client client = makeClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.call(client);
        const auto r = onlyRequest();
        EXPECT_EQ(r.method + ' ' + r.target, c.requestLine);
        EXPECT_EQ(r.header("Accept"), c.accept);
        EXPECT_EQ(r.headerCount("Accept"), c.accept ? 1 : 0);
        // The first branch has to name the optional type. A bare string literal and std::nullopt
        // have no common type, and the expression would not compile.
        EXPECT_EQ(r.header("Content-Type"), c.body ? std::optional<QByteArray>("application/json; charset=utf-8") : std::nullopt);
        // The rows with a body pass a record with nothing set and still expect bytes on the wire,
        // so an empty record must not be taken for a bodiless request.
        EXPECT_EQ(!r.body.isEmpty(), c.body);
    }
}

// An id is data and must not change the shape of the path. In the first call the slash becomes %2F
// and the space %20, so a/b c remains one segment.
TEST_F(WorkspaceOperations, PathParametersStayOneSegment)
{
    Client client = makeClient();
    QuorvelTest::waitFor(client.deleteSharedReport({.path = {"w1", "a/b c"}}));
    EXPECT_EQ(onlyRequest().target, "/api/workspaces/w1/shared-reports/a%2Fb%20c");
    // Escaping does not help with these two, because URL handling may resolve a dot segment even
    // when its dots are percent-encoded. The call has to fail with an error instead.
    for (const char* dots : {".", ".."}) {
        SCOPED_TRACE(dots);
        const auto error = callErrorOf(client.clearBilledTime({.path = {"w1", "p1", "u1", dots}}));
        EXPECT_TRUE(error.underlying<InvalidPathParameterError>());
    }
    // onlyRequest cleared the record after the first call, so zero means that both dot ids were
    // refused before anything was sent.
    EXPECT_EQ(server.requestCount(), 0);
}

// Input for the summary export with an unset record as its body. The format goes into the query
// and does not settle which case the answer is read as; the test below asks for one format and
// answers with another to show that.
ExportSummaryReport::Input exportInput(const char* format)
{
    return {.path = {"w1"}, .query = {QString::fromLatin1(format)}, .body = {}};
}

// Asks for a format and answers with a different content type in several steps, so a reader that
// went by the requested format would pick the wrong case.
TEST_F(WorkspaceOperations, ExportsChooseTheirCaseByTheAnswersContentType)
{
    const QByteArray path = "/api/workspaces/w1/reports/summary/export";
    Client client = makeClient();

    // The request asks for xlsx, yet the answer is read as CSV. The capital letters and the
    // charset parameter must not stand in the way of the match.
    server.script("POST", path, Answer::text(200, "a,b\n", "TEXT/CSV; charset=utf-8"));
    auto csv = QuorvelTest::waitFor(client.exportSummaryReport(exportInput("xlsx")));
    EXPECT_EQ(csv.description(), QStringLiteral("ok(text/csv)"));
    EXPECT_EQ(QuorvelTest::waitFor(csv.ok().body.csv()->collect()), "a,b\n");
    const auto request = onlyRequest();
    EXPECT_EQ(request.query, "format=xlsx");
    // All three file types are listed although the query asks for xlsx, so the Accept header does
    // not follow the format.
    EXPECT_EQ(request.header("Accept"), "application/problem+json, text/csv, "
                                        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet, application/pdf");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");

    server.script("POST", path, Answer::text(200, "%PDF", "application/pdf"));
    EXPECT_EQ(QuorvelTest::waitFor(client.exportSummaryReport(exportInput("csv"))).ok().body.contentType, ContentType::pdf);

    // An answer with a body but no content type set. It is read as CSV, although pdf was asked
    // for.
    Answer untyped;
    untyped.body = "x";
    server.script("POST", path, untyped);
    EXPECT_EQ(QuorvelTest::waitFor(client.exportSummaryReport(exportInput("pdf"))).ok().body.contentType, ContentType::csv);

    // A content type that is present but not among the expected ones is an error. Unlike an answer
    // without a type, it does not fall back to CSV.
    server.script("POST", path, Answer::text(200, "x", "application/octet-stream"));
    EXPECT_TRUE(callErrorOf(client.exportSummaryReport(exportInput("csv"))).underlying<UnexpectedContentTypeError>());

    // A matching content type does not make another success status count as ok. Both statuses have
    // to come out as undocumented with their own number.
    for (int status : {201, 204}) {
        server.script("POST", path, Answer::text(status, "", "text/csv"));
        const auto output = QuorvelTest::waitFor(client.exportSummaryReport(exportInput("csv")));
        // ASSERT is needed here, because the next line dereferences the value and must not run
        // when it is absent.
        ASSERT_TRUE(output.undocumented());
        EXPECT_EQ(output.undocumented()->statusCode, status);
    }
}

// A file collected with a limit is whole or nothing: one byte over fails
// instead of keeping the first part as the file.
TEST_F(WorkspaceOperations, AnExportCollectedWithALimitIsWholeOrFails)
{
    // The limit is 204800 bytes. The loop runs once with exactly that length, which must be
    // accepted, and once with 204801, which must fail.
    const qint64 limit = 200 * 1024;
    const QByteArray path = "/api/workspaces/w1/reports/detailed/export";
    Client client = makeClient();
    for (const qint64 length : {limit, limit + 1}) {
        SCOPED_TRACE(length);
        Answer answer = Answer::text(200, "", "text/csv");
        // Lets the server make up the body from a repeated byte, so the text given to Answer::text
        // stays empty and the length is set by this number alone.
        answer.fillerLength = length;
        answer.fillerByte = 'x';
        server.script("POST", path, answer);
        const auto output =
            QuorvelTest::waitFor(client.exportDetailedReport({.path = {"w1"}, .query = {QStringLiteral("csv")}, .body = {}}));
        const auto stream = output.ok().body.csv();
        if (length <= limit) {
            EXPECT_EQ(QuorvelTest::waitFor(stream->collect(limit)).size(), length);
        } else {
            // Starts empty and is assigned inside EXPECT_THROW. If collect throws, the assignment
            // does not happen, so the check after it shows that no shortened file reached the
            // caller.
            std::optional<QByteArray> kept;
            EXPECT_THROW(kept = QuorvelTest::waitFor(stream->collect(limit)), BodyTooLongError);
            EXPECT_FALSE(kept);
        }
    }
}

// Follows the parameters in both directions, out in the request and back in the answer, and
// expects the same characters each time.
TEST_F(WorkspaceOperations, SavedReportParametersTravelAsOneString)
{
    // Holds what an extra or a lost round of escaping would spoil: quotes, backslashes, a tab, a
    // line feed and a carriage return. The word after the closing brace keeps the whole from being
    // valid JSON, so code that tried to parse the parameters could not hand them on unchanged.
    const QString parameters = QStringLiteral("{\"say\": \"\\\"hi\\\"\",\n\t\"path\": \"C:\\\\x\"}\r\nend");
    // Built as a QJsonObject so that Qt does the escaping for the answer. Written out by hand, the
    // text would need a further layer of backslashes.
    const QJsonObject stored{{QStringLiteral("id"), QStringLiteral("s1")},
                             {QStringLiteral("name"), QStringLiteral("May")},
                             {QStringLiteral("kind"), QStringLiteral("summary")},
                             {QStringLiteral("parameters"), parameters},
                             {QStringLiteral("updatedAt"), QStringLiteral("2024-05-06T22:00:00.000Z")}};
    // The status is 201 because this operation treats 200 as undocumented, and created() is read
    // below.
    server.script("POST", "/api/workspaces/w1/reports/saved",
                  Answer::json(201, QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    Client client = makeClient();
    SavedReportRequest request;
    request.name = QStringLiteral("May");
    request.kind = ReportKind::summary;
    request.parameters = parameters;
    const auto saved = QuorvelTest::waitFor(client.createSavedReport({.path = {"w1"}, .body = {request}}));
    EXPECT_EQ(saved.created().body.json().parameters, parameters);
    const auto sent = QJsonDocument::fromJson(onlyRequest().body).object();
    // Comparing with a string value also fixes the JSON type. Parameters sent as a nested object
    // would fail here even if their content were the same.
    EXPECT_EQ(sent.value(QStringLiteral("parameters")), QJsonValue(parameters));
}

} // namespace

#undef DESCRIBE
#undef SEND
