// The facade's account, agent-activity, proposal, catalog and report
// wrappers against the stand-in over the real transport: what goes on the
// wire, which outcome each expects, and the two downloads.
#include "Activity/AgentSessionUpload.h"
#include "Connection/ExportFormat.h"
#include "Connection/PasskeyRegistrationOptions.h"
#include "Connection/PreferenceChanges.h"
#include "Connection/ProjectFields.h"
#include "Connection/SyncConnection.h"
#include "Entries/EntryRequest.h"
#include "FacadeHarness.h"
#include "Proposals/ServerProposals.h"
#include "RecordFixtures.h"
#include "Records/AgentSessionUpload.h"
#include "Records/ClientResponse.h"
#include "Records/MeResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/ReportGrouping.h"
#include "Records/RepositoryLinkResponse.h"
#include "Records/SavedReportResponse.h"
#include "Records/TagResponse.h"
#include "Records/TaskResponse.h"
#include "Reporting/DayRange.h"
#include "Reporting/ReportSettings.h"
#include "Reporting/ReportTab.h"

#include "Client/ClientCallError.h"
#include "Client/ClientErrors.h"
#include "Coding/DecodingError.h"
#include "Connection/IntegerRangeError.h"
#include "Connection/QuorvelClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace QuorvelAPI;

using QuorvelKit::APIError;
using QuorvelKit::DayRange;
using QuorvelKit::DownloadedFile;
using QuorvelKit::ExportFormat;
using QuorvelKit::IntegerRangeError;
using QuorvelKit::PreferenceChanges;
using QuorvelKit::ProjectFields;
using QuorvelKit::QuorvelClient;
using QuorvelKit::ReportSettings;
using QuorvelKit::ReportTab;
using QuorvelStandin::Answer;
using QuorvelStandin::RecordedRequest;
using QuorvelTest::apiErrorOf;
using QuorvelTest::entryBody;
using QuorvelTest::failsWith;
using QuorvelTest::failureOf;
using QuorvelTest::recordFixture;

namespace {

const DayRange marchWeek{{2024, 3, 4}, {2024, 3, 10}};
// The account data and the report downloads share this limit. It is inclusive: a body of exactly
// this size passes and one byte more fails.
constexpr qint64 cap = QuorvelClient::exportBodyLimit;
// Bodies of about `cap` bytes take seconds under the sanitizers on a busy machine.
constexpr std::chrono::seconds bodyCapTimeout{90};

// The raw failure of a task, not normalized.
template <typename T>
std::exception_ptr rawFailureOf(QCoro::Task<T>&& task)
{
    try {
        QuorvelTest::waitFor(std::move(task));
    } catch (...) {
        // The pointer keeps the thrown object alive after the handler, with its original type.
        return std::current_exception();
    }
    // A null pointer tells the caller that the task returned without failing.
    return nullptr;
}

class FacadeGroupsTest : public QuorvelTest::FacadeHarness {
protected:
    void SetUp() override
    {
        // The harness goes first, because it creates the client whose clock is replaced next.
        FacadeHarness::SetUp();
        // 2025-03-07T04:30:00Z
        client->setClock([] { return Instant::fromMillis(1'741'321'800'000); });
    }

    // Scripts one successful renewal, so a test that expects two renewals has to call this twice.
    // The new token lasts 7200 seconds from the harness's start time.
    void scriptRefresh(const QByteArray& access)
    {
        server.script("POST", "/api/auth/refresh",
                      Answer::json(200, QuorvelTest::tokensBody(access, "R2", QuorvelTest::plusSeconds(QuorvelTest::testStart, 7200))));
    }
};

} // namespace

// ---- The data download ----

