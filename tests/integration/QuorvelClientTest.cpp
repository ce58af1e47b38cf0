// The facade over the real transport and the stand-in: the middleware chain,
// each wrapper's expected outcome and what it puts on the wire.
#include "Coding/DecodingError.h"
#include "Connection/SyncConnection.h"
#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "FacadeHarness.h"
#include "IsoInstant.h"
#include "Records/ClientResponse.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TimeEntrySuggestion.h"
#include "Records/WorkspaceSummary.h"

#include "Client/ClientCallError.h"
#include "Client/ClientErrors.h"
#include "Connection/QuorvelClient.h"
#include "Connection/SyncConnection.h"
#include "Entries/EntryRequest.h"
#include "Records/ClientResponse.h"
#include "Records/DetailedReport.h"
#include "Records/ProjectResponse.h"
#include "Records/SummaryReport.h"
#include "Records/TagResponse.h"
#include "Records/TimeEntrySuggestion.h"
#include "Records/WeeklyReport.h"
#include "Records/WorkspaceSummary.h"
#include "Reporting/DayRange.h"
#include "Reporting/ReportSettings.h"
#include "Support/CancelToken.h"
#include "standin/StandinFaults.h"
#include "standin/StandinTimeEntries.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

#include <functional>
#include <thread>

using namespace QuorvelAPI;
using QuorvelKit::APIError;
using QuorvelKit::CancelToken;
using QuorvelKit::CancellationError;
using QuorvelKit::ConnectionError;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::QuorvelClient;
using QuorvelStandin::Answer;
using QuorvelStandin::RecordedRequest;
using QuorvelTest::apiErrorOf;
using QuorvelTest::entryBody;
using QuorvelTest::failsWith;
using QuorvelTest::failureOf;
using QuorvelTest::isoInstant;

namespace {

// Awaits a call and drops its value.
template <typename T>
QCoro::Task<void> discard(QCoro::Task<T> call)
{
    // Report calls return tasks of different types; this turns them into one type that a table can
    // hold. An exception from the awaited call still passes through, so failureOf sees it.
    co_await std::move(call);
}

class FacadeTest : public QuorvelTest::FacadeHarness {
protected:
    // Builds a fresh value on each call, with no stop time. Tests pass it as it is for the request
    // form of a call, or through apiBody() for the record form.
    EntryRequest request() const
    {
        return EntryRequest{.details = EntryDetails{.description = QStringLiteral("Standup")},
                            .start = isoInstant("2030-01-01T09:00:00Z"),
                            .stop = std::nullopt,
                            .describeParts = std::nullopt};
    }
};

} // namespace

TEST_F(FacadeTest, RequestCarriesBearerTokenAndSyncConnection)
{
    // One answer is queued for each of the two calls; the tests below rely on answers for the same
    // path being used in the order they were scripted.
    server.script("GET", "/api/workspaces/w1/tags", Answer::json(200, "[]"));
    server.script("GET", "/api/workspaces/w1/tags", Answer::json(200, "[]"));
    QuorvelTest::waitFor(client->listTags(QStringLiteral("w1")));
    // Set between two calls on the same client, so the second request shows that the id is looked
    // up per call and not fixed when the client is built.
    client->syncConnection()->setConnectionId(QStringLiteral("sync-1"));
    QuorvelTest::waitFor(client->listTags(QStringLiteral("w1")));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].header("Authorization"), QByteArray("Bearer A1"));
    // A count of zero means the header is left out altogether, not sent with an empty value.
    EXPECT_EQ(requests[0].headerCount("X-Sync-Connection"), 0);
    EXPECT_EQ(requests[1].header("Authorization"), QByteArray("Bearer A1"));
    EXPECT_EQ(requests[1].header("X-Sync-Connection"), QByteArray("sync-1"));
}

