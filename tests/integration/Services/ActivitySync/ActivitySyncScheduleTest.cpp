/*
 * Checks when a tick starts a pull or an upload, and what changing the settings does to the
 * recorded state. Tests move the clock to either side of a limit and tick with a chosen watcher
 * revision, then look at whether a run started, how often the session source was asked, and
 * whether the uploader's state file exists. Pulls follow the model's own revision and the
 * advisor's queues, while uploads follow the number passed to tick, so the two can be made due
 * separately.
 */
#include "ActivitySyncHarness.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace ActivitySyncTesting;

namespace {

class ActivitySyncSchedule : public ActivitySyncHarness {
protected:
    // Uploads started so far (each asks the session source once).
    size_t uploads() const { return starts.size(); }
};

} // namespace

TEST_F(ActivitySyncSchedule, NothingHappensSignedOutWithoutTheUserOrWhileWorking)
{
    model.signedIn = false;
    // The user is loaded although signedIn is false, so being signed out is the only thing that
    // can stop the first tick.
    loadMe();
    EXPECT_FALSE(tick());
    model.signedIn = true;
    model.user.reset();
    EXPECT_FALSE(tick());
    // Neither tick got as far as telling the advisor the account.
    EXPECT_TRUE(advisor.accountsSet.isEmpty());
    EXPECT_EQ(server.requestCount(), 1); // the user read by loadMe alone

    loadMe();
    server.faults().hold("GET", ignoredPath);
    sync->tick(0);
    ASSERT_TRUE(sync->working());
    EXPECT_EQ(advisor.accountsSet, QStringList{model.user->id});
    // A marker: a tick that did its usual work would set the account back to the user's id, so the
    // value shows that the second tick returned early.
    advisor.accountId = QStringLiteral("someone else");
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 1, 10000);
    sync->tick(0); // changes nothing while the run goes on
    EXPECT_EQ(advisor.accountId, QStringLiteral("someone else"));
    server.release("GET", ignoredPath);
    waitForRun();
    tick();
    EXPECT_EQ(advisor.accountId, model.user->id);
}

TEST_F(ActivitySyncSchedule, PullsAreDueOnARevisionAQueueOrAfter900Seconds)
{
    loadMe();
    ASSERT_TRUE(tick()); // the first pull
    EXPECT_EQ(sync->pulledRevision(), 0);
    EXPECT_EQ(count("GET", ignoredPath), 1);

    // The interval must be exceeded: 900 seconds exactly is not enough, 901 is.
    advance(900);
    EXPECT_FALSE(tick());
    advance(1);
    EXPECT_TRUE(tick());

    struct Case {
        const char* name;
        std::function<void()> ask;
    };
    const std::vector<Case> cases{
        {"revision", [this] { ++model.revision; }},
        {"links", [this] { advisor.links[QStringLiteral("r")] = UnsentLink{.name = "r", .projectId = "unknown"}; }},
        {"dismissals", [this] { advisor.dismissals[QStringLiteral("gone")] = QStringLiteral("w1"); }},
        {"ignores", [this] { advisor.ignores[QStringLiteral("h")] = true; }},
    };
    for (const Case& c : cases) {
        // Nothing is due before the case acts, and the clock does not move, so the pull that
        // follows can only come from that one change.
        EXPECT_FALSE(tick()) << c.name;
        c.ask();
        EXPECT_TRUE(tick()) << c.name;
        // Empties the queues so that the next case starts with nothing due; the link with an
        // unknown project would otherwise stay queued.
        advisor.links.clear();
        advisor.dismissals.clear();
        advisor.ignores.clear();
    }

    // With suggestions off, neither a new revision nor a queued ignore starts a run.
    advisor.enabled = false;
    ++model.revision;
    advisor.ignores[QStringLiteral("h")] = true;
    EXPECT_FALSE(tick());
}

TEST_F(ActivitySyncSchedule, UploadsAreDueAfter300SecondsWhenAskedAndAfter1800Anyway)
{
    syncOn();
    // With no earlier attempt there is nothing to wait for, so the first tick uploads at once.
    ASSERT_TRUE(tick(0));
    EXPECT_EQ(uploads(), 1u);
    EXPECT_FALSE(sync->uploadWanted());
    EXPECT_EQ(sync->uploadedRevision(), 0);

    // A watcher revision: held back until more than 300 s after the attempt.
    advance(300);
    tick(1);
    EXPECT_EQ(uploads(), 1u);
    advance(1);
    tick(1);
    EXPECT_EQ(uploads(), 2u);

    // Nothing changed: every 1800 s.
    advance(1800);
    // After 1800 seconds a pull is due as well, so the result of tick() would not tell whether an
    // upload ran; the source calls do.
    tick(1);
    EXPECT_EQ(uploads(), 2u);
    advance(1);
    tick(1);
    EXPECT_EQ(uploads(), 3u);

    // Asked for from outside.
    sync->setUploadWanted(true);
    // Without the request from outside, an unchanged revision would have to wait for more than
    // 1800 seconds.
    advance(301);
    tick(1);
    EXPECT_EQ(uploads(), 4u);

    // No agents, or split suggestions off: no upload.
    model.sources.clear();
    // Both the time and the new revision would allow an upload here, so the empty set of agents
    // alone holds it back. Below, the agents return and the disabled advisor does the same.
    advance(2000);
    tick(2);
    EXPECT_EQ(uploads(), 4u);
    model.sources = {AgentSource::claude};
    advisor.enabled = false;
    tick(2);
    EXPECT_EQ(uploads(), 4u);
}

