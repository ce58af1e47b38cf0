/*
 * Checks what the sync does with its queues, revisions and problem text when requests succeed,
 * fail or overlap with a change made locally. A test fills the fake advisor's queues or the
 * session list, installs a fault or a hold on one request, ticks, and then compares the local
 * state with what the server recorded. Faults and holds have to be in place before the tick, since
 * that is what sends the requests. For overlaps, the run is stopped at a held request, the test
 * changes local state, and releasing the request lets the run finish.
 */
#include "ActivitySyncHarness.h"

#include "AgentLogs/IgnoredRepositories.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ActivitySyncTesting;
using QuorvelStandin::Answer;

namespace {

// The code goes into both the answer and its JSON body, so status(409) carries a body with
// "status":409.
Answer status(int code)
{
    return Answer::problem(code, QStringLiteral(R"({"status":%1,"title":"Refused"})").arg(code).toUtf8());
}

class ActivitySyncExchanges : public ActivitySyncHarness {
protected:
    void SetUp() override
    {
        ActivitySyncHarness::SetUp();
        // Needs the client made by the base SetUp. Reading the user sends a request of its own, so
        // the record is cleared again afterwards and the tests count from zero.
        loadMe();
        server.clearRequests();
    }

    // Starts a tick whose run stops at the held request (or at its answer,
    // made when the request came).
    void tickHeldAt(const QByteArray& method, const QByteArray& path, bool answerMade = false)
    {
        if (answerMade) server.faults().holdAnswer(method, path);
        else server.faults().hold(method, path);
        sync->tick(0);
        // A failed assertion leaves only this helper, not the test that called it. Checking here
        // first also avoids waiting ten seconds for a request when no run has started.
        ASSERT_TRUE(sync->working());
        // Once the count is 1, the request has reached the server and the run is waiting on it, so
        // whatever the test changes next happens in flight.
        QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 1, 10000);
    }
    void release(const QByteArray& method, const QByteArray& path)
    {
        server.release(method, path);
        // The run goes on after the release, so its results can be checked only once it has ended.
        waitForRun();
    }
};

} // namespace

TEST_F(ActivitySyncExchanges, AnIgnoreChangedInFlightStaysQueued)
{
    advisor.ignores[QStringLiteral("h1")] = true;
    tickHeldAt("PUT", ignoredPath + "/h1");
    // Flips the value under the same key while the PUT for true is still held. The entry must
    // survive the answer, because what was sent is no longer what is wanted.
    advisor.ignores[QStringLiteral("h1")] = false;
    release("PUT", ignoredPath + "/h1");
    EXPECT_EQ(advisor.ignores, (std::map<QString, bool>{{QStringLiteral("h1"), false}}));
    // Nothing was removed from the queue, so there was nothing to save. The second tick settles
    // the entry and brings the count to 1.
    EXPECT_EQ(advisor.ignoredSaves, 0);

    // The clock has not moved: the entry left in the queue is enough to make this tick run. A
    // value of false goes out as a DELETE, which takes back what the first PUT stored.
    ASSERT_TRUE(tick());
    EXPECT_EQ(count("DELETE", ignoredPath + "/h1"), 1);
    EXPECT_TRUE(advisor.ignores.empty());
    EXPECT_EQ(advisor.ignoredSaves, 1);
    EXPECT_TRUE(server.agentActivity().ignored(email).isEmpty());
}

TEST_F(ActivitySyncExchanges, AHashIsOnePathSegment)
{
    // The slash belongs to the hash. It has to travel as %2F, or the server would see two
    // segments, "a" and "b"; the stored value shows that it is decoded back to "a/b".
    advisor.ignores[QStringLiteral("a/b")] = true;
    tick();
    EXPECT_EQ(count("PUT", ignoredPath + "/a%2Fb"), 1);
    EXPECT_EQ(server.agentActivity().ignored(email), QSet<QString>{QStringLiteral("a/b")});
}

