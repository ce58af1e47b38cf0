// Agent activity sync as the app composes it: the desktop controller made
// the way QuorvelApp makes it (its default services: the real activity
// sync, session uploader, split advisor and watcher) over the app model
// signed in on the stateful stand-in, with a home folder holding real Claude
// Code, Codex and Copilot logs. The controller is not live; the test runs
// its ticks.
#include "integration/Services/ActivitySync/PrivacyLogs.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "Activity/ActivityRepository.h"
#include "AgentLogs/IgnoredRepositories.h"
#include "AgentLogs/RepositoryIdentity.h"
#include "Services/ActivitySync/ActivitySync.h"
#include "Settings/GeneralSettingsModel.h"
#include "Splits/SplitSuggestionView/SplitSuggestionBannerModel.h"
#include "Time/AppClock.h"
#include "standin/StandinAgentActivity.h"
#include "standin/StandinFaults.h"
#include "standin/StandinHub.h"
#include "Connection/AuthSession.h"
#include "Connection/MemoryTokenStore.h"
#include "support/HomeFolder.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

using namespace DesktopTesting;
using QuorvelKit::ActivityRepository;
using QuorvelStandin::Answer;

class DesktopActivitySyncTest : public DesktopOffersHarness {
protected:
    static inline const QByteArray sessionsPath = "/api/me/agent-activity/sessions";
    static inline const QByteArray linksPath = "/api/me/agent-activity/links";

    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        server.agentActivity();
        // The real clock: the sync, the advisor and the loader all read it.
        t0 = *QuorvelKit::AppClock::now().addingSeconds(-3600);
        codexLog = PrivacyLogs::copyLogs(userHome.path(), t0);
        settings.setUseAgentLogs(true);
        settings.setActivitySources(
            {QuorvelKit::AgentSource::claude, QuorvelKit::AgentSource::codex, QuorvelKit::AgentSource::copilot});
        settings.setRemindToTrack(false);
        settings.setNotifyDayReview(false);
    }

    void TearDown() override
    {
        if (sync()) runUntil([&] { return !sync()->working(); }, 10000);
        DesktopOffersHarness::TearDown();
    }

    // The app model signed in, then the controller as the app makes it.
    void startApp(bool syncOn, bool titles = false)
    {
        if (syncOn)
            server.agentActivity().setSettings(
                email, {.sync = true, .titles = titles, .syncedSince = QDateTime::currentDateTimeUtc().addDays(-1)});
        model = makeModel();
        startOnline();
        desktop = QuorvelTest::appDesktop(*model, settings);
        ASSERT_NE(sync(), nullptr);
        user = userId();
    }

    Quorvel::ActivitySync* sync() const { return desktop ? desktop->activitySyncModel() : nullptr; }

    // One tick of the controller, and the exchange it started, if any.
    bool tickAndWait()
    {
        desktop->tick();
        if (!sync()->working()) return false;
        return runUntil([&] { return !sync()->working(); }, 20000);
    }

    int sessionUploads() const { return server.requestCount("PUT", sessionsPath); }

    ActivityRepository repositoryAt(const char* relative, const QString& remote) const
    {
        const QString root = userHome.path() + u'/' + QLatin1String(relative);
        return ActivityRepository(root, QFileInfo(root).fileName(), remote, true);
    }

    // No request carried a prompt's text, a later line, the home folder or,
    // once it is ignored, anything of the ignored repository. Before that its
    // name and branch may go, as those of any repository.
    void expectNothingPrivateSent(bool ignoring)
    {
        QStringList canaries = PrivacyLogs::otherCanaries + PrivacyLogs::titleCanaries;
        if (!ignoring)
            canaries.removeIf([](const QString& canary) {
                return canary == QLatin1String("IGNFOLDERCANARY") || canary == QLatin1String("IGNBRANCHCANARY");
            });
        for (const auto& request : server.requests()) {
            const PrivacyLogs::Sent sent = PrivacyLogs::sentText(request);
            const std::string what = request.requestLine.toStdString();
            for (const QString& canary : std::as_const(canaries))
                EXPECT_FALSE(sent.whole.contains(canary, Qt::CaseInsensitive)) << canary.toStdString() << " in " << what;
            EXPECT_FALSE(sent.whole.contains(userHome.path())) << what;
            // Repositories go by their hash: no remote, host or owner leaves.
            for (const char* remote : {"origin:", "codehost.example"})
                EXPECT_FALSE(sent.whole.contains(QLatin1String(remote), Qt::CaseInsensitive)) << remote << " in " << what;
            for (const QJsonObject& session : PrivacyLogs::uploadedSessions(request)) PrivacyLogs::expectNoPath(session);
        }
    }

    QuorvelTest::HomeFolder userHome;
    Instant t0;
    QString codexLog;
    QString user;
};

} // namespace

