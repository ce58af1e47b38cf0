// The reports screen's loading against the real facade on the stand-in:
// when a report is fetched, the pause in typing, the lists, failures, and
// answers that come after a newer pass's.
#include "integration/AuthHarness.h"
#include "integration/EventLoopWait.h"
#include "standin/StandinFaults.h"

#include "Connection/QuorvelClient.h"
#include "Records/WorkspaceSummary.h"
#include "Reports/ReportsState.h"
#include "Reports/ReportsViewModel.h"
#include "Support/Performance.h"
#include "Support/UserDefaults.h"
#include "Workspace/Tracker.h"
#include "support/ReportPrinters.h"
#include "support/TimeEntries.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <functional>
#include <mutex>

using namespace Quorvel;
using QuorvelAPI::WorkspaceRole;
using QuorvelKit::ReportPeriod;
using QuorvelKit::ReportSettings;
using QuorvelKit::ReportTab;
using QuorvelStandin::Answer;
using QuorvelTest::processEventsUntil;

namespace {

// Reports are asked for by POST and lists by GET. Scripted answers and counts go by method and
// path together, so both have to match.
const QByteArray summaryPath = "/api/workspaces/w1/reports/summary";
const QByteArray detailedPath = "/api/workspaces/w1/reports/detailed";
const QByteArray savedPath = "/api/workspaces/w1/reports/saved";
const QByteArray groupsPath = "/api/workspaces/w1/groups";
const QByteArray membersPath = "/api/workspaces/w1/members";

// A summary report whose total seconds tell the answers apart.
Answer summaryAnswer(qint64 seconds, int delayMs = 0)
{
    // The number is set between two pieces of raw JSON: summaryAnswer(5) reads "seconds":5 and is
    // otherwise the same as every other answer, so the total alone tells which one is shown.
    Answer answer = Answer::json(200, R"({"currency":"EUR","totals":{"seconds":)" + QByteArray::number(seconds)
                                          + R"(,"billableSeconds":0,"entryCount":1},"resolution":"day",)"
                                            R"("buckets":[],"groups":[]})");
    // A delay lets an answer asked for earlier arrive after a later one.
    answer.delayMs = delayMs;
    return answer;
}

// The title is the text that loadError() is expected to give.
Answer failure(int delayMs = 0)
{
    Answer answer = Answer::problem(500, R"({"status":500,"title":"Report failed."})");
    answer.delayMs = delayMs;
    return answer;
}

// Takes the whole JSON array, brackets included; the helpers below give single items.
Answer listAnswer(const QByteArray& items) { return Answer::json(200, items); }

QByteArray savedReport(const char* id)
{
    // The parameters are a string that holds JSON, not a nested object.
    return R"({"id":")" + QByteArray(id) + R"(","name":"R","kind":"summary","parameters":"{}","updatedAt":"2026-12-01T00:00:00Z"})";
}
QByteArray group(const char* id) { return R"({"id":")" + QByteArray(id) + R"(","name":"G","memberIds":[]})"; }
QByteArray member(const char* id)
{
    return R"({"userId":")" + QByteArray(id)
        + R"(","fullName":"Ann","email":"ann@example.com","role":"admin","joinedAt":"2026-01-01T00:00:00Z"})";
}

// Counts the ends of the "Report request" interval while it lives.
class RequestEnds {
public:
    // Marks reach the recorder only with the category's debug level on. category() is handed out
    // as const, hence the cast.
    RequestEnds()
    {
        const_cast<QLoggingCategory&>(QuorvelKit::Performance::category()).setEnabled(QtDebugMsg, true);
        QuorvelKit::Performance::setRecorder([this](const QuorvelKit::Performance::Mark& mark) {
            // The recorder sees marks of every kind and name. The names are compared by their
            // text, not by address.
            if (mark.kind != QuorvelKit::Performance::Mark::Kind::end) return;
            if (QByteArrayView(mark.name) != QByteArrayView(QuorvelKit::PerformanceNames::reportRequest)) return;
            // Guards the count, so that a mark made on another thread can't race with count().
            std::lock_guard lock(m_mutex);
            ++m_count;
        });
    }
    // The recorder captured this object and has to be gone before it is.
    ~RequestEnds()
    {
        QuorvelKit::Performance::setRecorder({});
        const_cast<QLoggingCategory&>(QuorvelKit::Performance::category()).setEnabled(QtDebugMsg, false);
    }
    int count()
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    int m_count = 0;
};

