#pragma once

// The app model against the stateful stand-in: a token store and user
// defaults in memory, the account stores at their real file names under a
// temporary data folder, and short timings.

#include "Client/URLLoadingTransport.h"
#include "Connection/AuthSession.h"
#include "Connection/MemoryTokenStore.h"
#include "Connection/QuorvelClient.h"
#include "Kit/Notices/Notices.h"
#include "Records/MeResponse.h"
#include "Services/AppModel/Account.h"
#include "Services/AppModel/AppModel.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Support/AbsoluteText.h"
#include "Support/UserDefaults.h"
#include "Sync/Connectivity.h"
#include "Sync/LiveSync.h"
#include "Workspace/Tracker.h"
#include "integration/OutboxHarness.h"
#include "standin/StandinAccount.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinHub.h"
#include "standin/StandinWorkspace.h"
#include "support/AppDesktop.h"
#include "support/DataHome.h"

#include <QFile>
#include <QSignalSpy>

namespace AppModelTesting {

using namespace OutboxTesting;
using Quorvel::AppModel;
using QuorvelAPI::MeResponse;
using QuorvelKit::LiveSync;
using QuorvelKit::Tracker;
using PhaseKind = Quorvel::AppModel::PhaseKind;

// Network reports the test gives.
class TestReachability final : public QuorvelKit::ReachabilitySource {
public:
    void start() override {}
    void report(bool online) { emit reported(online); }
};

class AppModelHarness : public ::testing::Test {
protected:
    static inline const QString email = QStringLiteral("ann@example.com");
    static inline const QString password = QStringLiteral("correct horse");
    static inline const QString workspace = QStringLiteral("w1");
    static inline const QByteArray mePath = "/api/me";
    static inline const QByteArray currentPath = "/api/me/time-entries/current";
    static inline const QByteArray entriesPath = "/api/workspaces/w1/time-entries";
    static inline const QUrl cloud = QUrl(QStringLiteral("https://cloud.example"));
    static inline const QUrl cloudWebApp = QUrl(QStringLiteral("https://app.cloud.example"));

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        server.auth().addUser(email, password);
        server.timeEntries();
        server.catalog();
        server.workspace();
        server.hub();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work")}, {QStringLiteral("w2"), QStringLiteral("Other")}});
    }

    void TearDown() override
    {
        // The stand-in's hub cannot release a socket caught in its upgrade.
        if (model && model->hasAccount())
            runUntil([&] { return model->account()->liveSync().state() != LiveSync::State::connecting; }, 2000);
        model.reset();
        settle(50);
    }

    QUrl serverURL() const { return server.url(QStringLiteral("/")); }

    // Short timings; the model's clock is `now`.
    AppModel::Seams seams()
    {
        AppModel::Seams seams;
        seams.reachability = reachability;
        seams.clock = [this] { return now; };
        seams.deviceName = QStringLiteral("Linux app on box");
        seams.outboxPauses = {20ms, 50ms, 150ms, 300ms, 600ms}; // the usual pauses, at 10 ms per second
        seams.liveSync.delays = {10ms, 20ms, 50ms, 100ms, 300ms};
        return seams;
    }

    // What the model is made of: the stand-in as its server, the harness's
    // token store, URL session and defaults, short timings.
    QuorvelTest::AppModelParts modelParts()
    {
        return {.tokens = tokens,
                .urlSession = urlSession,
                .defaults = defaults,
                .fixedServer = serverURL(),
                .cloud = cloud,
                .cloudWebApp = cloudWebApp,
                .seams = seams()};
    }

    std::unique_ptr<AppModel> makeModel(std::optional<AppModel::Seams> given = std::nullopt,
                                        AppModel::OpenStore openStore = &AppModel::defaultOpenStore)
    {
        QuorvelTest::AppModelParts parts = modelParts();
        parts.openStore = std::move(openStore);
        if (given) parts.seams = std::move(*given);
        return QuorvelTest::makeAppModel(std::move(parts));
    }

    // Signs in as the app does, so the token store holds a refresh token for the server.
    void storeSignIn()
    {
        QuorvelKit::AuthSession session(serverURL(), tokens, QStringLiteral("Linux app on box"), urlSession.transport);
        QuorvelTest::waitFor(session.signIn(email, password));
    }

    // The user's id as the server knows it (asked on a session of its own).
    QString userId()
    {
        auto store = std::make_shared<QuorvelKit::MemoryTokenStore>();
        QuorvelKit::AuthSession session(serverURL(), store, QStringLiteral("Linux app on box"), urlSession.transport);
        QuorvelTest::waitFor(session.signIn(email, password));
        QuorvelKit::QuorvelClient client(&session, urlSession.transport);
        return QuorvelTest::waitFor(client.me()).id;
    }

    // Starts the model and waits until its tracker has loaded.
    void startOnline()
    {
        QuorvelTest::waitFor(model->start());
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
        ASSERT_TRUE(model->tracker());
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
        ASSERT_TRUE(runUntil([&] { return storedDocument(QStringLiteral("workspace:") + workspace); }));
        ASSERT_TRUE(runUntil([&] { return model->account()->liveSync().state() == LiveSync::State::connected; }));
    }

    // Whether the open account's store holds the document.
    bool storedDocument(const QString& key)
    {
        const auto rows = QuorvelTest::waitFor(model->account()->store()->execute(
            QStringLiteral("SELECT count(*) FROM document WHERE key = ?"), {key}));
        return rows.at(0).at(0) == QuorvelKit::LocalStore::Value(qint64(1));
    }

    QString storePath(const QString& user) const { return QuorvelKit::LocalStore::fileURL(serverURL(), user).toLocalFile(); }
    QString accountKey() const { return QStringLiteral("account:") + QuorvelKit::absoluteText(serverURL()); }

    void seed(const QString& id, const QString& description, int startMinute, std::optional<int> stopMinute)
    {
        QJsonObject e{{QStringLiteral("id"), id},
                      {QStringLiteral("description"), description},
                      {QStringLiteral("tagIds"), QJsonArray()},
                      {QStringLiteral("isBillable"), false},
                      {QStringLiteral("shares"), QJsonArray()},
                      {QStringLiteral("start"), isoText(minute(startMinute))}};
        if (stopMinute) e.insert(QStringLiteral("stop"), isoText(minute(*stopMinute)));
        server.timeEntries().put(workspace, e);
    }

    // Declared first: the stores' folder outlives everything below.
    QuorvelTest::DataHome home;
    QuorvelStandin::StandinServer server;
    QNetworkAccessManager manager;
    AppModel::URLSession urlSession{&manager,
                                    std::make_shared<QuorvelAPI::URLLoadingTransport>(&manager, AppModel::requestTimeout,
                                                                                 AppModel::requestDeadline)};
    std::shared_ptr<QuorvelKit::MemoryTokenStore> tokens = std::make_shared<QuorvelKit::MemoryTokenStore>();
    std::shared_ptr<QuorvelKit::MemoryUserDefaults> defaults = std::make_shared<QuorvelKit::MemoryUserDefaults>();
    std::shared_ptr<TestReachability> reachability = std::make_shared<TestReachability>();
    Instant now = minute(60);
    std::unique_ptr<AppModel> model;
};

} // namespace AppModelTesting