// The 401 makes the session renew its tokens and the request is sent again, so the caller sees
// just the final answer.
TEST_F(FacadeTest, A401ThenSuccessReachesTheCallerAsSuccess)
{
    const auto later = QuorvelTest::plusSeconds(QuorvelTest::testStart, 7200);
    server.script("GET", "/api/workspaces/w1/tags", Answer::problem(401, R"({"status":401})"));
    server.script("POST", "/api/auth/refresh", Answer::json(200, QuorvelTest::tokensBody("A2", "R2", later)));
    server.script("GET", "/api/workspaces/w1/tags", Answer::json(200, R"([{"id":"t1","name":"x"}])"));
    const auto tags = QuorvelTest::waitFor(client->listTags(QStringLiteral("w1")));
    ASSERT_EQ(tags.size(), 1u);
    // The last request to this path is the retry. It must carry A2 from the refresh answer, not
    // the A1 that was refused.
    EXPECT_EQ(requestsTo("/api/workspaces/w1/tags").back().header("Authorization"), QByteArray("Bearer A2"));
}

// The refresh itself succeeds here, so the error can come only from the second 401.
TEST_F(FacadeTest, A401AfterTheRetryIsAnAPIError401)
{
    const auto later = QuorvelTest::plusSeconds(QuorvelTest::testStart, 7200);
    server.script("GET", "/api/workspaces/w1/tags", Answer::problem(401, R"({"status":401})"));
    server.script("POST", "/api/auth/refresh", Answer::json(200, QuorvelTest::tokensBody("A2", "R2", later)));
    server.script("GET", "/api/workspaces/w1/tags", Answer::problem(401, R"({"status":401})"));
    const auto error = apiErrorOf(failureOf(client->listTags(QStringLiteral("w1"))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status, 401);
    // One original request and one retry. A third would mean that a repeated 401 starts another
    // round.
    EXPECT_EQ(countOf("GET", "/api/workspaces/w1/tags"), 2);
}

TEST_F(FacadeTest, TwoFacadesKeepTheirOwnSyncConnection)
{
    // The client is given a bare pointer to the session, so the owner is declared first and
    // outlives it. Both facades share one transport, which therefore must not be where the id is
    // kept.
    auto otherSession = makeSession(server.url());
    QuorvelClient other(otherSession.get(), transport);
    other.syncConnection()->setConnectionId(QStringLiteral("other-sync"));
    server.script("GET", "/api/workspaces/w1/tags", Answer::json(200, "[]"));
    QuorvelTest::waitFor(client->listTags(QStringLiteral("w1")));
    // The id was set on the other facade, so the request from this one must go out without the
    // header.
    EXPECT_EQ(onlyRequest().headerCount("X-Sync-Connection"), 0);
    EXPECT_FALSE(client->syncConnection()->connectionId());
}

TEST_F(FacadeTest, UnreachableServerIsAConnectionError)
{
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1/").arg(QuorvelTest::closedPort()));
    auto closedSession = makeSession(closed);
    // The token is stored under this session's own key, which depends on the session, so it can be
    // set only after the session is made. It gives the call something to renew with, so the
    // failure comes from the closed port.
    store->set(QStringLiteral("R9"), closedSession->storeKey());
    QuorvelClient unreachable(closedSession.get(), transport);
    const auto failure = failureOf(unreachable.listTags(QStringLiteral("w1")));
    ASSERT_TRUE(failsWith<ConnectionError>(failure));
    try {
        // An exception_ptr can be inspected only by throwing it again. The assertion above has
        // already settled the type, so the handler below is sure to match.
        std::rethrow_exception(failure);
    } catch (const ConnectionError& e) {
        EXPECT_EQ(e.errorDescription(), QStringLiteral("Couldn't reach Quorvel. Check your connection and try again."));
    }
}

TEST_F(FacadeTest, A40MiBAnswerToMeFailsAsADecodingErrorNamingTheLimit)
{
    // The text stops inside an open JSON string and the filler bytes are plain letters. The filler
    // alone is 40 * 1024 * 1024 = 41943040 bytes, over the limit of 32 MiB, which is 33554432.
    Answer huge = Answer::json(200, R"({"id":")");
    huge.fillerLength = 40 * 1024 * 1024;
    huge.fillerByte = 'u';
    server.script("GET", "/api/me", huge);
    const auto failure = failureOf(client->me());
    ASSERT_TRUE(failsWith<DecodingError>(failure));
    try {
        std::rethrow_exception(failure);
    } catch (const DecodingError& e) {
        // The unfinished JSON could also fail as a decoding error, so the type alone proves
        // little; the limit in the text shows that size was the cause.
        EXPECT_TRUE(e.description().contains(QStringLiteral("32 MiB"))) << e.description().toStdString();
    }
}

TEST_F(FacadeTest, RecordFormOfCreateTakes200And201Only)
{
    // Both statuses must give the caller the decoded entry.
    for (int status : {200, 201}) {
        SCOPED_TRACE(status);
        server.script("POST", "/api/workspaces/w1/time-entries", Answer::json(status, entryBody));
        const auto entry = QuorvelTest::waitFor(
            client->createTimeEntry(QStringLiteral("e1"), request().apiBody(), QStringLiteral("w1")));
        EXPECT_EQ(entry.version, QStringLiteral("v2"));
    }
    // The last request is the one answered with 201. Its body holds the id, passed as a separate
    // argument, next to the fields from apiBody().
    const auto body = QuorvelTest::bodyObject(server.requests().back());
    EXPECT_EQ(body.value("id").toString(), QStringLiteral("e1"));
    EXPECT_EQ(body.value("description").toString(), QStringLiteral("Standup"));

    // 202 is a success status in HTTP but not one this call accepts. The caller gets an APIError
    // with status 500, not 202.
    server.script("POST", "/api/workspaces/w1/time-entries", Answer::empty(202));
    try {
        QuorvelTest::waitFor(client->createTimeEntry(QStringLiteral("e1"), request().apiBody(), QStringLiteral("w1")));
        // Reached only if the call returns normally; without it, a call that never threw would
        // pass the test unnoticed.
        ADD_FAILURE() << "202 succeeded";
    } catch (const APIError& e) {
        EXPECT_EQ(e, APIError(500));
    }
}

// The two overloads are told apart by their second argument: apiBody() selects the record form,
// the plain EntryRequest the other. Both meet the same closed port, so a difference in the error
// comes from the form chosen.
TEST_F(FacadeTest, CreateFormsDifferInNormalizing)
{
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1").arg(QuorvelTest::closedPort()));
    auto closedSession = makeSession(closed);
    QuorvelClient unreachable(closedSession.get(), transport);
    {
        // The token renewal fails on the closed port; the record form passes
        // the call error on as it is.
        store->set(QStringLiteral("R9"), closedSession->storeKey());
        // The empty handler is the expected outcome. A ConnectionError here would mean the record
        // form had converted the error, and lands in the second handler as a failure.
        try {
            QuorvelTest::waitFor(
                unreachable.createTimeEntry(QStringLiteral("e1"), request().apiBody(), QStringLiteral("w1")));
            ADD_FAILURE() << "succeeded";
        } catch (const ClientCallError&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "normalized or other: " << e.what();
        }
    }
    // The request form does convert: the same unreachable port must reach the caller as a
    // ConnectionError.
    EXPECT_TRUE(failsWith<ConnectionError>(
        failureOf(unreachable.createTimeEntry(QStringLiteral("e1"), request(), QStringLiteral("w1")))));
}

TEST_F(FacadeTest, IfMatchOnlyForANonEmptyVersion)
{
    // Pairs a version with the header value expected on the wire. An absent version and an empty
    // one both expect no header, while "v1" is sent unchanged.
    const struct {
        std::optional<QString> version;
        std::optional<QByteArray> sent;
    } cases[] = {{std::nullopt, std::nullopt}, {QString(), std::nullopt}, {QStringLiteral("v1"), "v1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.value_or(QStringLiteral("<absent>")).toStdString());
        // Earlier passes would otherwise stay in the log and break the count of two requests, one
        // PUT and one DELETE, expected below.
        server.clearRequests();
        server.script("PUT", "/api/workspaces/w1/time-entries/e1", Answer::json(200, entryBody));
        server.script("DELETE", "/api/workspaces/w1/time-entries/e1", Answer::empty(204));
        QuorvelTest::waitFor(
            client->updateTimeEntry(QStringLiteral("e1"), QStringLiteral("w1"), request(), c.version));
        QuorvelTest::waitFor(client->deleteTimeEntry(QStringLiteral("e1"), QStringLiteral("w1"), c.version));
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2);
        for (const auto& r : requests) {
            // header() yields an optional, so comparing with nullopt checks that the header is
            // missing, not merely empty.
            EXPECT_EQ(r.header("If-Match"), c.sent) << r.method.constData();
            // Comparing the value doesn't rule out a repeated header; the count does.
            EXPECT_LE(r.headerCount("If-Match"), 1);
        }
    }
}

TEST_F(FacadeTest, StopWithoutADateSendsAnEmptyObject)
{
    server.script("POST", "/api/workspaces/w1/time-entries/e1/stop", Answer::json(200, entryBody));
    QuorvelTest::waitFor(
        client->stopTimeEntry(QStringLiteral("e1"), QStringLiteral("w1"), std::nullopt, QStringLiteral("v1")));
    const auto sent = onlyRequest();
    // fromJson gives a null document for an empty or malformed body, and its object() is empty
    // too. This line alone would therefore accept a request with no body.
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(), QJsonObject());
    // Closes that gap: the body has to begin with a brace, so an object was really written.
    EXPECT_TRUE(sent.body.trimmed().startsWith('{'));
    EXPECT_EQ(sent.header("If-Match"), QByteArray("v1"));
}

