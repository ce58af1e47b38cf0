// The real split advisor behind the real activity sync, against the stateful
// stand-in: queued choices reach the server once it answers again (under the
// repository's hash, never its remote), pulled links are placed by the open
// workspace's row and on the repository here that their hash names, and
// another account's queues never leave this computer.
#include "integration/Services/ActivitySync/ActivitySyncHarness.h"

#include "AgentLogs/RepositoryIdentity.h"
#include "LoginItem.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include <QJsonArray>

using namespace ActivitySyncTesting;
using Quorvel::SplitAdvisor;

namespace {

const QString app = QStringLiteral("origin:codehost/acme/app");

QuorvelKit::ActivityRepository appRepository()
{
    return QuorvelKit::ActivityRepository::make(app, QStringLiteral("app"));
}

// A row as the server lists it: `identity` is what the server holds.
QJsonObject linkRow(const QString& identity, const QString& projectId, const QString& workspaceId)
{
    return QJsonObject{{QStringLiteral("identity"), identity},
                       {QStringLiteral("name"), QStringLiteral("app")},
                       {QStringLiteral("projectId"), projectId},
                       {QStringLiteral("workspaceId"), workspaceId},
                       {QStringLiteral("branchRules"), QJsonArray()}};
}

class SplitAdvisorSync : public ActivitySyncHarness {
protected:
    void SetUp() override
    {
        ActivitySyncHarness::SetUp();
        settings = std::make_unique<Quorvel::DesktopSettings>(
            store, [] {}, std::make_shared<QuorvelPlatform::MemoryLoginItem>());
        settings->setUseAgentLogs(true);
        settings->setActivitySources({AgentSource::claude});
        real = std::make_unique<SplitAdvisor>(settings.get(), nullptr, store, clock);
        splits = real.get();
        makeSync();
        loadMe();
        server.clearRequests();
    }
    void TearDown() override
    {
        ActivitySyncHarness::TearDown();
        real.reset();
        settings.reset();
    }

    QString hashOf(const QString& identity) const
    {
        return QuorvelKit::RepositoryIdentity::hash(identity, model.user->id);
    }
    // The app's work was seen in the logs of one day.
    void seeAppsWork()
    {
        QuorvelKit::ActivityDay day;
        day.day = QuorvelKit::DayKey{2030, 1, 7};
        QuorvelKit::AttentionSegment segment;
        segment.repository = appRepository();
        day.attention.push_back(segment);
        real->setKeptDays({{day.day, day}});
    }

    std::shared_ptr<QuorvelKit::UserDefaults> store = std::make_shared<QuorvelKit::MemoryUserDefaults>();
    std::unique_ptr<Quorvel::DesktopSettings> settings;
    std::unique_ptr<SplitAdvisor> real;
};

} // namespace

TEST_F(SplitAdvisorSync, ALinkMadeOfflineIsSentByTheFirstTickBack)
{
    ASSERT_TRUE(server.setRefusingConnections(true));
    real->linkRepository(appRepository(), QStringLiteral("p1"));
    ASSERT_TRUE(tick());
    EXPECT_EQ(real->unsentLinks().size(), 1u) << "a failed send keeps the link queued";
    EXPECT_TRUE(server.agentActivity().links(email).isEmpty());

    ASSERT_TRUE(server.setRefusingConnections(false));
    advance(5);
    ASSERT_TRUE(tick());
    EXPECT_TRUE(real->unsentLinks().empty());
    const auto stored = server.agentActivity().links(email);
    EXPECT_EQ(stored.keys(), QStringList{hashOf(app)});
    EXPECT_TRUE(QuorvelKit::RepositoryIdentity::isHash(stored.firstKey()));
    EXPECT_EQ(stored.value(hashOf(app)).value(QStringLiteral("projectId")).toString(), QStringLiteral("p1"));
    EXPECT_EQ(real->chosen(), (std::map<QString, QString>{{app, QStringLiteral("p1")}}))
        << "the pull after the send agrees, on the repository itself";
    for (const QuorvelStandin::RecordedRequest& request : server.requests()) {
        EXPECT_FALSE(request.body.contains("origin:")) << request.requestLine.toStdString();
        EXPECT_FALSE(request.body.contains("acme/app")) << request.requestLine.toStdString();
    }
}

