// The timer actions every screen uses, and the changes the server refused:
// each failure is one notice in the program's words or the error's own.

#include "integration/Services/AppModel/AppModelHarness.h"

#include "Entries/EntryDetails.h"
#include "Time/AppClock.h"

namespace {

using namespace AppModelTesting;

const QString rulesNotice = QStringLiteral("Add the details this workspace requires to stop the timer.");
// Refreshes are recognised by GETs of this path, because loading the tracker and refreshing it
// each read the workspace settings.
const QByteArray settingsPath = "/api/workspaces/w1/settings";

class AppModelTimerTest : public AppModelHarness {
protected:
    // None means no notice is showing, which lets a test tell silence apart from a notice with
    // empty text.
    std::optional<QString> noticeText() const
    {
        const auto& current = model->notices()->current();
        return current ? std::optional(current->text()) : std::nullopt;
    }
    std::optional<QuorvelAPI::TimeEntryResponse> running() const { return model->tracker()->running(); }
    int pending() const { return model->account()->outbox().pendingCount(); }

    // Seed the server before calling this: the sign-in is stored first, then the model is built
    // and brought online, and the tests read the running entry straight afterwards. Pass an
    // `openStore` to put a faulty store under the model.
    void startSignedIn(AppModel::OpenStore openStore = &AppModel::defaultOpenStore)
    {
        storeSignIn();
        model = makeModel(std::nullopt, std::move(openStore));
        startOnline();
    }
};

TEST_F(AppModelTimerTest, AStopTheRulesBlockOpensTheEditorAndKeepsAStopTimeOnlyFromThePast)
{
    server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
    QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
    // The entry seeded below is given no project, so this rule is what blocks its stop.
    settings.insert(QStringLiteral("requireProject"), true);
    server.workspace().setSettings(workspace, settings);
    seed(QStringLiteral("r1"), QStringLiteral("Writing"), 50, std::nullopt);
    startSignedIn();
    ASSERT_TRUE(running());
    ASSERT_EQ(running()->id, QStringLiteral("r1"));

    // The model's clock, fixed or away from the device's by a few seconds,
    // and the stop asked for, from the model's now.
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> fromDevice; // none: the fixed test clock
        std::chrono::milliseconds stop;
        // Whether the requested time reaches the editor as `stopAt`; when it doesn't, the editor
        // still opens for stopping, but without a time.
        bool kept;
    };
    // A time is kept only when it lies more than one second before the model's now: -1000 ms is
    // dropped and -1001 ms is kept. The last two cases show that the device's clock plays no part.
    // With the model 5 s behind, a stop at its now is 5 s in the device's past, yet is dropped.
    // With the model 5 s ahead, a stop 3 s back is still 2 s in the device's future, yet is kept.
    const Case cases[] = {
        {"five seconds back", std::nullopt, -5s, true},
        {"now", std::nullopt, 0ms, false},
        {"exactly one second back", std::nullopt, -1s, false},
        {"just over one second back", std::nullopt, -1001ms, true},
        {"now, the model 5 s behind the device", -5s, 0ms, false},
        {"3 s back, the model 5 s ahead of the device", 5s, -3s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Offsets are in milliseconds and `addingMicros` takes microseconds, so -5 s is a count of
        // -5000 and becomes -5,000,000.
        now = c.fromDevice ? *QuorvelKit::AppClock::now().addingMicros(qint64(c.fromDevice->count()) * 1000) : minute(60);
        const Instant at = *now.addingMicros(qint64(c.stop.count()) * 1000);
        // The editor and the notice are cleared so that the checks below can't pass on what the
        // previous case left.
        model->setEditing(std::nullopt);
        model->notices()->dismiss();

        EXPECT_FALSE(QuorvelTest::waitFor(model->stopTimer(at)));
        EXPECT_EQ(noticeText(), rulesNotice);
        EXPECT_TRUE(model->notices()->current()->isError());
        ASSERT_TRUE(model->editing());
        const Quorvel::EntryEditing& editing = *model->editing();
        ASSERT_TRUE(editing.entry);
        EXPECT_EQ(editing.entry->id, QStringLiteral("r1"));
        EXPECT_TRUE(editing.stopping);
        EXPECT_EQ(editing.stopAt, c.kept ? std::optional(at) : std::nullopt);
        EXPECT_FALSE(editing.newRange);
        EXPECT_FALSE(editing.startSplit);
    }
    // Waiting first gives a wrongly sent stop time to arrive; the rule has to be applied before
    // any request goes out.
    server.settle(100);
    EXPECT_EQ(server.requestCount("POST", entriesPath + "/r1/stop"), 0);
    EXPECT_TRUE(running());
}

TEST_F(AppModelTimerTest, WithoutATrackerTheActionsAreSilentAndAStopWithNothingRunningIsDone)
{
    model = makeModel();
    QuorvelTest::waitFor(model->start()); // signed out: no tracker
    EXPECT_FALSE(QuorvelTest::waitFor(model->startTimer(QuorvelKit::EntryDetails{})));
    EXPECT_FALSE(QuorvelTest::waitFor(model->stopTimer(now)));
    QuorvelTest::waitFor(model->toggleTimer());
    EXPECT_EQ(noticeText(), std::nullopt);
    // Unlike the three actions before it, continuing does show a notice when signed out, the same
    // one as for an account with no stopped entry.
    QuorvelTest::waitFor(model->continueLastEntry());
    EXPECT_EQ(noticeText(), QStringLiteral("There is no entry to continue yet."));
    EXPECT_EQ(server.requestCount(), 0);

    storeSignIn();
    model = makeModel();
    startOnline();
    ASSERT_FALSE(running());
    // With a tracker but nothing running, a stop counts as success, whereas the signed-out call
    // above returned false.
    EXPECT_TRUE(QuorvelTest::waitFor(model->stopTimer(now)));
    EXPECT_EQ(noticeText(), std::nullopt);
}

TEST_F(AppModelTimerTest, TheToggleStartsAnEntryWithoutDetailsAndStopsItNow)
{
    startSignedIn();
    QuorvelTest::waitFor(model->toggleTimer());
    ASSERT_TRUE(running());
    // Kept now because `running()` is empty after the stop, and the server's entry is still to be
    // looked up.
    const QString id = running()->id;
    EXPECT_EQ(running()->description, QString());
    EXPECT_EQ(running()->start, now);
    // Both conditions matter: the start has left the outbox and the server holds the entry, so the
    // pending count checked after the second toggle concerns the stop alone.
    ASSERT_TRUE(runUntil([&] { return pending() == 0 && server.timeEntries().entry(workspace, id); }));

    // Moving the clock makes the stop time differ from the start, so the server's value shows that
    // the toggle used the time of the second call.
    now = minute(75);
    QuorvelTest::waitFor(model->toggleTimer());
    EXPECT_FALSE(running());
    ASSERT_TRUE(runUntil([&] { return pending() == 0; }));
    EXPECT_EQ(server.timeEntries().entry(workspace, id)->value(QStringLiteral("stop")).toString(), isoText(minute(75)));
    EXPECT_EQ(noticeText(), std::nullopt);
}

TEST_F(AppModelTimerTest, AStartTheStoreRefusesShowsItsDescriptionOrOursWhenItHasNone)
{
    struct Case {
        const char* name;
        QString storeMessage;
        QString notice;
    };
    const Case cases[] = {
        {"a description", QStringLiteral("disk I/O error"), QStringLiteral("disk I/O error")},
        {"none", QString(), QStringLiteral("Couldn't start the timer.")},
    };
    // A stopped entry gives `continueLastEntry` something to continue; without it the notice would
    // be about having no entry, not about the store.
    seed(QStringLiteral("e1"), QStringLiteral("Earlier"), 0, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hook and the test share this flag. It stays false while the model starts, so the
        // store opens and loads normally, and is turned on only for the actions under test.
        auto refuses = std::make_shared<bool>(false);
        const QString message = c.storeMessage;
        startSignedIn([refuses, message](const QUrl& server, const QString& user) {
            LocalStore::Options options;
            options.faultHook = [refuses, message](std::string_view sql) -> std::optional<QuorvelKit::StoreError> {
                // Only the insert that queues a change fails; other statements run as usual.
                if (*refuses && sql.starts_with("INSERT INTO outbox")) return QuorvelKit::StoreError(message);
                return std::nullopt;
            };
            return std::make_shared<LocalStore>(LocalStore::fileURL(server, user), std::move(options));
        });
        *refuses = true;

        EXPECT_FALSE(QuorvelTest::waitFor(model->startTimer(QuorvelKit::EntryDetails{.description = QStringLiteral("New")})));
        EXPECT_EQ(noticeText(), c.notice);
        EXPECT_TRUE(model->notices()->current()->isError());
        // Both actions should give the same text, so the first notice has to go or it would
        // satisfy the second check.
        model->notices()->dismiss();
        QuorvelTest::waitFor(model->continueLastEntry());
        EXPECT_EQ(noticeText(), c.notice);
        EXPECT_FALSE(running());
        // The next case opens the store of the same user, so this model is ended first.
        model.reset();
        settle(50);
    }
}

TEST_F(AppModelTimerTest, ContinuingTakesTheStoppedEntryThatStartedLast)
{
    struct Seeded {
        const char* id;
        const char* description;
        int start;
        std::optional<int> stop;
    };
    struct Case {
        const char* name;
        std::vector<Seeded> entries;
        QString notice;
        // None means nothing is continued; an empty string means an entry is continued that has no
        // description.
        std::optional<QString> continued; // the description of the new running entry
    };
    // In the second case the starts are 0, 20 and 50; 50 is still running, so 20 is taken. In the
    // tie both start at 0, and the later stop of "Second" doesn't win. In the last case the notice
    // names a placeholder, while the new entry's description stays empty.
    const Case cases[] = {
        {"only a running entry", {{"r1", "Running", 50, std::nullopt}}, QStringLiteral("There is no entry to continue yet."), std::nullopt},
        {"the latest start, not the running entry",
         {{"a1", "Earlier", 0, 10}, {"a2", "Later", 20, 30}, {"r1", "Running", 50, std::nullopt}},
         QStringLiteral("Continuing “Later”"),
         QStringLiteral("Later")},
        {"of equal starts the first listed", {{"b1", "First", 0, 10}, {"b2", "Second", 0, 20}}, QStringLiteral("Continuing “First”"),
         QStringLiteral("First")},
        {"an empty description", {{"c1", "", 20, 30}, {"c2", "Older", 0, 10}}, QStringLiteral("Continuing “No description”"), QString()},
    };
    storeSignIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This also removes the entries that earlier cases created by continuing.
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            server.timeEntries().remove(workspace, e.value(QStringLiteral("id")).toString());
        for (const Seeded& e : c.entries)
            seed(QString::fromUtf8(e.id), QString::fromUtf8(e.description), e.start, e.stop);
        model = makeModel();
        startOnline();
        // The server's lists, not the snapshot the case before left.
        QStringList seeded;
        for (const Seeded& e : c.entries) seeded.append(QString::fromUtf8(e.id));
        // Both lists are sorted because only the set of entries matters here; the order is checked
        // separately for the tie.
        seeded.sort();
        ASSERT_TRUE(runUntil([&] {
            QStringList shown;
            for (const auto& e : model->tracker()->entries()) shown.append(e.id);
            shown.sort();
            return shown == seeded;
        }));
        if (c.entries.size() == 2 && c.entries[0].start == c.entries[1].start) {
            // The list's order, as this case needs it.
            const auto entries = model->tracker()->entries();
            ASSERT_EQ(entries.size(), 2u);
            ASSERT_EQ(entries[0].id, QString::fromUtf8(c.entries[0].id));
        }

        QuorvelTest::waitFor(model->continueLastEntry());
        EXPECT_EQ(noticeText(), c.notice);
        EXPECT_EQ(model->notices()->current()->isError(), !c.continued);
        if (c.continued) {
            ASSERT_TRUE(running());
            EXPECT_EQ(running()->description, *c.continued);
            EXPECT_EQ(running()->start, now);
        } else {
            ASSERT_TRUE(running());
            EXPECT_EQ(running()->id, QStringLiteral("r1"));
            server.settle(50);
            // The loop never clears the request log, so this holds only while no earlier case has
            // posted an entry. Keep the case with nothing to continue first.
            EXPECT_EQ(server.requestCount("POST", entriesPath), 0);
        }
        // The continued entry reaches the server before the next case clears it.
        ASSERT_TRUE(runUntil([&] { return model->tracker()->outbox()->pendingCount() == 0; }));
        model.reset();
        settle(50);
    }
}