TEST_F(FacadeGroupsTest, DownloadReturnsTheBytesAndTheNamedFile)
{
    // Without an id set, the check below that the sync header is missing would prove nothing.
    client->syncConnection()->setConnectionId(QStringLiteral("sync-1"));
    // The last two bytes are not valid UTF-8 text, so the comparison fails if the download is ever
    // decoded and encoded again.
    const QByteArray body = "{\"entries\": [1, 2]}\n\x01\xff";
    // The server's file name carries a folder step, and only the last part, "my data.json", may
    // remain. The second answer names no file, so the name is built from the clock's date.
    server.script("GET", "/api/me/export",
                  Answer::text(200, body, "application/octet-stream")
                      .header("content-disposition", R"(attachment; filename="../my data.json")"));
    server.script("GET", "/api/me/export", Answer::text(200, "{}", "application/json"));
    EXPECT_EQ(QuorvelTest::waitFor(client->exportMyData()),
              (DownloadedFile{.bytes = body, .fileName = QStringLiteral("my data.json")}));
    EXPECT_EQ(QuorvelTest::waitFor(client->exportMyData()),
              (DownloadedFile{.bytes = "{}", .fileName = QStringLiteral("quorvel-data-2025-03-07.json")}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, QByteArray("GET"));
    EXPECT_EQ(requests[0].header("Authorization"), QByteArray("Bearer A1"));
    EXPECT_EQ(requests[0].headerCount("X-Sync-Connection"), 0);
    EXPECT_TRUE(requests[0].body.isEmpty());
}

TEST_F(FacadeGroupsTest, DownloadKeepsTheBasePath)
{
    // The base address ends in a slash, and the target expected below has exactly one slash after
    // "base". This session is declared before the client that uses it, so it is destroyed after
    // it.
    auto based = makeSession(server.url(QStringLiteral("/base/")));
    server.script("POST", "/base/api/auth/login",
                  Answer::json(200, QuorvelTest::tokensBody("B1", "RB", QuorvelTest::plusSeconds(QuorvelTest::testStart, 3600))));
    QuorvelTest::waitFor(based->signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw")));
    QuorvelClient other(based.get(), transport);
    // The sign-in is recorded too; without clearing it, onlyRequest() would not find a single
    // request.
    server.clearRequests();
    server.script("GET", "/base/api/me/export", Answer::text(200, "x", "text/plain"));
    EXPECT_EQ(QuorvelTest::waitFor(other.exportMyData()).bytes, QByteArray("x"));
    EXPECT_EQ(onlyRequest().target, QByteArray("/base/api/me/export"));
}

TEST_F(FacadeGroupsTest, DownloadRepeatsA401WithTheNewerTokenWithoutRenewing)
{
    // The first answer comes late; another caller renews meanwhile.
    Answer late = Answer::problem(401, R"({"status":401})");
    // The delay leaves time for the renewal below to finish before the 401 arrives. If the refusal
    // came first, the test would no longer cover the case of a token that is already newer.
    late.delayMs = 1000;
    server.script("GET", "/api/me/export", late);
    server.script("GET", "/api/me/export", Answer::text(200, "data", "application/json"));
    scriptRefresh("A2");
    auto download = client->exportMyData();
    // The download must have gone out with A1 before the renewal starts; otherwise it could pick
    // up A2 at once and never see a 401.
    ASSERT_TRUE(server.waitForRequests(1));
    const QString renewed = QuorvelTest::waitFor(session->renewAccessToken());
    EXPECT_EQ(renewed, QStringLiteral("A2"));
    EXPECT_EQ(QuorvelTest::waitFor(std::move(download)).bytes, QByteArray("data"));

    const auto exports = requestsTo("/api/me/export");
    ASSERT_EQ(exports.size(), 2);
    EXPECT_EQ(exports[0].header("Authorization"), QByteArray("Bearer A1"));
    EXPECT_EQ(exports[1].header("Authorization"), QByteArray("Bearer A2"));
    // The only renewal is the one this test asked for. On the 401 the client finds A2 in place of
    // the A1 it sent, and simply repeats the request.
    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 1);
}

TEST_F(FacadeGroupsTest, DownloadRenewsAfterA401AndAsecond401Fails)
{
    server.script("GET", "/api/me/export", Answer::problem(401, R"({"status":401})"));
    scriptRefresh("A2");
    server.script("GET", "/api/me/export", Answer::text(200, "data", "application/json"));
    EXPECT_EQ(QuorvelTest::waitFor(client->exportMyData()).bytes, QByteArray("data"));
    EXPECT_EQ(countOf("POST", "/api/auth/refresh"), 1);
    EXPECT_EQ(requestsTo("/api/me/export").back().header("Authorization"), QByteArray("Bearer A2"));

    // The session now holds A2. The first 401 leads to A3 and the second one is final, so there
    // are exactly two downloads and no endless loop of renewals.
    server.clearRequests();
    server.script("GET", "/api/me/export", Answer::problem(401, R"({"status":401,"title":"No"})"));
    scriptRefresh("A3");
    server.script("GET", "/api/me/export", Answer::problem(401, R"({"status":401,"title":"No"})"));
    const auto error = apiErrorOf(failureOf(client->exportMyData()));
    ASSERT_TRUE(error);
    // The title "No" from the body is missing here: a failed download reports the status alone.
    EXPECT_EQ(*error, APIError(401));
    EXPECT_EQ(countOf("GET", "/api/me/export"), 2);
}

TEST_F(FacadeGroupsTest, DownloadFailsOnAnyStatusButOk)
{
    // The 204 and the 302 fail as well, although neither is an error status, because there is no
    // file to hand over.
    const struct {
        Answer answer;
        int status;
    } cases[] = {
        {Answer::empty(204), 204},
        {Answer::empty(302).header("Location", server.url(QStringLiteral("/elsewhere")).toEncoded()), 302},
        {Answer::problem(404, R"({"status":404,"title":"Gone"})"), 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.script("GET", "/api/me/export", c.answer);
        const auto error = apiErrorOf(failureOf(client->exportMyData()));
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, APIError(c.status));
    }
    // A followed redirect would arrive as a request of its own, so the server gets a moment to
    // record it before the check.
    server.settle(50);
    EXPECT_TRUE(requestsTo("/elsewhere").isEmpty());
}

TEST_F(FacadeGroupsTest, DownloadBodyIsCappedWithoutAPartialResult)
{
    // Announced too long, and streamed without a length.
    Answer over = Answer::text(200, {}, "application/json");
    over.fillerLength = cap + 1;
    server.script("GET", "/api/me/export", over);
    EXPECT_TRUE(failsWith<BodyTooLongError>(failureOf(client->exportMyData(), bodyCapTimeout)));
    // Now the length is not announced, so the excess can only be noticed by counting the bytes as
    // they come in. Closing the connection marks the end of the body.
    over.sendContentLength = false;
    over.header("Connection", "close");
    server.script("GET", "/api/me/export", over);
    EXPECT_TRUE(failsWith<BodyTooLongError>(failureOf(client->exportMyData(), bodyCapTimeout)));

    Answer exact = Answer::text(200, {}, "application/json");
    exact.fillerLength = cap;
    // A filler byte that can be counted shows that the content arrived whole, not merely that the
    // size is right.
    exact.fillerByte = 'z';
    server.script("GET", "/api/me/export", exact);
    const DownloadedFile file = QuorvelTest::waitFor(client->exportMyData(), bodyCapTimeout);
    EXPECT_EQ(file.bytes.size(), cap);
    EXPECT_EQ(file.bytes.count('z'), cap);
}

// ---- Account ----

TEST_F(FacadeGroupsTest, AccountBodies)
{
    server.script("PUT", "/api/me/profile", Answer::json(200, recordFixture("MeResponse")));
    // The name is trimmed before it is sent, but the time zone goes out exactly as given, blanks
    // included.
    QuorvelTest::waitFor(client->updateProfile(QStringLiteral("  Ada\n"), QStringLiteral(" Europe/Berlin ")));
    EXPECT_EQ(QuorvelTest::bodyObject(onlyRequest()),
              (QJsonObject{{"fullName", "Ada"}, {"timeZone", " Europe/Berlin "}}));

    server.clearRequests();
    PreferenceChanges tooLong;
    // 1 << 31 is 2147483648, one more than a signed 32-bit integer can hold. The value is refused
    // before a request is made, which the count of zero confirms after a short wait.
    tooLong.pomodoroMinutes = qint64(1) << 31;
    const auto failure = failureOf(client->updatePreferences(tooLong));
    EXPECT_TRUE(failsWith<IntegerRangeError>(failure));
    server.settle(50);
    EXPECT_EQ(server.requestCount(), 0);

    // optionsJson is a string that must itself contain JSON. The outer answer is valid here, so
    // the failure comes from decoding the inner text, after the request has gone out.
    server.script("POST", "/api/me/passkeys/options", Answer::json(200, R"({"optionsJson":"not json"})"));
    EXPECT_TRUE(failsWith<DecodingError>(rawFailureOf(client->passkeyCreationOptions(std::nullopt))));
    EXPECT_EQ(QuorvelTest::bodyObject(onlyRequest()), QJsonObject());
}

TEST_F(FacadeGroupsTest, AccountOutcomes)
{
    server.script("DELETE", "/api/me/passkeys/c1", Answer::empty(204));
    // A 200 is a success status, yet not the outcome this operation expects, so the wrapper must
    // fail instead of treating it as done.
    server.script("POST", "/api/me/sessions/revoke-others", Answer::json(200, "{}"));
    QuorvelTest::waitFor(client->removePasskey(QStringLiteral("c1")));
    EXPECT_TRUE(failsWith<UnexpectedResponseError>(failureOf(client->revokeOtherSessions())));
}

// ---- Agent activity ----

TEST_F(FacadeGroupsTest, AgentActivityRequests)
{
    server.script("GET", "/api/me/agent-activity/links", Answer::json(200, "[]"));
    server.script("PUT", "/api/me/agent-activity/sessions", Answer::json(200, recordFixture("AgentActivityUploadResponse")));
    server.script("POST", "/api/workspaces/w1/time-entries/e1/split-suggestion/dismiss", Answer::empty(204));
    QuorvelTest::waitFor(client->listRepositoryLinks());
    QuorvelTest::waitFor(client->uploadAgentSessions({}, QStringLiteral("device-1")));
    // The entry id comes before the workspace id in the call, while the path has them the other
    // way round. Swapping the arguments would still compile.
    QuorvelTest::waitFor(client->dismissSplitSuggestion(QStringLiteral("e1"), QStringLiteral("w1")));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].query, QByteArray("includeNoProject=true"));
    // An empty upload is still sent, with an empty list and not without the field.
    EXPECT_EQ(QuorvelTest::bodyObject(requests[1]), (QJsonObject{{"deviceId", "device-1"}, {"sessions", QJsonArray{}}}));
    // This operation is answered with 204 and has no body to read, so no Accept header goes out.
    EXPECT_EQ(requests[2].headerCount("Accept"), 0);
}