TEST_F(DesktopActivitySyncTest, WithSyncOnTheAppUploadsItsSessionsAndSendsAndPullsTheUsersChoices)
{
    startApp(true);
    EXPECT_FALSE(desktop->splits()->account());
    ASSERT_TRUE(tickAndWait());
    EXPECT_EQ(desktop->splits()->account(), std::optional(user));
    ASSERT_GE(sessionUploads(), 1);
    EXPECT_GE(server.agentActivity().sessions(email).size(), 3);
    EXPECT_EQ(sync()->problem(), std::nullopt);
    EXPECT_EQ(server.requestCount("GET", linksPath), 1);
    expectNothingPrivateSent(false);
    // Each uploaded session's repository is its 64-hex hash for the account.
    const ActivityRepository openFirst = repositoryAt("work/openrepo", PrivacyLogs::openRemote);
    QStringList uploaded;
    for (const auto& request : server.requests()) {
        if (request.method != "PUT" || request.path != sessionsPath) continue;
        for (const QJsonValue session : QJsonDocument::fromJson(request.body).object().value(u"sessions").toArray()) {
            const QJsonValue identity = session.toObject().value(u"repository").toObject().value(u"identity");
            if (!identity.isUndefined()) uploaded.append(identity.toString());
        }
    }
    ASSERT_FALSE(uploaded.isEmpty());
    for (const QString& identity : std::as_const(uploaded))
        EXPECT_TRUE(QuorvelKit::RepositoryIdentity::isHash(identity)) << identity.toStdString();
    EXPECT_TRUE(uploaded.contains(QuorvelKit::RepositoryIdentity::hash(*openFirst.identity, user)));
    // The uploader keeps its state beside the activity ledger's folder.
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/Quorvel/AgentActivityUploads.json")));

    // Ignored from the day review: the ignore reaches the stand-in's list.
    const ActivityRepository ignored = repositoryAt("work/IGNFOLDERCANARY", PrivacyLogs::ignoredRemote);
    server.clearRequests();
    desktop->ignoreRepository(ignored);
    const QString hash = QuorvelKit::IgnoredRepositories::hash(*ignored.identity, user);
    EXPECT_TRUE(desktop->splits()->ignoring().hashes.contains(hash));
    ASSERT_TRUE(tickAndWait());
    EXPECT_TRUE(server.agentActivity().ignored(email).contains(hash));
    EXPECT_TRUE(desktop->splits()->unsentIgnores().empty());

    // Linked from the banner: the link reaches the stand-in.
    const ActivityRepository open = repositoryAt("work/openrepo", PrivacyLogs::openRemote);
    QuorvelKit::SplitSuggestion suggestion;
    QuorvelKit::SplitSuggestion::Part part;
    part.target = QuorvelKit::SplitSuggestion::Target::repository(open);
    part.percent = 100;
    suggestion.parts.push_back(part);
    Quorvel::SplitSuggestionBannerModel banner;
    banner.setDesktop(desktop.get());
    banner.setTracker(model->tracker());
    banner.setSuggestion(QVariant::fromValue(suggestion));
    banner.chooseProject(0, QStringLiteral("p1"), QVariant());
    EXPECT_FALSE(desktop->splits()->unsentLinks().empty());
    ASSERT_TRUE(tickAndWait());
    const QString openHash = QuorvelKit::RepositoryIdentity::hash(*open.identity, user);
    const QMap<QString, QJsonObject> links = server.agentActivity().links(email);
    ASSERT_EQ(links.keys(), QStringList{openHash});
    EXPECT_EQ(links[openHash].value(QStringLiteral("projectId")).toString(), QStringLiteral("p1"));
    EXPECT_EQ(links[openHash].value(QStringLiteral("workspaceId")).toString(), workspace);
    EXPECT_TRUE(desktop->splits()->unsentLinks().empty());

    // Set elsewhere and announced over live sync: the next tick pulls them in,
    // on the repository here that the hash names.
    QList<QJsonObject> rows = server.agentActivity().linkRows(email);
    ASSERT_EQ(rows.size(), 1);
    rows[0].insert(QStringLiteral("projectId"), QStringLiteral("p2"));
    const QString other = QuorvelKit::RepositoryIdentity::hash(QStringLiteral("origin:codehost.example/team/elsewhere"), user);
    rows.append(QJsonObject{{QStringLiteral("identity"), other},
                            {QStringLiteral("name"), QStringLiteral("elsewhere")},
                            {QStringLiteral("workspaceId"), workspace},
                            {QStringLiteral("projectId"), QStringLiteral("p2")},
                            {QStringLiteral("branchRules"), QJsonArray()}});
    server.agentActivity().setLinkRows(email, rows);
    server.agentActivity().setDismissed(email, {QStringLiteral("entry-dismissed-elsewhere")});
    const qint64 revision = model->agentActivityRevision();
    server.hub().publish(QStringLiteral("agentActivity"), workspace, user);
    ASSERT_TRUE(runUntil([&] { return model->agentActivityRevision() > revision; }));
    ASSERT_TRUE(tickAndWait());
    EXPECT_EQ(desktop->splits()->currentLink(open),
              std::optional(Quorvel::SplitAdvisor::LinkChoice::project(QStringLiteral("p2"))));
    EXPECT_EQ(desktop->splits()->chosen().count(*open.identity), 1u);
    EXPECT_EQ(desktop->splits()->chosen().count(openHash), 0u);
    // A repository not seen on this computer waits under its hash.
    EXPECT_EQ(desktop->splits()->chosen().count(other), 1u);
    EXPECT_TRUE(desktop->splits()->dismissed().contains(QStringLiteral("entry-dismissed-elsewhere")));
    expectNothingPrivateSent(true);
}

