// Timer and entry changes through a real outbox to the stand-in.
#include "integration/Workspace/TrackerHarness.h"

#include "Connection/APIError.h"

namespace {

using namespace TrackerTesting;

class TrackerChanges : public TrackerHarness {
protected:
    static QByteArray stopPath(const QString& id) { return entryPath(id) + "/stop"; }

    // Loads with the timer running on the server since `startMinute`.
    void loadWithRunning(const QString& description, int startMinute = 30)
    {
        // An entry without a stop is what makes the timer run.
        seed(QStringLiteral("run"), description, startMinute, std::nullopt);
        openTracker();
        run(tracker->load());
        ASSERT_TRUE(tracker->running());
        server.clearRequests();
    }
    // Changes one value of the default settings and leaves the rest. It has to be called before
    // the load, which is when the tracker reads the settings.
    void requireDescription()
    {
        QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
        settings.insert(QStringLiteral("requireDescription"), true);
        server.workspace().setSettings(workspace, settings);
    }
    // Gives nullopt for an entry that is still running and also for one the server does not have,
    // so an empty result alone does not prove that the entry exists.
    std::optional<QString> serverStop(const QString& id, const QString& inWorkspace = workspace)
    {
        const auto entry = server.timeEntries().entry(inWorkspace, id);
        if (!entry || !entry->contains(QStringLiteral("stop"))) return std::nullopt;
        return entry->value(QStringLiteral("stop")).toString();
    }
};

TEST_F(TrackerChanges, AStopBeforeTheStartSendsTheStart)
{
    loadWithRunning(QStringLiteral("Work"), 30);
    // The timer started at minute 30 and the stop asks for minute 10. The server gets minute 30,
    // which makes an entry of no length instead of one of minus 20 minutes.
    EXPECT_TRUE(run(tracker->stopTimer(minute(10))).is<Tracker::StopOutcome::Stopped>());
    EXPECT_EQ(serverStop(QStringLiteral("run")), isoText(minute(30)));
    EXPECT_FALSE(tracker->running());
}

TEST_F(TrackerChanges, WithoutSettingsTheStopIsSentUntested)
{
    requireDescription();
    // Set before the load, so that the tracker ends up without settings although the server does
    // require a description.
    server.faults().failWith("GET", "/api/workspaces/w1/settings", Answer::problem(500, R"({"status":500})"));
    loadWithRunning(QString());
    ASSERT_FALSE(tracker->settings());
    // The empty description would hold the stop back if the tracker knew the rule. Without
    // settings it sends the stop as asked and leaves the judgement to the server.
    EXPECT_TRUE(run(tracker->stopTimer(minute(45))).is<Tracker::StopOutcome::Stopped>());
    EXPECT_EQ(serverStop(QStringLiteral("run")), isoText(minute(45)));
}

TEST_F(TrackerChanges, AMissingRequiredDescriptionSendsNothing)
{
    requireDescription();
    // Two spaces count as no description, so a test for an empty string alone would not be enough.
    loadWithRunning(QStringLiteral("  "));
    ASSERT_TRUE(tracker->settings());
    const auto outcome = run(tracker->stopTimer(minute(45)));
    ASSERT_TRUE(outcome.is<Tracker::StopOutcome::NeedsDetails>());
    EXPECT_EQ(std::get<Tracker::StopOutcome::NeedsDetails>(outcome.value).entry.id, QStringLiteral("run"));
    // The missing description is noticed before anything is queued or sent: there is no stored row
    // and no request, and the entry goes on running on the server.
    EXPECT_TRUE(tableRows().empty());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(serverStop(QStringLiteral("run")));
}

TEST_F(TrackerChanges, TheServersRefusalOfAStop)
{
    struct Case {
        const char* name;
        Answer refusal;
        bool needsDetails;
    };
    // Only a 400 whose errors name tagIds or description asks the person for details. A 400 about
    // another key, such as stop, and a 409 are plain failures.
    const std::vector<Case> cases{
        {"400 on tagIds",
         Answer::problem(400, R"({"status":400,"title":"Invalid","errors":{"tagIds":["At least one tag."]}})"), true},
        {"400 on description",
         Answer::problem(400, R"({"status":400,"title":"Invalid","errors":{"description":["Describe it."]}})"), true},
        {"400 on another key",
         Answer::problem(400, R"({"status":400,"title":"Invalid","errors":{"stop":["Not a date."]}})"), false},
        {"409", Answer::problem(409, R"({"status":409,"title":"Conflict"})"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the entry of the round before, so that loadWithRunning can seed it afresh for
        // a new tracker.
        server.timeEntries().remove(workspace, QStringLiteral("run"));
        loadWithRunning(QStringLiteral("Work"));
        // The refusal is good for one request. If the tracker sent the stop again, it would get
        // through and serverStop below would show it.
        server.faults().failWith("POST", stopPath(QStringLiteral("run")), c.refusal, 1);
        const auto outcome = run(tracker->stopTimer(minute(45)));
        if (c.needsDetails) {
            ASSERT_TRUE(outcome.is<Tracker::StopOutcome::NeedsDetails>());
            EXPECT_EQ(std::get<Tracker::StopOutcome::NeedsDetails>(outcome.value).entry.id, QStringLiteral("run"));
        } else {
            ASSERT_TRUE(outcome.is<Tracker::StopOutcome::Failed>());
            // The outcome carries the error as an exception pointer, so it is thrown again to
            // check its type.
            EXPECT_THROW(std::rethrow_exception(std::get<Tracker::StopOutcome::Failed>(outcome.value).error),
                         QuorvelKit::APIError);
        }
        EXPECT_FALSE(serverStop(QStringLiteral("run")));
        EXPECT_TRUE(tableRows().empty()) << "a refused change is dropped";
    }
}

TEST_F(TrackerChanges, ARunningEntryOfAnotherWorkspaceIsStoppedThere)
{
    QJsonObject other{{"id", "elsewhere"}, {"description", "Other workspace"}, {"tagIds", QJsonArray()},
                      {"isBillable", false},   {"shares", QJsonArray()},           {"start", isoText(minute(30))}};
    // The entry goes straight into w2, while the tracker is opened for w1.
    server.timeEntries().put(QStringLiteral("w2"), other);
    openTracker();
    run(tracker->load());
    ASSERT_TRUE(tracker->running());
    EXPECT_EQ(tracker->running()->workspaceId, QStringLiteral("w2"));
    // The running timer is known whichever workspace it belongs to, but the list holds entries of
    // the tracker's own workspace only.
    EXPECT_TRUE(tracker->entries().empty());

    server.clearRequests();
    EXPECT_TRUE(run(tracker->stopTimer(minute(45))).is<Tracker::StopOutcome::Stopped>());
    // The path is built from the workspace of the entry. With the tracker's own w1 in it, the stop
    // would miss the entry.
    EXPECT_EQ(server.requestCount("POST", "/api/workspaces/w2/time-entries/elsewhere/stop"), 1);
    EXPECT_EQ(serverStop(QStringLiteral("elsewhere"), QStringLiteral("w2")), isoText(minute(45)));
    EXPECT_FALSE(tracker->running());
}

TEST_F(TrackerChanges, ANewSaveUsesTheCallersIdAndTellsWhetherItWasSent)
{
    openTracker();
    run(tracker->load());
    // No existing entry is passed, so this is a new one, and it is stored under the id the caller
    // chose.
    EXPECT_EQ(run(tracker->save(std::nullopt, entryRequest(QStringLiteral("Online"), 0, 10), QStringLiteral("given-1"))),
              Tracker::SaveOutcome::saved);
    EXPECT_TRUE(server.timeEntries().entry(workspace, QStringLiteral("given-1")));

    server.setRefusingConnections(true);
    EXPECT_EQ(run(tracker->save(std::nullopt, entryRequest(QStringLiteral("Offline"), 20, 30), QStringLiteral("given-2"))),
              Tracker::SaveOutcome::waiting);
    // The unsent entry can already be found under the caller's id, although the server has not
    // seen it.
    EXPECT_TRUE(tracker->entry(QStringLiteral("given-2")));

    server.setRefusingConnections(false);
    run(outbox->flush());
    ASSERT_TRUE(runUntil([&] { return outbox->pending().empty(); }));
    // It arrives under the same id that the tracker showed while offline, so the two remain one
    // entry.
    EXPECT_TRUE(server.timeEntries().entry(workspace, QStringLiteral("given-2")));
}

TEST_F(TrackerChanges, DuplicateAndDeleteById)
{
    // Seeded before loadWithRunning, because the load in there is what makes the tracker know it.
    seed(QStringLiteral("done"), QStringLiteral("Done"), 0, 10);
    loadWithRunning(QStringLiteral("Running"));

    run(tracker->duplicate(*tracker->running()));
    EXPECT_EQ(server.requestCount(), 0) << "a running entry is not duplicated";
    EXPECT_TRUE(outbox->pending().empty());

    run(tracker->duplicate(*tracker->entry(QStringLiteral("done"))));
    const auto all = serverEntries();
    ASSERT_EQ(all.size(), 3);
    // The copy's id is not known beforehand and it has the same times as the original, so either
    // may come first. The test takes whichever of the first two is not "done", which relies on the
    // running entry being last.
    const QJsonObject copy = all[1].value("id").toString() == QLatin1String("done") ? all[0] : all[1];
    EXPECT_EQ(copy.value("description").toString(), QStringLiteral("Done"));
    EXPECT_EQ(copy.value("stop").toString(), isoText(minute(10)));

    server.clearRequests();
    // An id the tracker does not know still leads to a request; it just cannot name a version.
    run(tracker->deleteById(QStringLiteral("unknown")));
    const auto deletes = requestsTo("DELETE", entryPath(QStringLiteral("unknown")));
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_FALSE(deletes[0].header("If-Match")) << "no version for an unknown id";

    // Read before the deletion, since the entry is gone afterwards. The If-Match header must carry
    // exactly this version.
    const QString version = serverEntry(QStringLiteral("done"))->value("version").toString();
    run(tracker->deleteById(QStringLiteral("done")));
    const auto known = requestsTo("DELETE", entryPath(QStringLiteral("done")));
    ASSERT_EQ(known.size(), 1);
    EXPECT_EQ(known[0].header("If-Match"), version.toUtf8());
    EXPECT_FALSE(serverEntry(QStringLiteral("done")));
}

TEST_F(TrackerChanges, ContinueStartsANewTimerWithTheSameDetails)
{
    seed(QStringLiteral("done"), QStringLiteral("Yesterday's work"), 0, 10);
    openTracker();
    run(tracker->load());
    run(tracker->continueEntry(*tracker->entry(QStringLiteral("done"))));
    ASSERT_TRUE(tracker->running());
    EXPECT_NE(tracker->running()->id, QStringLiteral("done"));
    EXPECT_EQ(tracker->running()->description, QStringLiteral("Yesterday's work"));
    // The new timer starts at the test clock's present, minute 60, and not at minute 0 like the
    // entry it continues.
    EXPECT_EQ(tracker->running()->start, now);
    // The finished entry stays as it is, next to the new one.
    EXPECT_EQ(serverEntries().size(), 2);
}

} // namespace