TEST_F(FacadeGroupsTest, AnUploadBeyondTheParserVersionRangeSendsNothing)
{
    const QuorvelKit::AgentSessionUpload fine{.sessionID = QStringLiteral("s1"), .parserVersion = 2};
    // Only the second session is out of range, but it stops the whole batch: the valid first one
    // is not sent on its own either.
    QuorvelKit::AgentSessionUpload wide = fine;
    wide.parserVersion = qint64(1) << 31;
    EXPECT_TRUE(failsWith<IntegerRangeError>(failureOf(client->uploadAgentSessions({fine, wide}, QStringLiteral("d")))));
    server.settle(50);
    EXPECT_EQ(server.requestCount(), 0);
}

// ---- Agent proposals ----

TEST_F(FacadeGroupsTest, ProposalAnswers)
{
    const QByteArray base = "/api/workspaces/w1/agent-proposals/p1/";
    // The same path is scripted three times, once for the discard and twice for the saved outcome
    // below, without and with an entry.
    server.script("POST", base + "resolve", Answer::empty(204));
    server.script("POST", base + "resolve", Answer::empty(204));
    server.script("POST", base + "resolve", Answer::empty(204));
    server.script("POST", base + "apply", Answer::json(200, R"({"proposalId":"p1","entry":)" + entryBody + "}"));
    server.script("POST", base + "reopen", Answer::problem(409, R"({"status":409})"));
    QuorvelTest::waitFor(client->discardAgentProposal(QStringLiteral("p1"), QStringLiteral("w1")));
    QuorvelTest::waitFor(client->markAgentProposalSaved(QStringLiteral("p1"), std::nullopt, QStringLiteral("w1")));
    QuorvelTest::waitFor(client->markAgentProposalSaved(QStringLiteral("p1"), QStringLiteral("e1"), QStringLiteral("w1")));
    // The answer wraps the entry together with the proposal id; the wrapper hands back the entry
    // alone.
    EXPECT_EQ(QuorvelTest::waitFor(client->applyAgentProposal(QStringLiteral("p1"), QStringLiteral("w1"))).id,
              QStringLiteral("e1"));
    const auto error = apiErrorOf(failureOf(client->reopenAgentProposal(QStringLiteral("p1"), QStringLiteral("w1"))));
    // The fallback 0 makes a missing APIError show up as a failed comparison instead of reading an
    // empty optional.
    EXPECT_EQ(error ? error->status : 0, 409);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(QuorvelTest::bodyObject(requests[0]), (QJsonObject{{"outcome", "discarded"}}));
    // A missing entry id is left out of the body and not sent as null.
    EXPECT_EQ(QuorvelTest::bodyObject(requests[1]), (QJsonObject{{"outcome", "saved"}}));
    EXPECT_EQ(QuorvelTest::bodyObject(requests[2]), (QJsonObject{{"outcome", "saved"}, {"entryId", "e1"}}));
}