// With titles shared, a session started from an IDE leaves titled with the
// user's first words: not the IDE's markup before them, and no path.
TEST_F(DesktopActivitySyncTest, ASessionFromAnIDELeavesTitledWithTheUsersWords)
{
    startApp(true, true);
    ASSERT_TRUE(tickAndWait());
    bool sent = false;
    for (const auto& request : server.requests()) {
        const QMap<QString, QJsonObject> sessions = PrivacyLogs::uploadedSessions(request);
        for (const QJsonObject& session : sessions) PrivacyLogs::expectNoPath(session);
        if (!sessions.contains(PrivacyLogs::ideSession)) continue;
        sent = true;
        EXPECT_EQ(sessions[PrivacyLogs::ideSession].value(u"title").toString(), PrivacyLogs::ideTitle);
        const QString body = QString::fromUtf8(request.body);
        for (const char* never : {"ide_opened_file", "ide_selection", "IDEFILECANARY", "IDESELECTIONCANARY", "LATERLINECANARYIDE"})
            EXPECT_FALSE(body.contains(QLatin1String(never))) << never;
        EXPECT_FALSE(body.contains(userHome.path()));
    }
    EXPECT_TRUE(sent) << "the session started from an IDE was not uploaded";
    EXPECT_EQ(server.agentActivity().sessions(email).value(PrivacyLogs::ideSession).record.value(u"title").toString(),
              PrivacyLogs::ideTitle);
}

