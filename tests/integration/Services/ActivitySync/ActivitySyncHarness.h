/*
 * Gives the tests one place to steer the sync and see what it did. SetUp signs in, builds the
 * client on that session and then the sync; tick() starts a run and spins the event loop until it
 * ends. During a run the sync reads the public fields of the two fakes and reports back through
 * their methods, which record the calls, while the session source notes each start it is asked
 * for. Tests can therefore change a field before or during a run and compare the records
 * afterwards. The user is not loaded by SetUp, so tests call loadMe() or syncOn() first.
 */
#pragma once

// The activity sync over the stateful stand-in: a signed-in facade, a fake
// app model that reads the user from the server (so `me` carries the
// agent-activity settings the stand-in keeps), a fake split advisor whose
// queues the test sets (or the test's own advisor, through `splits`), an
// uploader over a state file in a temporary folder and a clock the test moves.

#include "Activity/AgentSessionUpload.h"
#include "ActivityUpload/ActivityUploader.h"
#include "Connection/AuthSession.h"
#include "Connection/MemoryTokenStore.h"
#include "Connection/QuorvelClient.h"
#include "Records/MeResponse.h"
#include "Records/RepositoryLinkResponse.h"
#include "Services/ActivitySync/ActivitySync.h"
#include "Services/ActivitySync/ActivitySyncAdvisor.h"
#include "Services/ActivitySync/ActivitySyncAppModel.h"
#include "Support/UserDefaults.h"
#include "standin/StandinAgentActivity.h"
#include "standin/StandinAuth.h"
#include "standin/StandinFaults.h"
#include "standin/StandinServer.h"
#include "standin/StandinTimeEntries.h"
#include "support/Async.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace ActivitySyncTesting {

using Quorvel::ActivitySync;
using Quorvel::UnsentLink;
using QuorvelAPI::Instant;
using QuorvelKit::AgentSource;

inline const QString email = QStringLiteral("ann@example.com");

class FakeAppModel : public Quorvel::ActivitySyncAppModel {
public:
    bool isSignedIn() const override { return signedIn; }
    std::optional<QuorvelAPI::MeResponse> me() const override { return user; }
    std::shared_ptr<QuorvelKit::QuorvelClient> client() const override { return facade; }
    std::optional<Workspace> workspace() const override
    {
        if (!workspaceId) return std::nullopt;
        // The predicate owns a copy of the set, so a Workspace keeps the projects known when it
        // was made and does not depend on the model staying alive.
        const QSet<QString> known = knownProjects;
        return Workspace{*workspaceId, [known](const QString& id) { return known.contains(id); }};
    }
    qint64 agentActivityRevision() const override { return revision; }
    QCoro::Task<void> reloadMe() override
    {
        // Counts the calls, including those whose request then fails.
        ++reloads;
        // Keeps the client alive across the co_await, even if the test resets facade meanwhile.
        const std::shared_ptr<QuorvelKit::QuorvelClient> c = facade;
        QuorvelAPI::MeResponse fetched = co_await c->me();
        // Assigned only after the fetch has succeeded; if it throws, the old user stays.
        user = std::move(fetched);
    }
    QSet<AgentSource> activitySources() const override { return sources; }

    bool signedIn = true;
    std::optional<QuorvelAPI::MeResponse> user;
    std::shared_ptr<QuorvelKit::QuorvelClient> facade;
    std::optional<QString> workspaceId = QStringLiteral("w1");
    QSet<QString> knownProjects{QStringLiteral("p1"), QStringLiteral("p2")};
    qint64 revision = 0;
    int reloads = 0;
    QSet<AgentSource> sources{AgentSource::claude, AgentSource::codex, AgentSource::copilot};
};