// Another computer of the user's linked the repository: the server lists it
// by its hash. Seen here, the link lands on the repository; not seen yet, it
// waits under the hash and moves to the repository when its work shows up.
TEST_F(SplitAdvisorSync, APulledLinkLandsOnTheRepositoryItsHashNames)
{
    for (const bool seenFirst : {true, false}) {
        SCOPED_TRACE(seenFirst ? "seen before the pull" : "seen after the pull");
        real->setKeptDays({});
        real->forgetRepository(app);
        real->forgetRepository(hashOf(app));
        if (seenFirst) seeAppsWork();
        server.agentActivity().setLinkRows(email, {linkRow(hashOf(app), QStringLiteral("p1"), QStringLiteral("w1"))});
        advance(ActivitySync::pullEvery + 1);
        ASSERT_TRUE(tick());
        if (!seenFirst) {
            EXPECT_EQ(real->chosen(), (std::map<QString, QString>{{hashOf(app), QStringLiteral("p1")}}));
            seeAppsWork();
        }
        EXPECT_EQ(real->chosen(), (std::map<QString, QString>{{app, QStringLiteral("p1")}}));
        EXPECT_EQ(real->currentLink(appRepository()),
                  std::optional(SplitAdvisor::LinkChoice::project(QStringLiteral("p1"), {})));
        EXPECT_EQ(real->repository(app).name, QStringLiteral("app"));
        EXPECT_TRUE(real->unsentLinks().empty()) << "nothing pulled is sent back";
    }
    // Rows the server took before links were hashed still name the repository.
    server.agentActivity().setLinkRows(email, {linkRow(app, QStringLiteral("p2"), QStringLiteral("w1"))});
    advance(ActivitySync::pullEvery + 1);
    ASSERT_TRUE(tick());
    EXPECT_EQ(real->chosen(), (std::map<QString, QString>{{app, QStringLiteral("p2")}}));
}

TEST_F(SplitAdvisorSync, ARepositoryLinkedInTwoWorkspacesIsPlacedByTheOpenOne)
{
    seeAppsWork();
    server.agentActivity().setLinkRows(email, {linkRow(hashOf(app), QStringLiteral("pB"), QStringLiteral("wB")),
                                               linkRow(hashOf(app), QStringLiteral("p1"), QStringLiteral("w1"))});
    ASSERT_TRUE(tick());
    EXPECT_EQ(real->chosen().at(app), QStringLiteral("p1"));

    // Another workspace opened: its row wins at the next pull.
    model.workspaceId = QStringLiteral("wB");
    advance(ActivitySync::pullEvery + 1);
    ASSERT_TRUE(tick());
    EXPECT_EQ(real->chosen().at(app), QStringLiteral("pB"));
}

TEST_F(SplitAdvisorSync, AnotherAccountsQueuedChoicesAreNeverSent)
{
    // Choices queued while another user was signed in on this computer.
    real->setAccount(QStringLiteral("previous-user"));
    real->linkRepository(appRepository(), QStringLiteral("p1"));
    real->dismissSuggestion(QStringLiteral("e1"), QStringLiteral("w1"));
    ASSERT_TRUE(real->ignoreRepository(QuorvelKit::ActivityRepository::make(
        QStringLiteral("origin:codehost/acme/web"), QStringLiteral("web"))));

    ASSERT_TRUE(tick());
    EXPECT_EQ(real->account(), model.user->id);
    EXPECT_TRUE(real->unsentLinks().empty());
    EXPECT_TRUE(real->unsentDismissals().empty());
    EXPECT_TRUE(real->unsentIgnores().empty());
    const QList<QuorvelStandin::RecordedRequest> requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    for (const QuorvelStandin::RecordedRequest& request : requests)
        EXPECT_EQ(request.method, QByteArray("GET")) << request.path.toStdString();
    EXPECT_TRUE(server.agentActivity().links(email).isEmpty());
    EXPECT_TRUE(server.agentActivity().dismissed(email).isEmpty());
    EXPECT_TRUE(server.agentActivity().ignored(email).isEmpty());
}