TEST_F(FacadeGroupsTest, ProposalListBecomesServerProposals)
{
    server.script("GET", "/api/workspaces/w1/agent-proposals",
                  Answer::json(200, R"({"pending":[{"id":"p1","workspaceId":"w1","fields":{},"reason":"r",)"
                                    R"("proposedAt":"2030-01-01T09:00:00Z","expiresAt":"2030-01-02T09:00:00Z",)"
                                    R"("blocking":["B1"],"warnings":[]}],"outcomes":[]})"));
    const auto proposals = QuorvelTest::waitFor(client->listAgentProposals(QStringLiteral("w1")));
    ASSERT_EQ(proposals.pending.size(), 1u);
    // The issues are kept beside the proposals under the proposal's id. The single blocking code
    // and no warnings make one issue.
    EXPECT_EQ(proposals.issues.at(QStringLiteral("p1")).size(), 1u);
}

// ---- Catalog ----

TEST_F(FacadeGroupsTest, SaveProjectExpectsCreatedOrOkAndPassesErrorsOn)
{
    const ProjectFields fields{.name = QStringLiteral("  Site \n"), .color = QStringLiteral("#0B83D9")};
    // The two answers are crossed on purpose: creating gets 200 and updating gets 201. Each is a
    // success status, but the wrong one for its operation, so both calls must fail.
    server.script("POST", "/api/workspaces/w1/projects", Answer::json(200, recordFixture("ProjectResponse")));
    server.script("PUT", "/api/workspaces/w1/projects/p1", Answer::json(201, recordFixture("ProjectResponse")));
    server.script("GET", "/api/workspaces/w1/projects/p1", Answer::problem(404, R"({"status":404})"));
    // Without an id the project is created with POST; with "p1" it is updated with PUT. The body
    // is the same for both.
    EXPECT_TRUE(failsWith<UnexpectedResponseError>(rawFailureOf(client->saveProject(fields, std::nullopt, QStringLiteral("w1")))));
    EXPECT_TRUE(failsWith<UnexpectedResponseError>(
        rawFailureOf(client->saveProject(fields, QStringLiteral("p1"), QStringLiteral("w1")))));
    // Not normalized: the middleware's refusal arrives wrapped in the call error.
    const auto raw = rawFailureOf(client->getProject(QStringLiteral("p1"), QStringLiteral("w1")));
    EXPECT_TRUE(failsWith<ClientCallError>(raw));
    const auto error = apiErrorOf(QuorvelKit::normalizeError(raw));
    EXPECT_EQ(error ? error->status : 0, 404);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    const QJsonObject sent = QuorvelTest::bodyObject(requests[0]);
    EXPECT_EQ(sent, QuorvelTest::bodyObject(requests[1]));
    // The two flags are sent even when false, while optional fields that were not set are left
    // out. The name loses its surrounding blanks.
    EXPECT_EQ(sent, (QJsonObject{{"name", "Site"}, {"color", "#0B83D9"}, {"isPrivate", false}, {"isBillable", false}}));
}