// Ignoring a repository: its agent work is never uploaded again. A session of
// it, sent in full while the repository was not ignored, goes again as the
// moments of its prompts alone, which only end the time before them: no
// repository, name, branch, title, parent or run. The server's copy keeps
// only that.
TEST_F(DesktopActivitySyncTest, AnIgnoredRepositorysSessionLeavesAsItsPromptMomentsAlone)
{
    const QString ignoredSession = QStringLiteral("claude:aaaaaaaa-0000-4000-8000-000000000002");
    startApp(true, true);
    ASSERT_TRUE(tickAndWait());
    const QJsonObject before = server.agentActivity().sessions(email).value(ignoredSession).record;
    ASSERT_TRUE(before.contains(u"repository")) << QJsonDocument(before).toJson().toStdString();
    EXPECT_TRUE(before.value(u"title").toString().contains(QStringLiteral("IGNTITLECANARY")));
    EXPECT_FALSE(before.value(u"runs").toArray().isEmpty());

    desktop->ignoreRepository(repositoryAt("work/IGNFOLDERCANARY", PrivacyLogs::ignoredRemote));
    ASSERT_TRUE(tickAndWait());
    server.clearRequests();
    // Asked for again at once, as a change of the sync settings does.
    QuorvelTest::waitFor(sync()->updateSettings(true, true));
    ASSERT_TRUE(tickAndWait());

    std::optional<QJsonObject> sent;
    for (const auto& request : server.requests()) {
        const QMap<QString, QJsonObject> sessions = PrivacyLogs::uploadedSessions(request);
        if (sessions.contains(ignoredSession)) sent = sessions[ignoredSession];
        const QString body = QString::fromUtf8(request.body);
        for (const char* never : {"IGNFOLDERCANARY", "IGNREMOTECANARY", "IGNBRANCHCANARY", "IGNTITLECANARY", "IGNLATERCANARY"})
            EXPECT_FALSE(body.contains(QLatin1String(never))) << never << " in " << request.requestLine.toStdString();
    }
    ASSERT_TRUE(sent) << "the ignored repository's session was not sent again";
    QStringList keys = sent->keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"branches", "parserVersion", "runs", "sessionId", "source", "touches"}))
        << QJsonDocument(*sent).toJson().toStdString();
    EXPECT_EQ(sent->value(u"source").toString(), QStringLiteral("claude"));
    EXPECT_EQ(sent->value(u"parserVersion").toInt(), 2);
    EXPECT_EQ(sent->value(u"runs").toArray(), QJsonArray());
    EXPECT_EQ(sent->value(u"branches").toArray(), QJsonArray());
    // Its one prompt, at the log's time.
    EXPECT_EQ(sent->value(u"touches").toArray(), (QJsonArray{QJsonValue(qint64(t0.addingSeconds(10)->flooredMillis()))}));
    EXPECT_EQ(server.agentActivity().sessions(email).value(ignoredSession).record, *sent);
}