TEST_F(FacadeTest, QueriesAsTheWrappersSendThem)
{
    const QByteArray base = "/api/workspaces/w1/";
    server.script("GET", base + "time-entries/suggestions", Answer::json(200, "[]"));
    server.script("GET", base + "time-entries/descriptions", Answer::json(200, R"(["a"])"));
    server.script("GET", base + "time-entries/descriptions", Answer::json(200, "[]"));
    server.script("GET", base + "projects", Answer::json(200, "[]"));
    server.script("GET", base + "clients", Answer::json(200, "[]"));
    // The empty search text must be dropped from the query, which leaves limit=8 and no bare
    // "search=".
    QuorvelTest::waitFor(client->suggestTimeEntries(QStringLiteral("w1"), QString(), 8));
    EXPECT_EQ(QuorvelTest::waitFor(client->suggestDescriptions(QStringLiteral("w1"), QStringLiteral("St"),
                                                               QStringLiteral("p1"), 8)),
              std::vector<QString>{QStringLiteral("a")});
    // Both optional filters are missing here, one as an empty string and one as nullopt, and
    // neither may leave a trace in the query.
    QuorvelTest::waitFor(client->suggestDescriptions(QStringLiteral("w1"), QString(), std::nullopt, 8));
    QuorvelTest::waitFor(client->listProjects(QStringLiteral("w1"), false));
    QuorvelTest::waitFor(client->listClients(QStringLiteral("w1"), true));

    // Each call is awaited before the next begins, so the log follows the order of the calls and
    // can be checked by index.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].query, QByteArray("limit=8"));
    // The raw query is compared, so the order of the parameters counts as well as their values.
    EXPECT_EQ(requests[1].query, QByteArray("search=St&projectId=p1&limit=8"));
    EXPECT_EQ(requests[2].query, QByteArray("limit=8"));
    EXPECT_EQ(requests[3].query, QByteArray("includeArchived=false"));
    EXPECT_EQ(requests[4].query, QByteArray("includeArchived=true"));
}