TEST_F(FacadeGroupsTest, CatalogNamesArchivingAndDeletion)
{
    server.script("PUT", "/api/workspaces/w1/tags/t1", Answer::json(200, recordFixture("TagResponse")));
    server.script("POST", "/api/workspaces/w1/clients/c1/restore", Answer::json(200, recordFixture("ClientResponse")));
    server.script("DELETE", "/api/workspaces/w1/tags/t1", Answer::problem(404, R"({"status":404,"title":"Not found"})"));
    server.script("POST", "/api/workspaces/w1/projects/p1/tasks", Answer::json(201, recordFixture("TaskResponse")));
    // A name of blanks only is trimmed to an empty one and still sent; the client leaves it to the
    // server to refuse it.
    QuorvelTest::waitFor(client->updateTag(QStringLiteral("t1"), QStringLiteral("   "), QStringLiteral("w1")));
    // Passing false selects the restore path, and the request needs no body. The id checked here
    // comes from the fixture, so it differs from the "c1" in the path.
    EXPECT_EQ(QuorvelTest::waitFor(client->setClientArchived(QStringLiteral("c1"), false, QStringLiteral("w1"))).id,
              QStringLiteral("client-1"));
    const auto error = apiErrorOf(failureOf(client->deleteTag(QStringLiteral("t1"), QStringLiteral("w1"))));
    EXPECT_EQ(error ? error->status : 0, 404);
    QuorvelTest::waitFor(client->saveTask(QStringLiteral(" Plan\n"), std::nullopt, false, std::nullopt,
                                          QStringLiteral("p1"), QStringLiteral("w1")));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(QuorvelTest::bodyObject(requests[0]), (QJsonObject{{"name", ""}}));
    EXPECT_TRUE(requests[1].body.isEmpty());
    // The unset optional values are absent, while isDone is sent as false.
    EXPECT_EQ(QuorvelTest::bodyObject(requests[3]), (QJsonObject{{"name", "Plan"}, {"isDone", false}}));
}