TEST_F(ActivitySyncExchanges, LinksLeaveTheQueueOnlyAsSent)
{
    struct Case {
        const char* name;
        // Edits the queued link while its PUT is held. It is used only when there is no refusal.
        std::function<void(UnsentLink&)> meanwhile;
        // The status the PUT fails with; nullopt means the request is held and then released
        // normally.
        std::optional<int> refusal;
        bool staysQueued;
    };
    // A changed project keeps the link queued, as the server got the old one, while a changed name
    // alone does not. A 400 drops the link because sending it again would not help; a 500 keeps it
    // for another try.
    const std::vector<Case> cases{
        {"re-linked in flight", [](UnsentLink& l) { l.projectId = QStringLiteral("p2"); }, std::nullopt, true},
        {"renamed in flight", [](UnsentLink& l) { l.name = QStringLiteral("renamed"); }, std::nullopt, false},
        {"refused as invalid", [](UnsentLink&) {}, 400, false},
        {"failed otherwise", [](UnsentLink&) {}, 500, true},
    };
    for (const Case& c : cases) {
        // Refills the queue for each case, so a link kept by the case before has no effect. Both
        // p1 and p2 are known to the fake model, which the link and its rule need in order to be
        // sent.
        advisor.links = {{QStringLiteral("origin:h/o/r"),
                          UnsentLink{.name = QStringLiteral("r"), .projectId = QStringLiteral("p1"),
                                     .rules = std::vector<QuorvelKit::BranchRule>{
                                         {.pattern = QStringLiteral("feat*"), .projectId = QStringLiteral("p2")}}}}};
        if (c.refusal) server.faults().failWith("PUT", linkPutPath, status(*c.refusal), 1);
        else tickHeldAt("PUT", linkPutPath);
        if (c.refusal) {
            advance(1000);
            tick();
        } else {
            // Changes the advisor's own entry. unsentLinks() returns a copy, so a list the run has
            // already taken still holds the old values.
            c.meanwhile(advisor.links.begin()->second);
            release("PUT", linkPutPath);
        }
        EXPECT_EQ(advisor.links.size(), c.staysQueued ? 1u : 0u) << c.name;
        advance(1000);
    }
    // The server knows the repository by its hash for the account alone.
    const auto stored = server.agentActivity().links(email);
    // The test never sets the account: the sync passes it to the advisor through setAccount during
    // a tick. The expected hash depends on it.
    ASSERT_TRUE(advisor.accountId);
    const QString hash = QuorvelKit::IgnoredRepositories::hash(QStringLiteral("origin:h/o/r"), *advisor.accountId);
    EXPECT_EQ(stored.keys(), QStringList{hash});
    // Still p1, because the first case changed the project to p2 only locally and every case
    // starts again from p1.
    EXPECT_EQ(stored.value(hash).value(QStringLiteral("projectId")).toString(), QStringLiteral("p1"));
    // The plain identity must not show up in the body of any request made since SetUp, not just
    // the link PUTs.
    for (const QuorvelStandin::RecordedRequest& request : server.requests())
        EXPECT_FALSE(request.body.contains("h/o/r")) << request.requestLine.toStdString();
}

TEST_F(ActivitySyncExchanges, DismissalsOfGoneEntriesAreDroppedAndFailuresKept)
{
    // Only e1 exists on the server, so the three dismissals below end in three ways: e1 is
    // accepted, "gone" is not found, and "later" fails with a 500.
    server.timeEntries().put(QStringLiteral("w1"),
                             QJsonObject{{QStringLiteral("id"), QStringLiteral("e1")},
                                         {QStringLiteral("start"), QStringLiteral("2030-01-01T09:00:00Z")},
                                         {QStringLiteral("stop"), QStringLiteral("2030-01-01T10:00:00Z")}});
    advisor.dismissals = {{QStringLiteral("e1"), QStringLiteral("w1")},
                          {QStringLiteral("gone"), QStringLiteral("w1")},
                          {QStringLiteral("later"), QStringLiteral("w1")}};
    server.faults().failWith("POST", "/api/workspaces/w1/time-entries/later/split-suggestion/dismiss", status(500));
    tick();
    EXPECT_EQ(advisor.dismissals, (std::map<QString, QString>{{QStringLiteral("later"), QStringLiteral("w1")}}));
    // The fake copies the queue here at each removal, so equality shows that the last removal was
    // stored too.
    EXPECT_EQ(advisor.storedDismissals, advisor.dismissals);
    EXPECT_EQ(server.agentActivity().dismissed(email), QSet<QString>{QStringLiteral("e1")});
    ASSERT_FALSE(advisor.dismissedPulls.empty());
    // The pulled list already holds e1, so the dismissals were read after the queued ones had been
    // posted.
    EXPECT_EQ(advisor.dismissedPulls.back(), std::vector<QString>{QStringLiteral("e1")});
}

