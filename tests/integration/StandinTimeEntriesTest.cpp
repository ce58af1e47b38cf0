// The time-entry operations end to end against the stand-in's stored
// entries, on a client made as the app's signed-in client reads errors:
// ProblemMiddleware outermost, then the bearer token.
#include "Client/OperationOutput.h"
#include "ClientHarness.h"
#include "IsoInstant.h"
#include "Operations/SignInOperations.h"
#include "Operations/TimeEntryOperations.h"
#include "Records/CreateTimeEntryRequest.h"
#include "Records/LoginRequest.h"
#include "Records/StopTimeEntryRequest.h"

#include "Client/Client.h"
#include "Connection/APIError.h"
#include "Connection/ProblemMiddleware.h"
#include "Connection/normalizeError.h"
#include "Operations/SignInOperations.h"
#include "Operations/TimeEntryOperations.h"
#include "Records/LoginRequest.h"
#include "standin/StandinTimeEntries.h"

using namespace QuorvelAPI;
using QuorvelKit::APIError;
using QuorvelTest::ClientHarness;
using QuorvelTest::FunctionMiddleware;
using QuorvelTest::isoInstant;

namespace {

class StandinTimeEntries : public ClientHarness {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the lines after it work on its `server` and send a
        // real sign-in through makeClient().
        ClientHarness::SetUp();
        server.timeEntries();
        server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("correct horse"));
        // Signing in is what yields the token, so this client carries no bearer, just the error
        // middleware.
        Client signIn = makeClient({std::make_shared<QuorvelKit::ProblemMiddleware>()});
        token = QuorvelTest::waitFor(signIn.login({.body = {LoginRequest{QStringLiteral("ann@example.com"),
                                                                         QStringLiteral("correct horse"), std::nullopt}}}))
                    .ok()
                    .body.json()
                    .accessToken;
    }

    // Makes a client that sends the given bearer with its requests. The text isn't checked here,
    // so an empty string goes out as "Bearer " with nothing after it; EveryCallNeedsALiveToken
    // relies on that.
    Client signedIn(QString bearer)
    {
        auto authorize = std::make_shared<FunctionMiddleware>(
            QStringLiteral("Bearer"),
            [bearer](HTTPRequest request, std::optional<QByteArray> body, QUrl url,
                     ClientMiddleware::Next next) -> QCoro::Task<ResponseWithBody> {
                // `bearer` is read from the closure, not from the coroutine's own frame, so the
                // closure must still exist when this line runs. It was captured by value, so it
                // doesn't depend on signedIn()'s parameter, which is gone by the time a request is
                // sent.
                request.headerFields.append("Authorization", "Bearer " + bearer.toUtf8());
                co_return co_await next(std::move(request), std::move(body), std::move(url));
            });
        return makeClient({std::make_shared<QuorvelKit::ProblemMiddleware>(), authorize});
    }

    // The APIError the call failed with.
    template <typename T>
    APIError refusal(QCoro::Task<T>&& task)
    {
        // Takes the call's error, wraps it as an exception pointer for normalizeError() and
        // rethrows the result, since catching is the way to get at the type behind such a pointer.
        const auto error = QuorvelTest::callErrorOf(std::move(task));
        try {
            std::rethrow_exception(QuorvelKit::normalizeError(std::make_exception_ptr(error)));
        } catch (const APIError& e) {
            return e;
        } catch (const std::exception& e) {
            // ADD_FAILURE records the failure and carries on. FAIL or an ASSERT_ macro would not
            // compile here, because they return without a value.
            ADD_FAILURE() << "not an APIError: " << e.what();
        }
        // Reached after a failure was recorded. Status 0 equals none of the statuses the tests
        // compare with (401, 404, 412), so the caller's check fails as well.
        return APIError(0);
    }

    // Builds the If-Match header set from an entry's version; std::nullopt leaves the field unset.
    static Operations::UpdateTimeEntry::Headers version(std::optional<QString> v)
    {
        Operations::UpdateTimeEntry::Headers h;
        h.ifMatch = std::move(v);
        return h;
    }

    // Written by SetUp's sign-in; tests pass it to signedIn().
    QString token;
};

// A create request without a stop, which means a running entry. A test that wants a finished one
// sets `stop` on the result, as the step table's loop does.
CreateTimeEntryRequest creation(const char* id, const char* start)
{
    return CreateTimeEntryRequest{.id = QString::fromLatin1(id), .description = QStringLiteral("Write"),
                                  .start = isoInstant(start)};
}