class ReportsLoading : public QuorvelTest::AuthHarness {
protected:
    void SetUp() override
    {
        AuthHarness::SetUp();
        signInWith("A1", "R1", QuorvelTest::plusSeconds(QuorvelTest::testStart, 3600));
        client = std::make_shared<QuorvelKit::QuorvelClient>(session.get(), transport);
        server.clearRequests();
    }
    void TearDown() override
    {
        // The model uses the tracker and the client, and the client the base's session, so they go
        // in this order and before the base.
        model.reset();
        tracker.reset();
        client.reset();
        AuthHarness::TearDown();
    }

    // The screen's model for workspace "w1" on Wednesday 16 December 2026.
    void open(WorkspaceRole role = WorkspaceRole::admin, ReportsViewModel::Timings timings = {})
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(
            client, nullptr, nullptr, QuorvelAPI::WorkspaceSummary{"w1", "o1", "Work", role}, QuorvelTest::userTime());
        tracker->setClock([] { return QuorvelTest::at(2026, 12, 16, 10, 0); });
        // The defaults outlive the state: a second open() in one test starts with the settings the
        // first one wrote.
        state = std::make_shared<ReportsState>(QStringLiteral("w1"), defaults);
        model = std::make_unique<ReportsViewModel>(state, tracker.get(), client, timings);
    }

    // Shows the screen with its lists empty and the first summary answered.
    void showLoaded(qint64 seconds = 1)
    {
        // One answer for each request the screen makes when shown, scripted before shown() so that
        // none goes out unanswered.
        server.script("GET", savedPath, listAnswer("[]"));
        server.script("GET", groupsPath, listAnswer("[]"));
        server.script("GET", membersPath, listAnswer("[]"));
        server.script("POST", summaryPath, summaryAnswer(seconds));
        model->shown();
        ASSERT_TRUE(processEventsUntil([&] { return !model->loading() && state->summary(); }));
        // The report may be there before the lists. This wait needs the admin role: a member never
        // asks for members, and the answer would stay pending. The short settling after it lets
        // the last answers be taken in.
        ASSERT_TRUE(processEventsUntil([&] { return server.pendingAnswers("GET", membersPath) == 0; }));
        settle();
        // From here on a test counts only the requests it causes itself.
        server.clearRequests();
    }

    void settle() { server.settle(50); }
    void change(const std::function<void(ReportSettings&)>& edit)
    {
        // Edits a copy and writes it back once, so several fields changed in one edit make one
        // change of the settings.
        ReportSettings settings = state->settings();
        edit(settings);
        state->setSettings(settings);
    }
    // -1 stands for no report; no scripted answer uses it as a total.
    qint64 shownSeconds() const { return state->summary() ? state->summary()->totals.seconds : -1; }
    QJsonObject onlyBody(const QByteArray& path)
    {
        const auto found = requestsTo(path);
        // An expectation rather than an assertion, since ASSERT macros can't be used in a function
        // that returns a value. Without a request the result is an empty object, so the caller's
        // checks fail instead of crashing.
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? QJsonObject() : QuorvelTest::bodyObject(found.front());
    }

    std::shared_ptr<QuorvelKit::QuorvelClient> client;
    std::shared_ptr<QuorvelKit::MemoryUserDefaults> defaults = std::make_shared<QuorvelKit::MemoryUserDefaults>();
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    std::shared_ptr<ReportsState> state;
    std::unique_ptr<ReportsViewModel> model;
};

} // namespace

TEST_F(ReportsLoading, TheFirstChangeWritesTheSettings)
{
    open();
    EXPECT_EQ(state->settings(), ReportSettings{});
    // Making the state and reading its settings writes nothing; only a change does.
    EXPECT_FALSE(defaults->contains(QStringLiteral("reports:w1")));
    change([](ReportSettings& s) { s.tab = ReportTab::detailed; });
    // Only the fields that are set are written, so the untouched ones can keep following their
    // defaults.
    EXPECT_EQ(defaults->value(QStringLiteral("reports:w1")).toString(), QStringLiteral(R"({"tab":"detailed"})"));
    change([](ReportSettings& s) { s.q = QStringLiteral(" x"); });
    EXPECT_EQ(defaults->value(QStringLiteral("reports:w1")).toString(), state->settings().jsonText());
    // Nothing is fetched while the screen is not shown.
    settle();
    // The settings changed twice, but shown() was never called.
    EXPECT_EQ(server.requestCount(), 0);

    // A new state reads them back.
    EXPECT_EQ(ReportsState(QStringLiteral("w1"), defaults).settings(), state->settings());
}