TEST_F(ActivitySyncExchanges, WithoutAWorkspaceNoLinkIsSent)
{
    // Only links depend on the model's workspace. Ignores belong to the account, and a dismissal
    // carries its own workspace id, so both queues still empty below.
    model.workspaceId.reset();
    advisor.links = {{QStringLiteral("origin:h/o/r"), UnsentLink{.name = QStringLiteral("r"), .noProject = true}}};
    advisor.ignores = {{QStringLiteral("h1"), true}};
    advisor.dismissals = {{QStringLiteral("gone"), QStringLiteral("w1")}};
    tick();
    EXPECT_EQ(count("PUT", linkPutPath), 0);
    EXPECT_EQ(advisor.links.size(), 1u);
    EXPECT_TRUE(advisor.ignores.empty());
    EXPECT_TRUE(advisor.dismissals.empty());
    ASSERT_EQ(advisor.pulledWorkspaces.size(), 1u);
    // The pull still happens and hands the links over with no workspace, rather than being
    // skipped.
    EXPECT_EQ(advisor.pulledWorkspaces[0], std::nullopt);
}

TEST_F(ActivitySyncExchanges, AMissingIgnoredListStillPullsTheRest)
{
    // A revision other than the starting 0 makes it plain that the pull was recorded as complete
    // at the model's value.
    model.revision = 4;
    server.faults().failWith("GET", ignoredPath, status(404));
    tick();
    // The fake adds an element per call, even for an empty list. None here means the 404 left the
    // local ignores alone instead of replacing them with nothing.
    EXPECT_TRUE(advisor.pulledIgnores.empty());
    EXPECT_EQ(advisor.pulledLinks.size(), 1u);
    EXPECT_EQ(advisor.dismissedPulls.size(), 1u);
    EXPECT_EQ(sync->pulledRevision(), 4);
}

TEST_F(ActivitySyncExchanges, AFailingLinksListEndsThePull)
{
    server.faults().failWith("GET", linksPath, status(500));
    tick();
    // The links are read before the dismissals, so a 500 there stops the run before this request.
    EXPECT_EQ(count("GET", dismissalsPath), 0);
    // -1 means no pull has been completed, while lastPull below still records the attempt.
    EXPECT_EQ(sync->pulledRevision(), -1);
    EXPECT_EQ(sync->lastPull(), clock);
    // The revision still differs: the next tick pulls again.
    EXPECT_TRUE(tick());
}

TEST_F(ActivitySyncExchanges, ARevisionRaisedDuringAPullPullsAgain)
{
    tickHeldAt("GET", linksPath);
    // The run began at revision 0 and is now waiting for the links, so its answers may be older
    // than revision 1.
    ++model.revision;
    release("GET", linksPath);
    // A pull records the revision it started with, not the one current at its end. Recording 1
    // here would lose the change; with 0, the next tick sees a difference and pulls again.
    EXPECT_EQ(sync->pulledRevision(), 0);
    EXPECT_TRUE(tick());
    EXPECT_EQ(sync->pulledRevision(), 1);
    EXPECT_FALSE(tick());
}

TEST_F(ActivitySyncExchanges, PullsAtEveryTickWhileAQueuedChoiceCannotBeSent)
{
    // The project is not among the fake model's known ones, so the link cannot be sent and stays
    // in the queue.
    advisor.links = {{QStringLiteral("origin:h/o/r"),
                      UnsentLink{.name = QStringLiteral("r"), .projectId = QStringLiteral("not in the catalog")}}};
    // The clock stands still, so the 900 second interval plays no part: the waiting link alone
    // makes all five ticks pull.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(tick()) << i;
    EXPECT_EQ(count("GET", ignoredPath), 5);
    EXPECT_EQ(count("GET", linksPath), 5);
    EXPECT_EQ(count("GET", dismissalsPath), 5);
    EXPECT_EQ(count("PUT", linkPutPath), 0);
    EXPECT_EQ(advisor.links.size(), 1u);
}