TEST_F(DesktopActivitySyncTest, WithSyncOffNothingIsUploaded)
{
    startApp(false);
    ASSERT_TRUE(tickAndWait()); // a pull: split suggestions are on
    EXPECT_EQ(desktop->splits()->account(), std::optional(user));
    server.clearRequests();
    // A new session line and an asked-for upload change nothing while sync is off.
    PrivacyLogs::writeText(codexLog, PrivacyLogs::codexPrompt(*QuorvelKit::AppClock::now().addingSeconds(-5)),
                           QIODevice::Append);
    desktop->activitySync().requestUpload();
    desktop->tick();
    settle(200);
    runUntil([&] { return !sync()->working(); }, 10000);
    EXPECT_EQ(sessionUploads(), 0);
    EXPECT_TRUE(server.agentActivity().sessions(email).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Quorvel/AgentActivityUploads.json")));
    expectNothingPrivateSent(false);
}

// The queues are their user's: a link and a dismissal the first user left
// unsent when the app quit (having ignored nothing) reach the server under
// no other user. After the restart another user signs in, and that user's
// tick sends none of them.
TEST_F(DesktopActivitySyncTest, AfterARestartAnotherUsersTickSendsNothingTheFirstUserQueued)
{
    startApp(false);
    ASSERT_TRUE(tickAndWait());
    ASSERT_EQ(desktop->splits()->account(), std::optional(user));
    EXPECT_EQ(defaults->stringValue(QStringLiteral("ignoredRepositoriesAccount")), std::optional(user))
        << "the account was not stored when it was set";
    desktop->splits()->linkRepository(repositoryAt("work/openrepo", PrivacyLogs::openRemote), QStringLiteral("p1"));
    desktop->splits()->dismissSuggestion(QStringLiteral("entry-of-ann"), workspace);
    ASSERT_FALSE(desktop->splits()->unsentLinks().empty());
    ASSERT_FALSE(desktop->splits()->unsentDismissals().empty());

    // The app quits; another user signs in on the same computer.
    desktop.reset();
    model.reset();
    const QString bob = QStringLiteral("bob@example.com");
    server.auth().addUser(bob, password);
    server.account().setWorkspaces(bob, {{workspace, QStringLiteral("Work")}});
    tokens = std::make_shared<QuorvelKit::MemoryTokenStore>();
    QuorvelKit::AuthSession session(serverURL(), tokens, QStringLiteral("Linux app on box"), urlSession.transport);
    QuorvelTest::waitFor(session.signIn(bob, password));
    server.clearRequests();
    model = makeModel();
    startOnline();
    desktop = QuorvelTest::appDesktop(*model, settings);
    ASSERT_NE(sync(), nullptr);
    ASSERT_TRUE(tickAndWait());

    ASSERT_TRUE(desktop->splits()->account());
    EXPECT_NE(desktop->splits()->account(), std::optional(user));
    for (const auto& request : server.requests()) {
        EXPECT_FALSE(request.method == "PUT" && request.path.endsWith("/agent-activity/links"))
            << "the first user's link went under the second's token";
        EXPECT_FALSE(request.path.contains("split-suggestion/dismiss"))
            << "the first user's dismissal went under the second's token";
    }
    EXPECT_TRUE(server.agentActivity().links(bob).isEmpty());
    EXPECT_TRUE(server.agentActivity().dismissed(bob).isEmpty());
    EXPECT_TRUE(desktop->splits()->unsentLinks().empty());
    EXPECT_TRUE(desktop->splits()->unsentDismissals().empty());
}

// The sync rows follow the agent logs, the account's record and the change
// under way, as the activity sync reads them.
TEST_F(DesktopActivitySyncTest, TheSettingsSyncRowsFollowTheLogsAndTheAccount)
{
    const struct {
        bool logs, sync, titles;
        bool syncEnabled, titlesEnabled, note;
    } cases[] = {
        {false, false, false, false, false, false}, {true, false, false, true, false, false},
        {false, true, false, true, false, true},    {false, true, true, true, true, true},
        {true, true, false, true, true, false},
    };
    startApp(false);
    Quorvel::GeneralSettingsModel general;
    general.setDesktop(desktop.get());
    general.setApp(model.get());
    ASSERT_EQ(general.activitySync(), sync());
    QSignalSpy state(&general, &Quorvel::GeneralSettingsModel::stateChanged);
    std::pair<bool, bool> held{false, false};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "logs " << c.logs << ", sync " << c.sync << ", titles " << c.titles);
        settings.setUseAgentLogs(c.logs);
        state.clear();
        server.agentActivity().setSettings(email, {.sync = c.sync, .titles = c.titles});
        QuorvelTest::waitFor(model->reloadMe());
        if (std::pair(c.sync, c.titles) != held) {
            EXPECT_FALSE(state.isEmpty()) << "the rows hear of the reloaded record";
        }
        held = {c.sync, c.titles};
        EXPECT_EQ(general.syncOn(), c.sync);
        EXPECT_EQ(general.titlesOn(), c.titles);
        EXPECT_EQ(general.syncEnabled(), c.syncEnabled);
        EXPECT_EQ(general.titlesEnabled(), c.titlesEnabled);
        EXPECT_EQ(general.syncNoteShown(), c.note);
    }
    EXPECT_TRUE(general.syncRowsShown());
}

