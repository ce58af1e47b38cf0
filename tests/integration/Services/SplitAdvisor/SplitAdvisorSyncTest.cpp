// The real split advisor behind the real activity sync, against the stateful
// stand-in: queued choices reach the server once it answers again, pulled
// links are placed by the open workspace's row, and another account's queues
// never leave this computer.
#include "integration/Services/ActivitySync/ActivitySyncHarness.h"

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

QJsonObject linkRow(const QString& projectId, const QString& workspaceId)
{
    return QJsonObject{{QStringLiteral("identity"), app},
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
    ASSERT_TRUE(stored.contains(app));
    EXPECT_EQ(stored.value(app).value(QStringLiteral("projectId")).toString(), QStringLiteral("p1"));
    EXPECT_EQ(real->chosen().at(app), QStringLiteral("p1")) << "the pull after the send agrees";
}

TEST_F(SplitAdvisorSync, ARepositoryLinkedInTwoWorkspacesIsPlacedByTheOpenOne)
{
    server.agentActivity().setLinkRows(email, {linkRow(QStringLiteral("pB"), QStringLiteral("wB")),
                                               linkRow(QStringLiteral("p1"), QStringLiteral("w1"))});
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