// ---- Reports ----

TEST_F(FacadeGroupsTest, ExportRunsTheTabsOperationAndKeepsTheAskedFormat)
{
    const QByteArray pdf = "%PDF-1.7\n\x00\x01 binary";
    server.script("POST", "/api/workspaces/w1/reports/summary/export", Answer::text(200, pdf, "application/pdf"));
    server.script("POST", "/api/workspaces/w1/reports/weekly/export",
                  Answer::text(200, "a;b\n", "text/csv; charset=utf-8"));
    // The file name is built from the tab, the range and the format that was asked for. The server
    // answers with a PDF here and the name still ends in csv. Empty settings stand for the summary
    // tab grouped by project.
    EXPECT_EQ(QuorvelTest::waitFor(client->exportReport(QStringLiteral("w1"), {}, marchWeek, ExportFormat::csv)),
              (DownloadedFile{.bytes = pdf, .fileName = QStringLiteral("quorvel-summary-2024-03-04-to-2024-03-10.csv")}));
    EXPECT_EQ(QuorvelTest::waitFor(client->exportReport(QStringLiteral("w1"), {.tab = ReportTab::weekly}, marchWeek,
                                                        ExportFormat::xlsx)),
              (DownloadedFile{.bytes = "a;b\n", .fileName = QStringLiteral("quorvel-weekly-2024-03-04-to-2024-03-10.xlsx")}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].query, QByteArray("format=csv"));
    EXPECT_EQ(QuorvelTest::bodyObject(requests[0]).value("groupBy").toString(), QStringLiteral("project"));
    EXPECT_EQ(requests[1].query, QByteArray("format=xlsx"));
}

TEST_F(FacadeGroupsTest, ExportBodyOverTheCapFails)
{
    // The report is fetched with POST and through another operation than the account data, so the
    // limit is tested here again, in the form where the length is not announced.
    Answer over = Answer::text(200, {}, "text/csv");
    over.fillerLength = cap + 1;
    over.sendContentLength = false;
    over.header("Connection", "close");
    server.script("POST", "/api/workspaces/w1/reports/detailed/export", over);
    EXPECT_TRUE(failsWith<BodyTooLongError>(
        failureOf(client->exportReport(QStringLiteral("w1"), {.tab = ReportTab::detailed}, marchWeek, ExportFormat::csv),
                  bodyCapTimeout)));
}

TEST_F(FacadeGroupsTest, SavingAndDeletingReports)
{
    const ReportSettings settings{.tab = ReportTab::weekly, .groupBy = ReportGrouping::tag};
    server.script("POST", "/api/workspaces/w1/reports/saved", Answer::json(201, recordFixture("SavedReportResponse")));
    server.script("PUT", "/api/workspaces/w1/reports/saved/s1", Answer::json(200, recordFixture("SavedReportResponse")));
    // Deleting expects an empty answer, so this 200 with a body has to be reported as an
    // unexpected response.
    server.script("DELETE", "/api/workspaces/w1/reports/saved/s1", Answer::json(200, "{}"));
    // Without an id the report is created with POST; "s1" in the next call replaces a saved one
    // with PUT. The name keeps its blanks, unlike the names of projects and tasks.
    QuorvelTest::waitFor(client->saveReport(settings, QStringLiteral(" March "), std::nullopt, QStringLiteral("w1")));
    QuorvelTest::waitFor(client->saveReport({}, QStringLiteral("All"), QStringLiteral("s1"), QStringLiteral("w1")));
    EXPECT_TRUE(failsWith<UnexpectedResponseError>(
        failureOf(client->deleteSavedReport(QStringLiteral("s1"), QStringLiteral("w1")))));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    // The parameters travel as a string that contains JSON, so the order of its keys matters for
    // this comparison. Default settings are left out, which is why the second report has "{}"
    // while its kind still says summary.
    EXPECT_EQ(QuorvelTest::bodyObject(requests[0]),
              (QJsonObject{{"kind", "weekly"}, {"name", " March "}, {"parameters", R"({"groupBy":"tag","tab":"weekly"})"}}));
    EXPECT_EQ(QuorvelTest::bodyObject(requests[1]),
              (QJsonObject{{"kind", "summary"}, {"name", "All"}, {"parameters", "{}"}}));
}