TEST_F(ReportsLoading, ShownFetchesTheVisibleTabForTheCurrentRequest)
{
    open();
    showLoaded(5);
    EXPECT_EQ(shownSeconds(), 5);
    EXPECT_EQ(model->currentRange(), (QuorvelKit::DayRange{{2026, 12, 14}, {2026, 12, 20}}));
    ASSERT_EQ(state->loaded().count(ReportTab::summary), 1u);
    // Beside each tab's report the state keeps the request it answers. As long as that matches the
    // current one, the report on screen is up to date.
    EXPECT_EQ(state->loaded().at(ReportTab::summary), model->currentRequest());
    EXPECT_TRUE(model->isUpToDate());

    // The detailed tab has no report until its first answer.
    server.script("POST", detailedPath, Answer::json(200, R"({"currency":"EUR","totals":{"seconds":0,"billableSeconds":0,)"
                                                          R"("entryCount":0},"page":1,"pageSize":50,"totalCount":0,"entries":[]})"));
    change([](ReportSettings& s) { s.tab = ReportTab::detailed; });
    // The summary's report doesn't count for this tab: nothing has been loaded under detailed yet.
    EXPECT_FALSE(model->isUpToDate());
    ASSERT_TRUE(processEventsUntil([&] { return state->detailed().has_value() && !model->loading(); }));
    EXPECT_TRUE(model->isUpToDate());
    // The request carries the days worked out from the period, here the Monday of the week of 16
    // December.
    EXPECT_EQ(onlyBody(detailedPath).value("from").toString(), QStringLiteral("2026-12-14"));

    // Back on the summary tab its held report is up to date and fetched again.
    server.clearRequests();
    server.script("POST", summaryPath, summaryAnswer(6));
    // An unset tab is the summary tab.
    change([](ReportSettings& s) { s.tab.reset(); });
    // True before the new answer arrives: the held report, 5 seconds, matches the request and can
    // be shown undimmed until 6 replaces it.
    EXPECT_TRUE(model->isUpToDate());
    ASSERT_TRUE(processEventsUntil([&] { return shownSeconds() == 6 && !model->loading(); }));
}

TEST_F(ReportsLoading, TypingWaitsForAPauseAndOtherChangesGoAtOnce)
{
    open();
    showLoaded();

    // A single answer for three edits, as only one request is expected.
    server.script("POST", summaryPath, summaryAnswer(2));
    QElapsedTimer sinceLast;
    for (const char* typed : {"a", "ab", "abc"}) {
        change([typed](ReportSettings& s) { s.q = QString::fromLatin1(typed); });
        // Restarted at each edit, so it measures the pause from the last one. Each edit starts the
        // wait over.
        sinceLast.start();
        // Lets the event loop run between the edits, as it does between real key presses.
        QCoreApplication::processEvents();
    }
    // Allows far more than the pause, so a slow machine doesn't fail the test. The lower bound
    // that follows is 5 % off 250 ms: 250 × 0.95 = 237.5.
    ASSERT_TRUE(server.waitForRequests(1, 3000));
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(sinceLast.elapsed(), 237);
    // The one request carries the last text; "a" and "ab" were never asked for.
    EXPECT_EQ(onlyBody(summaryPath).value("description").toString(), QStringLiteral("abc"));
    ASSERT_TRUE(processEventsUntil([&] { return shownSeconds() == 2 && !model->loading(); }));
    // Longer than the pause, so a second request still waiting would have come by now.
    server.settle(300);
    EXPECT_EQ(server.requestCount("POST", summaryPath), 1);

    // A change of the period among the typing is asked for at once, with the
    // text typed so far.
    server.clearRequests();
    model.reset();
    // A pause of 30 seconds can't end within the 3 seconds waited below, so a request that comes
    // in that time is due to the period alone. The new state starts with the "abc" saved before,
    // and "abcd" is a change to it.
    open(WorkspaceRole::admin, {.typingDelay = std::chrono::seconds(30)});
    showLoaded();
    server.script("POST", summaryPath, summaryAnswer(3));
    change([](ReportSettings& s) { s.q = QStringLiteral("abcd"); });
    QCoreApplication::processEvents();
    change([](ReportSettings& s) { s.period = ReportPeriod::lastWeek; });
    ASSERT_TRUE(server.waitForRequests(1, 3000));
    const QJsonObject body = onlyBody(summaryPath);
    EXPECT_EQ(body.value("description").toString(), QStringLiteral("abcd"));
    EXPECT_EQ(body.value("from").toString(), QStringLiteral("2026-12-07"));
    ASSERT_TRUE(processEventsUntil([&] { return shownSeconds() == 3 && !model->loading(); }));
    // The one answer covers both changes, so the text needs no request of its own.
    EXPECT_TRUE(model->isUpToDate());
}