TEST_F(ActivitySyncExchanges, UploadOutcomes)
{
    syncOn();
    // All three sessions stay in this list for the rest of the test, so later uploads are offered
    // them again.
    sessions = {uploadSession(1, clock), uploadSession(2, clock), uploadSession(3, clock)};

    // Refused: the sentence, and the revision still counts as uploaded.
    server.faults().failWith("PUT", sessionsPath, status(400), 4);
    tick(7);
    EXPECT_EQ(sync->problem(), ActivitySync::refusedText);
    EXPECT_EQ(sync->uploadedRevision(), 7);
    EXPECT_EQ(sync->lastUpload(), clock);

    // A later upload without refusals clears it.
    sessions.push_back(uploadSession(4, clock));
    // The wait after an upload attempt is 300 seconds and has to be exceeded, hence 301.
    advance(301);
    tick(8);
    EXPECT_EQ(sync->problem(), std::nullopt);
    // Only s4 is stored although s1 to s3 were offered again, so refused sessions are not sent a
    // second time unchanged.
    EXPECT_EQ(server.agentActivity().sessions(email).keys(), QStringList{QStringLiteral("claude:s4")});

    // A server failure: its description.
    sessions.push_back(uploadSession(5, clock));
    server.faults().failWith("PUT", sessionsPath, status(500), 1);
    advance(301);
    tick(9);
    ASSERT_TRUE(sync->problem());
    EXPECT_FALSE(sync->problem()->isEmpty());
    EXPECT_NE(sync->problem(), ActivitySync::refusedText);
    // Unlike a refusal, a server failure does not count as uploaded: the revision stays at 8
    // although the tick passed 9, so the work is still outstanding.
    EXPECT_EQ(sync->uploadedRevision(), 8);
}

TEST_F(ActivitySyncExchanges, TitlesTurnedOffMidUploadCancelIt)
{
    syncOn(true);
    sessions = {uploadSession(1, clock)};
    const auto problem = sync->problem();
    // Runs inside the session source, after the upload has started but before anything is sent.
    // Sessions gathered while titles were allowed must then not go out.
    onSessions = [this] { model.user->agentActivity->titles = false; };
    tick();
    // One call to the source proves that the upload did start, so the missing PUT below comes from
    // the cancelling.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(count("PUT", sessionsPath), 0);
    EXPECT_TRUE(sync->uploadWanted());
    // A cancelled upload is not recorded as an attempt, so it does not start the 300 second wait.
    EXPECT_EQ(sync->lastUpload(), std::nullopt);
    EXPECT_EQ(sync->problem(), problem);
}

TEST_F(ActivitySyncExchanges, AConflictReloadsTheUser)
{
    syncOn();
    sessions = {uploadSession(1, clock)};
    server.faults().failWith("PUT", sessionsPath, status(409), 1);
    // Setup and syncOn have already reloaded the user, so only the difference is meaningful.
    const int reloads = model.reloads;
    tick();
    EXPECT_EQ(model.reloads, reloads + 1);
    // The conflict counts as an attempt but shows no problem.
    EXPECT_EQ(sync->lastUpload(), clock);
    EXPECT_EQ(sync->problem(), std::nullopt);
}

TEST_F(ActivitySyncExchanges, WithoutSyncedSinceNothingChanges)
{
    syncOn();
    // Changes only the model's copy of the user; the settings on the server keep their date.
    model.user->agentActivity->syncedSince.reset();
    sessions = {uploadSession(1, clock)};
    tick();
    // The source was never asked, so the upload stops before gathering sessions, and it stays
    // wanted.
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(sync->uploadWanted());
    EXPECT_EQ(sync->lastUpload(), std::nullopt);
}

TEST_F(ActivitySyncExchanges, SyncTurnedOffDuringAnUploadLeavesNoStateBehind)
{
    syncOn();
    sessions = {uploadSession(1, clock)};
    // Only the answer is held: the server has already handled the PUT, and the upload is still
    // waiting when sync is turned off.
    tickHeldAt("PUT", sessionsPath, true);
    QuorvelTest::waitFor(sync->updateSettings(false, false));
    // Turning sync off removes the file at once, but the upload still in flight writes it again
    // when its answer arrives. A later tick has to clear that up.
    EXPECT_FALSE(QFile::exists(stateFile()));
    release("PUT", sessionsPath);
    EXPECT_TRUE(QFile::exists(stateFile())); // the upload recorded what it sent
    advance(10);
    tick();
    // tick() waits only for the run, so the removal is polled for.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(stateFile()), 10000);
}