class FakeAdvisor : public Quorvel::ActivitySyncAdvisor {
public:
    bool isEnabled() const override { return enabled; }
    std::optional<QString> account() const override { return accountId; }
    void setAccount(const QString& account) override
    {
        accountId = account;
        // Keeps the history as well as the current value, so a test can tell whether the account
        // was set at all.
        accountsSet.append(account);
    }
    QuorvelKit::IgnoredRepositories ignoring() const override { return ignored; }
    std::map<QString, bool> unsentIgnores() const override { return ignores; }
    void removeUnsentIgnore(const QString& hash) override { ignores.erase(hash); }
    std::map<QString, UnsentLink> unsentLinks() const override { return links; }
    void removeUnsentLink(const QString& identity) override { links.erase(identity); }
    std::map<QString, QString> unsentDismissals() const override { return dismissals; }
    void removeUnsentDismissal(const QString& entryId) override
    {
        dismissals.erase(entryId);
        // A snapshot after each removal; it stays nullopt until the first one. Removing ignores or
        // links takes none, as their saves are counted separately.
        storedDismissals = dismissals;
    }
    void saveIgnored() override { ++ignoredSaves; }
    void saveLinks() override { ++linkSaves; }
    void forgetUnsentDismissal(const QString& entryId) override { removeUnsentDismissal(entryId); }
    // Adds one element per call even when the list is empty, so the size is the number of pulls
    // applied and not the number of hashes.
    void applyPulledIgnores(const std::vector<QString>& hashes) override { pulledIgnores.push_back(hashes); }
    void applyPulledLinks(const std::vector<QuorvelAPI::RepositoryLinkResponse>& pulled,
                          const std::optional<QString>& workspaceId) override
    {
        pulledLinks.push_back(pulled);
        // Grows together with pulledLinks: the same index in both belongs to the same call.
        pulledWorkspaces.push_back(workspaceId);
    }
    void markDismissed(const std::vector<QString>& entryIds) override { dismissedPulls.push_back(entryIds); }

    bool enabled = true;
    std::optional<QString> accountId;
    QStringList accountsSet;
    QuorvelKit::IgnoredRepositories ignored;
    std::map<QString, bool> ignores;
    std::map<QString, UnsentLink> links;
    std::map<QString, QString> dismissals;
    std::optional<std::map<QString, QString>> storedDismissals;
    int ignoredSaves = 0;
    int linkSaves = 0;
    std::vector<std::vector<QString>> pulledIgnores;
    std::vector<std::vector<QuorvelAPI::RepositoryLinkResponse>> pulledLinks;
    std::vector<std::optional<QString>> pulledWorkspaces;
    std::vector<std::vector<QString>> dismissedPulls;
};