TEST_F(ReportsLoading, LeavingTheScreenCancelsTheWaitingPass)
{
    open();
    showLoaded();
    change([](ReportSettings& s) { s.q = QStringLiteral("a"); });
    model->hidden();
    // Longer than the pause after typing, so a pass that was not cancelled would have sent its
    // request.
    server.settle(400);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(model->loading());
}

TEST_F(ReportsLoading, LeavingTheScreenAbortsTheRequestOnTheWay)
{
    open();
    showLoaded(1);
    server.faults().hold("POST", summaryPath);
    // A new revision starts a fetch without any change to the settings.
    model->setRevision(1);
    // The request has to be at the server before the screen is left; otherwise there would be none
    // on the way to abort.
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; }));
    model->hidden();
    // The client closes the connection: the server no longer holds a request.
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 0; }));
    server.faults().clear("POST", summaryPath);
    EXPECT_FALSE(model->loading());
    // An aborted request is not a failure to the user: no error is shown and the report from
    // before stays.
    EXPECT_TRUE(model->loadErrorText().isEmpty());
    EXPECT_EQ(shownSeconds(), 1);
}

TEST_F(ReportsLoading, ANewRevisionFetchesAgainWithoutDimming)
{
    open();
    showLoaded(1);
    // The delay leaves time to look at the model while the request is still running.
    server.script("POST", summaryPath, summaryAnswer(4, 300));
    model->setRevision(1);
    ASSERT_TRUE(server.waitForRequests(1, 1000));
    EXPECT_TRUE(model->loading());
    // Only the data may have changed, not what was asked for, so the old report stays up undimmed
    // although a fetch is running.
    EXPECT_TRUE(model->isUpToDate());
    EXPECT_EQ(shownSeconds(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return !model->loading(); }));
    EXPECT_EQ(shownSeconds(), 4);
    // The kept request records the revision it was fetched for.
    EXPECT_EQ(state->loaded().at(ReportTab::summary).revision, 1);
}

TEST_F(ReportsLoading, OnlyAdminsAskForMembers)
{
    for (const WorkspaceRole role : {WorkspaceRole::member, WorkspaceRole::admin}) {
        const bool admin = role == WorkspaceRole::admin;
        SCOPED_TRACE(admin ? "admin" : "member");
        // Each round counts its own requests only.
        server.clearRequests();
        open(role);
        server.script("GET", savedPath, listAnswer("[" + savedReport("s1") + "]"));
        server.script("GET", groupsPath, listAnswer("[" + group("g1") + "]"));
        // Scripted only where it will be used: an answer left over from the member's round would
        // still be waiting in the admin's.
        if (admin) server.script("GET", membersPath, listAnswer("[" + member("m1") + "]"));
        // Called without showing the screen, so no report is requested and the lists' end can be
        // awaited.
        QuorvelTest::waitFor(model->loadLists());
        EXPECT_EQ(server.requestCount("GET", savedPath), 1);
        EXPECT_EQ(server.requestCount("GET", groupsPath), 1);
        EXPECT_EQ(server.requestCount("GET", membersPath), admin ? 1 : 0);
        EXPECT_EQ(state->savedReports().size(), 1u);
        EXPECT_EQ(state->groups().size(), 1u);
        EXPECT_EQ(state->members().size(), admin ? 1u : 0u);
    }
}

TEST_F(ReportsLoading, AFailedListKeepsTheOneBefore)
{
    open();
    server.script("GET", savedPath, listAnswer("[" + savedReport("s1") + "]"));
    server.script("GET", groupsPath, listAnswer("[" + group("g1") + "]"));
    server.script("GET", membersPath, listAnswer("[" + member("m1") + "]"));
    QuorvelTest::waitFor(model->loadLists());

    // Two lists fail and one succeeds in the same pass: the groups must move on to "g2" while the
    // other two keep "s1" and "m1". One failure neither stops nor empties the rest.
    server.script("GET", savedPath, failure());
    server.script("GET", groupsPath, listAnswer("[" + group("g2") + "]"));
    server.script("GET", membersPath, failure());
    QuorvelTest::waitFor(model->loadLists());
    // Each size is asserted before front() is used, which is undefined on an empty list.
    ASSERT_EQ(state->savedReports().size(), 1u);
    EXPECT_EQ(state->savedReports().front().id, QStringLiteral("s1"));
    ASSERT_EQ(state->groups().size(), 1u);
    EXPECT_EQ(state->groups().front().id, QStringLiteral("g2"));
    ASSERT_EQ(state->members().size(), 1u);
    EXPECT_EQ(state->members().front().userId, QStringLiteral("m1"));

    // The saved id alone selects nothing: it is looked up in the list, so "s9", which no report
    // there has, gives no selection.
    state->setSavedId(QStringLiteral("s1"));
    ASSERT_TRUE(model->selectedSavedReport());
    EXPECT_EQ(model->selectedSavedReport()->id, QStringLiteral("s1"));
    state->setSavedId(QStringLiteral("s9"));
    EXPECT_FALSE(model->selectedSavedReport());
}