TEST_F(FacadeTest, QuickCreationSendsNamesAsGiven)
{
    server.script("POST", "/api/workspaces/w1/tags", Answer::json(201, R"({"id":"t1","name":" x "})"));
    QuorvelTest::waitFor(client->createTag(QStringLiteral(" x "), QStringLiteral("w1")));
    // The spaces around the name must survive: neither the client nor its wrapper may trim what
    // the caller typed.
    EXPECT_EQ(QuorvelTest::bodyObject(onlyRequest()), (QJsonObject{{"name", " x "}}));

    // onlyRequest() is used again below, so the tag request has to be cleared from the log first.
    server.clearRequests();
    // A failing answer is enough here, since what is checked is the body sent; it also shows that
    // a 500 with an empty text body still becomes an APIError.
    server.script("POST", "/api/workspaces/w1/projects", Answer::text(500, "", "text/plain"));
    const auto error = apiErrorOf(
        failureOf(client->createProject(QStringLiteral(" Site\n"), QStringLiteral("#0B83D9"), QStringLiteral("w1"))));
    // A missing error reads as 0, so the check fails cleanly instead of dereferencing an empty
    // value.
    EXPECT_EQ(error ? error->status : 0, 500);
    EXPECT_EQ(QuorvelTest::bodyObject(onlyRequest()), (QJsonObject{{"color", "#0B83D9"}, {"name", " Site\n"}}));
}