// The client picks the id, so a create sent twice can be recognised: the first is answered as
// created, the repeat as ok with the entry already stored.
TEST_F(StandinTimeEntries, ARepeatedCreateKeepsOneEntry)
{
    Client client = signedIn(token);
    const auto first = QuorvelTest::waitFor(
        client.createTimeEntry({.path = {"w1"}, .body = {creation("e1", "2024-05-06T08:00:00Z")}}));
    const TimeEntryResponse created = first.created().body.json();
    EXPECT_EQ(created.id, QStringLiteral("e1"));
    EXPECT_EQ(created.workspaceId, QStringLiteral("w1"));
    EXPECT_FALSE(created.version.isEmpty());

    // The repeat has the same id but a start one day later. Comparing the whole answer with
    // `created` shows that the later start was dropped and that the version did not move.
    const auto again = QuorvelTest::waitFor(
        client.createTimeEntry({.path = {"w1"}, .body = {creation("e1", "2024-05-07T08:00:00Z")}}));
    EXPECT_EQ(again.ok().body.json(), created);
    EXPECT_EQ(server.timeEntries().entries(QStringLiteral("w1")).size(), 1);
}

// Walks one workspace through the steps and checks after each that exactly one entry is open.
// "first" runs from 08:00 until "second" stops it at 09:00; "earlier" then stops "second"; "done"
// brings its own stop and touches nothing, so "earlier" is still running at the end.
TEST_F(StandinTimeEntries, ACreateWithoutAStopStopsTheRunningEntryWhereTheNewOneBegins)
{
    Client client = signedIn(token);
    struct Step {
        const char* id;
        const char* start;
        const char* stop;    // none: it runs
        const char* stopped; // the entry that ran before, and the stop it then has
        const char* at;
    };
    // The order of the rows matters: each step works on what the steps above it left in the
    // workspace. For "earlier", a stop at its start of 07:00 would end "second" before its own
    // start of 09:00, so the expected stop is 09:00, a length of zero.
    const Step steps[] = {
        {"first", "2024-05-06T08:00:00Z", nullptr, nullptr, nullptr},
        {"second", "2024-05-06T09:00:00Z", nullptr, "first", "2024-05-06T09:00:00Z"},
        // Begun before the running one: that one stops at its own start.
        {"earlier", "2024-05-06T07:00:00Z", nullptr, "second", "2024-05-06T09:00:00Z"},
        // One with a stop leaves the running entry running.
        {"done", "2024-05-06T05:00:00Z", "2024-05-06T06:00:00Z", nullptr, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id);
        CreateTimeEntryRequest request = creation(step.id, step.start);
        if (step.stop) request.stop = isoInstant(step.stop);
        const TimeEntryResponse created =
            QuorvelTest::waitFor(client.createTimeEntry({.path = {"w1"}, .body = {request}})).created().body.json();
        EXPECT_EQ(created.stop.has_value(), step.stop != nullptr);
        if (step.stopped) {
            // Reads the previous entry back through the API, since the create's answer describes
            // just the new one.
            const auto before = QuorvelTest::waitFor(client.getTimeEntry({.path = {"w1", step.stopped}})).ok().body.json();
            // An entry still running has no stop, and an empty optional doesn't equal an instant,
            // so a missing stop fails here too.
            EXPECT_EQ(before.stop, isoInstant(step.at));
        }
        // Counts in the stored JSON, where a running entry lacks the "stop" key altogether.
        int open = 0;
        for (const QJsonObject& entry : server.timeEntries().entries(QStringLiteral("w1")))
            if (!entry.contains(QStringLiteral("stop"))) ++open;
        EXPECT_EQ(open, 1);
    }
    // The one that runs is the current entry.
    EXPECT_FALSE(server.timeEntries().entry(QStringLiteral("w1"), QStringLiteral("earlier"))->contains(QStringLiteral("stop")));
}