TEST_F(ActivitySyncSchedule, TurningSyncOffForgetsTheUploadStateOnce)
{
    // Writes the state file directly, so that a later check can tell whether it was removed.
    const auto keepAFile = [this] {
        QuorvelTest::waitFor(uploader->save());
        ASSERT_TRUE(QFile::exists(stateFile()));
    };
    // Absent → off: nothing forgotten.
    loadMe();
    keepAFile();
    tick();
    // That something does not happen cannot be polled for, so the test first awaits an answer from
    // the uploader and then checks the file.
    QuorvelTest::waitFor(uploader->state());
    EXPECT_TRUE(QFile::exists(stateFile()));

    // Off → on: nothing forgotten.
    syncOn();
    advance(1000);
    tick();
    QuorvelTest::waitFor(uploader->state());
    EXPECT_TRUE(QFile::exists(stateFile()));

    // On → off: forgotten once.
    server.agentActivity().setSettings(email, {});
    loadMe();
    advance(1000);
    tick();
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(stateFile()), 10000);
    // Sync is still off, yet the new file survives the next tick: the change from on to off
    // removes the state, not the state of being off.
    keepAFile();
    advance(1000);
    tick();
    QuorvelTest::waitFor(uploader->state());
    EXPECT_TRUE(QFile::exists(stateFile()));
}

TEST_F(ActivitySyncSchedule, UpdateSettingsSendsTitlesOnlyWithSync)
{
    syncOn(true);
    tick();
    ASSERT_TRUE(QFile::exists(stateFile()));
    advance(10);

    // Asks for titles without sync; the body sent must have both as false.
    QuorvelTest::waitFor(sync->updateSettings(false, true));
    const auto requests = server.requests();
    // Searches from the end to find the latest settings request.
    const auto put = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) {
        return r.method == "PUT" && r.path == "/api/me/agent-activity/settings";
    });
    ASSERT_NE(put, requests.rend());
    EXPECT_EQ(QJsonDocument::fromJson(put->body).object(),
              (QJsonObject{{QStringLiteral("sync"), false}, {QStringLiteral("titles"), false}}))
        << put->body.toStdString();
    EXPECT_FALSE(QFile::exists(stateFile()));
    EXPECT_FALSE(sync->isSyncOn());
    // An upload is wanted and no attempt is remembered, so turning sync on again does not have to
    // wait out the 300 seconds.
    EXPECT_TRUE(sync->uploadWanted());
    EXPECT_EQ(sync->lastUpload(), std::nullopt);

    QuorvelTest::waitFor(sync->updateSettings(true, true));
    EXPECT_TRUE(sync->isSyncOn());
    EXPECT_TRUE(sync->sharesTitles());
}

TEST_F(ActivitySyncSchedule, AFailedSettingsChangeChangesNothingHere)
{
    syncOn();
    // A failed upload leaves both a problem and an attempt time, which gives the checks below
    // values that could be lost.
    sessions = {uploadSession(1, clock)};
    server.faults().failWith("PUT", sessionsPath,
                             QuorvelStandin::Answer::problem(500, R"({"status":500,"title":"Broken"})"), 1);
    tick();
    ASSERT_TRUE(sync->problem());
    const auto problem = sync->problem();
    const auto lastUpload = sync->lastUpload();
    const auto state = QuorvelTest::waitFor(uploader->state());

    server.faults().failWith("PUT", "/api/me/agent-activity/settings",
                             QuorvelStandin::Answer::problem(500, R"({"status":500,"title":"Broken"})"));
    // The failure reaches the caller as an exception. Nothing local may change before the server
    // has accepted the settings, so every value taken above must still match.
    EXPECT_ANY_THROW(QuorvelTest::waitFor(sync->updateSettings(false, false)));
    EXPECT_EQ(sync->problem(), problem);
    EXPECT_FALSE(sync->uploadWanted());
    EXPECT_EQ(sync->lastUpload(), lastUpload);
    EXPECT_EQ(QuorvelTest::waitFor(uploader->state()), state);
    EXPECT_TRUE(sync->isSyncOn());
}

TEST_F(ActivitySyncSchedule, TheDeviceIdIsMadeOnceAndAgainWhenItsKeyIsGone)
{
    const QString made = sync->deviceId();
    // The groups of 8, 4, 4, 4 and 12 hex digits with four hyphens make the 36 characters expected
    // at the end.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(made)
                    .hasMatch())
        << made.toStdString();
    EXPECT_EQ(sync->deviceId(), made);
    EXPECT_EQ(defaults.value(ActivitySync::deviceKey).toString(), made);
    // The stored value is the only memory of the id: with the key gone, the same sync object makes
    // a new one.
    defaults.remove(ActivitySync::deviceKey);
    const QString again = sync->deviceId();
    EXPECT_NE(again, made);
    EXPECT_EQ(again.size(), 36);
}