TEST_F(AppModelTimerTest, AStopTheServerRefusesGivesTheStopsMessageOnlyAndARefresh)
{
    seed(QStringLiteral("r1"), QStringLiteral("Writing"), 50, std::nullopt);
    startSignedIn();
    ASSERT_TRUE(running());
    // Drops the startup's own read of the settings, so the count of 1 below is the refresh alone.
    server.clearRequests();
    server.faults().failWith("POST", entriesPath + "/r1/stop",
                             Answer::problem(400, R"({"title":"The entry is locked.","status":400})"), 1);

    EXPECT_FALSE(QuorvelTest::waitFor(model->stopTimer(now)));
    EXPECT_EQ(noticeText(), QStringLiteral("The entry is locked."));
    ASSERT_TRUE(runUntil([&] { return server.requestCount("GET", settingsPath) == 1; })); // the tracker's refresh
    // Checked again after the refresh, since a second, general notice about an unsaved change
    // could have replaced the stop's message by then.
    EXPECT_EQ(noticeText(), QStringLiteral("The entry is locked."));
    EXPECT_TRUE(running());
}

TEST_F(AppModelTimerTest, AChangeNobodyWaitsForSaysItCouldNotBeSavedAndRefreshes)
{
    storeSignIn();
    const QString user = userId();
    {
        // The change is queued before any model exists, so no caller is waiting for its result.
        // The inner scope closes this store before the model starts.
        LocalStore store(LocalStore::fileURL(serverURL(), user));
        QuorvelTest::waitFor(store.appendOutbox(QuorvelKit::EntryChange::create(entryRequest(QStringLiteral("Left over"), 0, 30),
                                                                                 QStringLiteral("q1"), workspace)));
    }
    defaults->setValue(accountKey(), user);
    server.faults().failWith("POST", entriesPath,
                             Answer::problem(400, R"({"title":"The project is archived.","status":400})"), 1);
    model = makeModel();
    startOnline();

    // No action was called; sending the leftover change at startup is what raises the notice.
    ASSERT_TRUE(runUntil([&] { return noticeText().has_value(); }));
    EXPECT_EQ(noticeText(), QStringLiteral("A change couldn't be saved: The project is archived."));
    EXPECT_TRUE(model->notices()->current()->isError());
    // The load read the settings once; the refresh after the refusal reads them again.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("GET", settingsPath) == 2; }));
    // The refused change leaves the outbox instead of staying queued for another try.
    EXPECT_EQ(pending(), 0);
}

} // namespace