class ActivitySyncHarness : public ::testing::Test {
protected:
    static inline const QByteArray sessionsPath = "/api/me/agent-activity/sessions";
    static inline const QByteArray ignoredPath = "/api/me/agent-activity/ignored";
    static inline const QByteArray linksPath = "/api/me/agent-activity/links";
    static inline const QByteArray dismissalsPath = "/api/me/agent-activity/dismissals";
    // The w1 in this path has to match the default workspaceId of the fake model. Links are put
    // per workspace but listed per user through linksPath.
    static inline const QByteArray linkPutPath = "/api/workspaces/w1/agent-activity/links";

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        server.auth().addUser(email, QStringLiteral("correct horse"));
        server.account();
        server.agentActivity();
        session = std::make_unique<QuorvelKit::AuthSession>(server.url(QStringLiteral("/")),
                                                            std::make_shared<QuorvelKit::MemoryTokenStore>(),
                                                            QStringLiteral("Linux app on box"), &urlSession);
        // Sign-in has to finish before the client makes its first request for the user.
        QuorvelTest::waitFor(session->signIn(email, QStringLiteral("correct horse")));
        // The client gets a plain pointer to the session, so the session must outlive it; TearDown
        // releases them in that order.
        model.facade = std::make_shared<QuorvelKit::QuorvelClient>(session.get(), &urlSession);
        ASSERT_TRUE(dir.isValid());
        makeSync();
        // Drops the sign-in requests from the record, so tests count only their own.
        server.clearRequests();
    }

    void TearDown() override
    {
        // A run may still be going if a test ended early. The sync must not be destroyed beneath
        // it.
        if (sync && sync->working()) QTRY_VERIFY_WITH_TIMEOUT(!sync->working(), 10000);
        // Users go before what they use: first the sync, then its uploader, then the client, and
        // last the session the client points to.
        sync.reset();
        uploader.reset();
        model.facade.reset();
        session.reset();
    }

    // A new sync and uploader over the state file; the session source is the
    // test's list unless one is given.
    void makeSync(ActivitySync::SessionSource source = {})
    {
        // The old sync goes before its uploader is replaced. The state file is left in place, so
        // calling this again acts like a restart with the earlier upload state.
        sync.reset();
        uploader = std::make_shared<QuorvelKit::ActivityUploader>(stateFile());
        ActivitySync::Seams seams;
        // Reads the member at each call, so advance() also affects a sync that already exists.
        seams.now = [this] { return clock; };
        seams.home = home();
        // A coroutine lambda keeps its captures in the closure and not in the coroutine frame, so
        // this closure must live until a started call has ended.
        seams.sessions = [this](Instant start, QSet<AgentSource> sources,
                                QString) -> QCoro::Task<QuorvelKit::AgentActivityLoader::UploadList> {
            starts.push_back(start);
            sourcesAsked.push_back(sources);
            // Runs after the call is recorded and before the list is copied, so a hook can still
            // change the sessions handed over, or the model in the middle of an upload.
            if (onSessions) onSessions();
            QuorvelKit::AgentActivityLoader::UploadList copy = sessions; // co_return moves an lvalue
            co_return copy;
        };
        if (source) seams.sessions = std::move(source);
        sync = std::make_unique<ActivitySync>(model, splits ? *splits : advisor, defaults, uploader, std::move(seams));
    }

    QString stateFile() const { return dir.filePath(QStringLiteral("support/AgentActivityUploads.json")); }
    // The user name of the home folder must never reach the server.
    QString home() const { return dir.filePath(QStringLiteral("HOMEUSERCANARY")); }

    // Turns sync on at the stand-in and reads the user.
    void syncOn(bool titles = false)
    {
        // Dated by the real clock, one day back, and not by the test's clock. The settings go to
        // the server and are then read back, since the model learns them only through the user.
        server.agentActivity().setSettings(
            email, {.sync = true, .titles = titles, .syncedSince = QDateTime::currentDateTimeUtc().addDays(-1)});
        loadMe();
    }
    void loadMe() { QuorvelTest::waitFor(model.reloadMe()); }

    void advance(double seconds) { clock = *clock.addingSeconds(seconds); }

    // Ticks, and waits for the run it launched, if any. True when one ran.
    bool tick(qint64 revision = 0)
    {
        sync->tick(revision);
        // Assumes that a launched run is still working when sync->tick returns. False therefore
        // means that nothing was due.
        if (!sync->working()) return false;
        waitForRun();
        return true;
    }
    // Spins the Qt event loop, which delivers the network answers; a plain blocking wait would
    // keep the run from ever ending.
    void waitForRun() { QTRY_VERIFY_WITH_TIMEOUT(!sync->working(), 10000); }

    int count(const QByteArray& method, const QByteArray& path) const { return server.requestCount(method, path); }

    // Differs only by number and time: n = 3 gives the id "claude:s3" and the title "Title 3",
    // with a single event at the given instant. All share one repository.
    static QuorvelKit::AgentActivityLoader::UploadSession uploadSession(int n, Instant at)
    {
        QuorvelKit::AgentSession s;
        s.id = QStringLiteral("claude:s%1").arg(n);
        s.source = AgentSource::claude;
        s.title = QStringLiteral("Title %1").arg(n);
        s.events = {{at, true}};
        return {s, QuorvelKit::ActivityRepository::make(QStringLiteral("origin:codehost/o/r"), QStringLiteral("r"))};
    }

    QuorvelStandin::StandinServer server;
    // Declared before the session, which holds its address, so that it is destroyed after it.
    QNetworkAccessManager urlSession;
    std::unique_ptr<QuorvelKit::AuthSession> session;
    QTemporaryDir dir;
    FakeAppModel model;
    FakeAdvisor advisor;
    // The advisor the next makeSync gives the sync; the fake when null.
    Quorvel::ActivitySyncAdvisor* splits = nullptr;
    QuorvelKit::MemoryUserDefaults defaults;
    std::shared_ptr<QuorvelKit::ActivityUploader> uploader;
    std::unique_ptr<ActivitySync> sync;
    // 1,893,456,000 seconds after the epoch, which is 2030-01-01T00:00:00Z. It stands still unless
    // a test moves it, so limits such as 300 and 301 seconds can be hit exactly.
    Instant clock = Instant::fromMicros(1'893'456'000'000'000);
    QuorvelKit::AgentActivityLoader::UploadList sessions;
    // One element per call to the default source, so its size counts the uploads started.
    std::vector<Instant> starts;
    std::vector<QSet<AgentSource>> sourcesAsked;
    std::function<void()> onSessions; // runs inside the session source
};

} // namespace ActivitySyncTesting