TEST_F(ReportsLoading, AFailureKeepsTheReportUntilTheNextSuccess)
{
    open();
    showLoaded(7);

    server.script("POST", summaryPath, failure());
    QuorvelTest::waitFor(model->load());
    // The server answered, so its own title is the error's text.
    EXPECT_EQ(model->loadError(), QStringLiteral("Report failed."));
    EXPECT_EQ(shownSeconds(), 7);
    EXPECT_FALSE(model->loading());

    ASSERT_TRUE(server.setRefusingConnections(true));
    QuorvelTest::waitFor(model->load());
    // No answer came at all, so the text is the app's own.
    EXPECT_EQ(model->loadError(), QStringLiteral("Couldn't reach Quorvel. Check your connection and try again."));
    EXPECT_EQ(shownSeconds(), 7);

    ASSERT_TRUE(server.setRefusingConnections(false));
    server.script("POST", summaryPath, summaryAnswer(8));
    QuorvelTest::waitFor(model->load());
    // Only a success clears the error, and it replaces the report in the same pass.
    EXPECT_EQ(model->loadError(), std::nullopt);
    EXPECT_EQ(shownSeconds(), 8);
}

TEST_F(ReportsLoading, AnAnswerAfterANewerPassesAnswerIsNeverShown)
{
    open();
    showLoaded(1);
    // Made after the first load, whose end would otherwise be counted.
    RequestEnds ends;

    // The older pass's answer comes last.
    server.script("POST", summaryPath, summaryAnswer(111, 300));
    // Answers are given in the order of the requests: the first gets 111 after 300 ms, the second
    // 222 at once.
    server.script("POST", summaryPath, summaryAnswer(222));
    change([](ReportSettings& s) { s.period = ReportPeriod::lastWeek; });
    // The first request has to be at the server before the next change, or the slow answer would
    // go to the newer pass.
    ASSERT_TRUE(server.waitForRequests(1, 2000));
    change([](ReportSettings& s) { s.period = ReportPeriod::thisMonth; });
    // Waits for the ends of both requests rather than for 222 to appear: only then has the older
    // one had its chance to overwrite it.
    ASSERT_TRUE(processEventsUntil([&] { return ends.count() == 2; }));
    EXPECT_EQ(shownSeconds(), 222);
    // The range kept is also the newer pass's: December, not the last week asked for first.
    EXPECT_EQ(state->loaded().at(ReportTab::summary).range, (QuorvelKit::DayRange{{2026, 12, 1}, {2026, 12, 31}}));
    EXPECT_FALSE(model->loading());
    EXPECT_TRUE(model->isUpToDate());

    // The older pass's failure comes first: it neither turns loading off nor
    // sets an error.
    server.clearRequests();
    server.script("POST", summaryPath, failure(100));
    // The failure comes after 100 ms and this answer after 1500, which leaves time to look at the
    // model between the two.
    server.script("POST", summaryPath, summaryAnswer(333, 1500));
    change([](ReportSettings& s) { s.period = ReportPeriod::lastMonth; });
    ASSERT_TRUE(server.waitForRequests(1, 2000));
    change([](ReportSettings& s) { s.period = ReportPeriod::thisYear; });
    // The count goes on from 2, so 3 is the older request's end, with the newer one still running.
    ASSERT_TRUE(processEventsUntil([&] { return ends.count() == 3; }));
    EXPECT_TRUE(model->loading());
    EXPECT_EQ(model->loadError(), std::nullopt);
    // Neither the failure nor the wait has removed the report of the round before.
    EXPECT_EQ(shownSeconds(), 222);
    // The fourth end is the newer request's: only now does loading stop and 333 replace 222.
    ASSERT_TRUE(processEventsUntil([&] { return ends.count() == 4; }));
    EXPECT_FALSE(model->loading());
    EXPECT_EQ(shownSeconds(), 333);
    EXPECT_EQ(state->loaded().at(ReportTab::summary).range, (QuorvelKit::DayRange{{2026, 1, 1}, {2026, 12, 31}}));
}