TEST_F(FacadeTest, AnotherSuccessStatusIsTheUnexpectedResponseError)
{
    // The body is a well-formed tag and the tag test above succeeds with 201, so the status alone
    // makes this call fail.
    server.script("POST", "/api/workspaces/w1/tags", Answer::json(200, R"({"id":"t1","name":"x"})"));
    const auto failure = failureOf(client->createTag(QStringLiteral("x"), QStringLiteral("w1")));
    EXPECT_TRUE(failsWith<UnexpectedResponseError>(failure));
}

TEST_F(FacadeTest, UnsafeIdentifiersNeverReachTheWireAsGiven)
{
    // As a path segment, ".." would point to the parent of time-entries. The call must fail,
    // whatever the kind of error.
    EXPECT_TRUE(failureOf(client->deleteTimeEntry(QStringLiteral(".."), QStringLiteral("w1"), std::nullopt)));
    // A request that had slipped out might arrive late, so the server gets a moment before the
    // count is read.
    server.settle(50);
    EXPECT_EQ(server.requestCount(), 0);

    server.script("DELETE", "/api/workspaces/w1/time-entries/e1", Answer::empty(204));
    // A line break ends a header line in HTTP, so this version sent as it stands would add a
    // second header named X-Evil.
    QuorvelTest::waitFor(
        client->deleteTimeEntry(QStringLiteral("e1"), QStringLiteral("w1"), QStringLiteral("v1\r\nX-Evil: 1")));
    const auto sent = onlyRequest();
    EXPECT_EQ(sent.headerCount("X-Evil"), 0);
    // The call still goes through with a single If-Match header; the test leaves open what its
    // value becomes.
    EXPECT_EQ(sent.headerCount("If-Match"), 1);
}

// A plain 200 is refused by both calls, even though the workspace answer carries a complete
// record. The bodies are checked afterwards because the requests were sent before the status could
// be judged.
TEST_F(FacadeTest, IdentityWrappersExpectTheirOwnSuccessStatus)
{
    server.script("PUT", "/api/me/default-workspace", Answer::empty(200));
    EXPECT_TRUE(failsWith<UnexpectedResponseError>(failureOf(client->setDefaultWorkspace(QStringLiteral("w2")))));
    // The log isn't cleared in this test, so the latest request is picked instead of using
    // onlyRequest().
    EXPECT_EQ(QuorvelTest::bodyObject(server.requests().back()), (QJsonObject{{"workspaceId", "w2"}}));

    server.script("POST", "/api/workspaces",
                  Answer::json(200, R"({"id":"w3","name":" Side ","organizationId":"o1","role":"admin"})"));
    EXPECT_TRUE(failsWith<UnexpectedResponseError>(failureOf(client->createWorkspace(QStringLiteral(" Side ")))));
    EXPECT_EQ(QuorvelTest::bodyObject(server.requests().back()), (QJsonObject{{"name", " Side "}}));
}

TEST_F(FacadeTest, CurrentEntryIsNoneOn204AndAnAPIErrorOnAnUndocumentedStatus)
{
    // 204 means that no entry is running: the call succeeds with an empty optional and doesn't
    // throw.
    server.script("GET", "/api/me/time-entries/current", Answer::empty(204));
    EXPECT_FALSE(QuorvelTest::waitFor(client->currentTimeEntry()));

    server.script("GET", "/api/me/time-entries/current", Answer::json(200, entryBody));
    const auto running = QuorvelTest::waitFor(client->currentTimeEntry());
    ASSERT_TRUE(running);
    EXPECT_EQ(running->id, QStringLiteral("e1"));

    // Unlike the record form of create, which reports an unexpected 202 as 500, this call keeps
    // the status it received.
    server.script("GET", "/api/me/time-entries/current", Answer::json(202, "{}"));
    const auto error = apiErrorOf(failureOf(client->currentTimeEntry()));
    EXPECT_EQ(error ? error->status : 0, 202);
}