// A change the server refuses, sent by the activity sync, shows in the
// server's words until the next change starts; the account keeps what it
// had. Offline, the connection's own words show; both flags go with a change.
TEST_F(DesktopActivitySyncTest, ASyncChangeTheServerRefusesShowsItsWordsUntilTheNext)
{
    startApp(true);
    settings.setUseAgentLogs(true);
    Quorvel::GeneralSettingsModel general;
    general.setDesktop(desktop.get());
    general.setApp(model.get());
    ASSERT_EQ(general.activitySync(), sync());
    ASSERT_TRUE(general.syncOn());
    const QString refusal = QStringLiteral("Sync is <b>paused</b> for this account.");
    server.faults().failWith("PUT", "/api/me/agent-activity/settings",
                             Answer::problem(409, QJsonDocument(QJsonObject{{"title", refusal}, {"status", 409}}).toJson()),
                             1);
    QSignalSpy ended(&general, &Quorvel::GeneralSettingsModel::syncChangeEnded);
    general.changeSync(false, false);
    EXPECT_TRUE(general.changingSync());
    EXPECT_FALSE(general.syncEnabled());
    ASSERT_TRUE(runUntil([&] { return ended.size() == 1; }));
    EXPECT_FALSE(general.changingSync());
    EXPECT_EQ(general.syncError(), refusal);
    EXPECT_EQ(general.syncErrorLine(), refusal);
    EXPECT_TRUE(general.syncOn()) << "the account keeps its sync";
    EXPECT_TRUE(server.agentActivity().settings(email).sync);

    server.setRefusingConnections(true);
    general.changeSync(true, true);
    ASSERT_TRUE(runUntil([&] { return ended.size() == 2; }));
    EXPECT_FALSE(general.syncError().isEmpty());
    EXPECT_NE(general.syncError(), Quorvel::GeneralSettingsModel::syncFallbackError);
    EXPECT_NE(general.syncError(), refusal);
    server.setRefusingConnections(false);

    general.changeSync(true, true);
    EXPECT_TRUE(general.syncError().isEmpty()) << "the line clears when the next change starts";
    ASSERT_TRUE(runUntil([&] { return ended.size() == 3; }));
    EXPECT_TRUE(general.syncError().isEmpty()) << general.syncError().toStdString();
    EXPECT_TRUE(server.agentActivity().settings(email).sync);
    EXPECT_TRUE(server.agentActivity().settings(email).titles) << "both flags are sent";
    EXPECT_TRUE(general.titlesOn());
}

TEST_F(DesktopActivitySyncTest, TheSettingsSyncRowsGoThroughTheActivitySyncAndShowItsProblem)
{
    startApp(false);
    Quorvel::GeneralSettingsModel general;
    general.setDesktop(desktop.get());
    general.setApp(model.get());
    EXPECT_EQ(general.activitySync(), sync());
    EXPECT_FALSE(general.syncOn());

    // Turning sync on from the rows: the stand-in's upload fails, and the
    // rows show the sync's problem.
    server.faults().failWith("PUT", sessionsPath, Answer::problem(500, R"({"title":"The store is down.","status":500})"),
                             1);
    QSignalSpy ended(&general, &Quorvel::GeneralSettingsModel::syncChangeEnded);
    general.changeSync(true, false);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    EXPECT_TRUE(general.syncOn());
    EXPECT_TRUE(server.agentActivity().settings(email).sync);
    EXPECT_TRUE(sync()->uploadWanted());
    ASSERT_TRUE(tickAndWait());
    EXPECT_EQ(sessionUploads(), 1);
    ASSERT_TRUE(sync()->problem());
    EXPECT_EQ(general.syncErrorLine(), *sync()->problem());
    EXPECT_FALSE(general.syncErrorLine().isEmpty());

    // Turned off from the rows: the problem goes and the upload state is forgotten.
    general.changeSync(false, false);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 2; }));
    EXPECT_FALSE(general.syncOn());
    EXPECT_EQ(sync()->problem(), std::nullopt);
    EXPECT_TRUE(general.syncErrorLine().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Quorvel/AgentActivityUploads.json")));
}