// Follows one entry through its versions: the create gives the first, the update made with it
// gives a second, and from then on the first is stale for updates and stops alike.
TEST_F(StandinTimeEntries, AStaleVersionIsRefusedWithTheCurrentEntry)
{
    Client client = signedIn(token);
    const auto created = QuorvelTest::waitFor(
        client.createTimeEntry({.path = {"w1"}, .body = {creation("e1", "2024-05-06T08:00:00Z")}}))
                             .created().body.json();
    const auto updated = QuorvelTest::waitFor(client.updateTimeEntry(
        {.path = {"w1", "e1"}, .headers = version(created.version), .body = {{.description = QStringLiteral("Edit")}}}))
                             .ok().body.json();
    EXPECT_EQ(updated.description, QStringLiteral("Edit"));
    // The checks below depend on this: were the version unchanged, `created.version` would still
    // be current and nothing would be refused.
    EXPECT_NE(updated.version, created.version);

    // Sends the outdated version again. The refusal carries the entry as the server now has it, so
    // a caller can show it without another request.
    const APIError stale = refusal(client.updateTimeEntry(
        {.path = {"w1", "e1"}, .headers = version(created.version), .body = {{.description = QStringLiteral("Lost")}}}));
    EXPECT_EQ(stale.status, 412);
    EXPECT_TRUE(stale.isEntryChanged());
    // Ends the test if no entry came along, as the next line dereferences it.
    ASSERT_TRUE(stale.current);
    // Equal to the answer of the accepted update, so the "Lost" description was not stored.
    EXPECT_EQ(*stale.current, updated);

    // Stopping goes by the same version check as updating.
    Operations::StopTimeEntry::Headers stopStale;
    stopStale.ifMatch = created.version;
    EXPECT_TRUE(refusal(client.stopTimeEntry({.path = {"w1", "e1"}, .headers = stopStale})).isEntryChanged());

    // Without If-Match the change is taken.
    const auto stopped = QuorvelTest::waitFor(client.stopTimeEntry(
        {.path = {"w1", "e1"}, .body = RequestBody<StopTimeEntryRequest>{{isoInstant("2024-05-06T09:30:00Z")}}}))
                             .ok().body.json();
    EXPECT_EQ(stopped.stop, isoInstant("2024-05-06T09:30:00Z"));
    // The description is still that of the accepted update after two refused calls and a stop.
    EXPECT_EQ(stopped.description, QStringLiteral("Edit"));
}

// The range counts by an entry's start, with the lower bound included and the upper one left out.
// 00:00 on May 7 at +02:00 is 22:00Z on May 6: "early" lies one second before it, "in" exactly on
// it, and "late" exactly on the upper bound.
TEST_F(StandinTimeEntries, ListsByRangeAndDeletesOnce)
{
    Client client = signedIn(token);
    // None of the three has a stop, so each create ends the one before it. "early" therefore stops
    // at 22:00:00Z, right on the lower bound, and still must not be listed.
    for (const auto& [id, start] : {std::pair{"early", "2024-05-06T21:59:59Z"}, std::pair{"in", "2024-05-06T22:00:00Z"},
                                    std::pair{"late", "2024-05-13T22:00:00Z"}})
        QuorvelTest::waitFor(client.createTimeEntry({.path = {"w1"}, .body = {creation(id, start)}})).created();
    const auto week = QuorvelTest::waitFor(client.listTimeEntries(
        {.path = {"w1"}, .query = {isoInstant("2024-05-07T00:00:00+02:00"), isoInstant("2024-05-13T22:00:00Z")}}))
                          .ok().body.json();
    ASSERT_EQ(week.size(), 1u);
    EXPECT_EQ(week[0].id, QStringLiteral("in"));

    Operations::DeleteTimeEntry::Headers current;
    // Deletes with the version taken from the list answer, which is current because nothing
    // changed the entry since.
    current.ifMatch = week[0].version;
    QuorvelTest::waitFor(client.deleteTimeEntry({.path = {"w1", "in"}, .headers = current})).noContent();
    // The same version again gives 404 and not 412: an entry that is gone is reported as missing,
    // whatever version is sent.
    EXPECT_EQ(refusal(client.deleteTimeEntry({.path = {"w1", "in"}, .headers = current})).status, 404);
    EXPECT_EQ(refusal(client.getTimeEntry({.path = {"w1", "in"}})).status, 404);
    // "early" and "late" remain; the refused second delete removed nothing else.
    EXPECT_EQ(server.timeEntries().entries(QStringLiteral("w1")).size(), 2);
}

TEST_F(StandinTimeEntries, EveryCallNeedsALiveToken)
{
    for (const QString& bearer : {QString(), QStringLiteral("at-unknown")}) {
        SCOPED_TRACE(bearer.toStdString());
        Client client = signedIn(bearer);
        EXPECT_EQ(refusal(client.listTimeEntries({.path = {"w1"}, .query = {isoInstant("2024-05-06T00:00:00Z"),
                                                                             isoInstant("2024-05-07T00:00:00Z")}}))
                      .status,
                  401);
        EXPECT_EQ(refusal(client.createTimeEntry({.path = {"w1"}, .body = {creation("e1", "2024-05-06T08:00:00Z")}}))
                      .status,
                  401);
    }
    EXPECT_TRUE(server.timeEntries().entries(QStringLiteral("w1")).isEmpty());
}

} // namespace