TEST_F(FacadeTest, ACancelledCallAbortsItsRequest)
{
    const QuorvelKit::DayRange march{{2024, 3, 4}, {2024, 3, 10}};
    // Each row names a call, the request it should make and the answer for its last, uncancelled
    // run. The reports answer with 500, so no report body is needed; the running entry answers
    // with 204 and succeeds.
    const struct {
        const char* name;
        QByteArray method;
        QByteArray path;
        Answer answer;
        // One signature for calls with different results. The running entry is awaited in the
        // lambda itself, while the reports go through discard().
        std::function<QCoro::Task<void>(const QuorvelClient&, CancelToken)> call;
    } cases[] = {
        {"running entry", "GET", "/api/me/time-entries/current", Answer::empty(204),
         [](const QuorvelClient& c, CancelToken t) -> QCoro::Task<void> { co_await c.currentTimeEntry(t); }},
        {"summary report", "POST", "/api/workspaces/w1/reports/summary", Answer::empty(500),
         [march](const QuorvelClient& c, CancelToken t) { return discard(c.summaryReport("w1", {}, march, t)); }},
        {"detailed report", "POST", "/api/workspaces/w1/reports/detailed", Answer::empty(500),
         [march](const QuorvelClient& c, CancelToken t) { return discard(c.detailedReport("w1", {}, march, t)); }},
        {"weekly report", "POST", "/api/workspaces/w1/reports/weekly", Answer::empty(500),
         [march](const QuorvelClient& c, CancelToken t) { return discard(c.weeklyReport("w1", {}, march, t)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the log afresh, so the counts of 1 and 2 below belong to this row alone.
        server.clearRequests();

        // Held by the server, then cancelled from another thread: the call
        // ends at once and the server sees its connection close.
        server.faults().hold(c.method, c.path);
        CancelToken token;
        // The call starts running here, before anything awaits it, which is why the request can be
        // waited for on the next line and cancelled while in flight.
        auto task = c.call(*client, token);
        ASSERT_TRUE(server.waitForRequests(1));
        EXPECT_EQ(server.heldCount(), 1);
        // The thread works on its own copy of the token, so cancelling a copy must reach the call.
        // Joining at once means the cancellation has been made before the result is awaited.
        std::thread([token] { token.cancel(); }).join();
        EXPECT_TRUE(QuorvelTest::failsWith<CancellationError>(failureOf(std::move(task))));
        // qWaitFor keeps the event loop running while it polls, for up to 10000 ms, so the closing
        // of the connection can be processed on both ends.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 0; }, 10000));
        // The hold has to be lifted before the last step, or the uncancelled call would wait for
        // an answer that is held back.
        server.faults().clearAll();

        // Cancelled before: nothing is sent.
        EXPECT_TRUE(QuorvelTest::failsWith<CancellationError>(failureOf(c.call(*client, token))));
        server.settle(20);
        // The one request is the held one from before; the call made with the already cancelled
        // token must not have added to it.
        EXPECT_EQ(server.requestCount(), 1);

        // Never cancelled: the server's answer, as without a token.
        server.script(c.method, c.path, c.answer);
        // A new token is needed because the first stays cancelled. The result is null for the
        // running entry, which succeeds, and an error for the reports, so the check rules out just
        // a cancellation.
        const std::exception_ptr plain = failureOf(c.call(*client, CancelToken()));
        EXPECT_FALSE(QuorvelTest::failsWith<CancellationError>(plain));
        // The held request and this one make two, which shows that an unused token doesn't keep a
        // call from being sent.
        EXPECT_EQ(server.requestCount(), 2);
    }
}
