// The Agents tab's model over the real app model signed in on the stateful
// stand-in, whose sign-ins the test seeds, and a connector without tools:
// the signed-in agents, their errors, sign-out, copying and the reloads.
#include "integration/Services/AppModel/AppModelHarness.h"

#include "Agents/AgentSettings/AgentSettingsModel.h"
#include "AppActivation.h"
#include "Records/SessionResponse.h"
#include "Services/AgentConnector/AgentConnector.h"
#include "standin/StandinSessions.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace AppModelTesting;
using Quorvel::AgentConnector;
using Quorvel::AgentSettingsModel;
using QuorvelStandin::Answer;
using QuorvelStandin::StandinSessions;

namespace {

class AgentSettingsModelTest : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.sessions();
        ASSERT_TRUE(toolHome.isValid());
    }

    // The tab goes first because it was given raw pointers to the connector and the app model; the
    // harness is torn down last.
    void TearDown() override
    {
        tab.reset();
        connector.reset();
        AppModelHarness::TearDown();
    }

    // Counts back from the harness's `now`, which is also the tab's clock, so texts such as "5
    // minutes ago" don't depend on when the test runs.
    QDateTime ago(qint64 seconds) const
    {
        return QDateTime::fromMSecsSinceEpoch(qint64(now.toUDate()) - seconds * 1000, Qt::UTC);
    }

    // Without an agent the sign-in is a plain device, which the tab must leave out. Returns the
    // session's id, as signOut() takes it.
    QString seed(std::optional<QString> device, qint64 secondsAgo, std::optional<StandinSessions::Agent> agent,
                 QString id = {})
    {
        return server.sessions().addSession(
            email, {.id = std::move(id), .deviceName = std::move(device), .lastActiveAt = ago(secondsAgo), .agent = agent});
    }

    // `canWrite` decides between "Read and write" and "Read only" in the row's detail.
    static StandinSessions::Agent acme(bool canWrite)
    {
        return {QStringLiteral("w1"), QStringLiteral("Acme"), canWrite};
    }

    void open()
    {
        model = makeModel();
        storeSignIn();
        startOnline();
        AgentConnector::Seams seams;
        seams.server = [this] { return serverURL(); };
        // Holds HOME alone, with no PATH, and the home is a fresh temporary folder, so agent tools
        // installed on the machine running the tests don't affect the connector.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), toolHome.path());
        seams.environment = environment;
        seams.home = toolHome.path();
        connector = std::make_unique<AgentConnector>(seams);
        tab = std::make_unique<AgentSettingsModel>();
        // The locale is fixed because the tests compare English phrases.
        tab->setSeams({.clipboard = [this](const QString& text) { clipboard = text; },
                       .clock = [this] { return now; },
                       .locale = QLocale(QLocale::English, QLocale::UnitedStates)});
        tab->setActivation(&activation);
        tab->setApp(model.get());
        tab->setConnector(connector.get());
    }

    // Loads and waits for the list request to be answered.
    void loadAndWait()
    {
        // Taken before load(), so requests from earlier loads don't count. The spies too must
        // exist before it, or a quick answer could go unseen.
        const int before = server.requestCount("GET", "/api/me/sessions");
        QSignalSpy listed(tab.get(), &AgentSettingsModel::listChanged);
        QSignalSpy failed(tab.get(), &AgentSettingsModel::agentsErrorChanged);
        tab->load();
        ASSERT_TRUE(runUntil([&] {
            // A successful load announces the list and a failed one the error, so either signal
            // ends the wait.
            return server.requestCount("GET", "/api/me/sessions") > before && (!listed.isEmpty() || !failed.isEmpty());
        }));
    }

    // Keeps the order of the rows, so comparing the result checks the sorting as well.
    QStringList names() const
    {
        QStringList names;
        for (const auto& row : tab->agents().rows()) names << row.name;
        return names;
    }

    QTemporaryDir toolHome;
    QuorvelPlatform::AppActivation activation;
    std::unique_ptr<AgentConnector> connector;
    std::unique_ptr<AgentSettingsModel> tab;
    QString clipboard;
};

} // namespace

TEST_F(AgentSettingsModelTest, ListsOnlyAgentsNewestFirstWithTheirDetails)
{
    seed(QStringLiteral("Linux app on box"), 10, std::nullopt); // a device: dropped
    seed(QStringLiteral("Claude Code"), 26 * 3600, acme(false));
    seed(QStringLiteral("Codex first"), 300, acme(true));
    seed(QStringLiteral("Codex second"), 300, acme(true)); // equal time: the server's order stays
    // Has no device name, so its row is called "Agent".
    seed(std::nullopt, 3 * 86400, acme(true));
    open();
    // Attached before the first load and alive to the end of the test, so it checks the model's
    // signals and indexes while the rows come in.
    QAbstractItemModelTester tester(tab->agentList());
    EXPECT_TRUE(tab->showsEmpty());
    EXPECT_EQ(tab->emptyText(), QStringLiteral("No agent has signed in yet."));

    loadAndWait();
    EXPECT_EQ(names(), (QStringList{"Codex first", "Codex second", "Claude Code", "Agent"}));
    // 300 seconds read as 5 minutes, 26 hours as yesterday and 3 * 86400 seconds as 3 days.
    EXPECT_EQ(tab->agents().row(0).detail, QStringLiteral("Acme · Read and write · Last used 5 minutes ago"));
    EXPECT_EQ(tab->agents().row(2).detail, QStringLiteral("Acme · Read only · Last used yesterday"));
    EXPECT_EQ(tab->agents().row(3).detail, QStringLiteral("Acme · Read and write · Last used 3 days ago"));
    EXPECT_FALSE(tab->showsEmpty());
    EXPECT_TRUE(tab->agentsError().isEmpty());
}

TEST_F(AgentSettingsModelTest, AFailedFirstLoadShowsItsErrorInPlaceOfTheEmptyTextUntilALoadWorks)
{
    seed(QStringLiteral("Claude Code"), 60, acme(false));
    open();
    server.script("GET", "/api/me/sessions", Answer::problem(500, R"({"status":500,"title":"The list broke."})"));
    loadAndWait();
    EXPECT_TRUE(tab->showsEmpty());
    EXPECT_TRUE(tab->emptyIsError());
    EXPECT_FALSE(tab->agentsError().isEmpty());
    EXPECT_EQ(tab->emptyText(), tab->agentsError());
    // With no rows the error takes the place of the empty text, so it must not appear a second
    // time below the list.
    EXPECT_TRUE(tab->errorUnderRows().isEmpty());

    loadAndWait();
    EXPECT_EQ(names(), QStringList{"Claude Code"});
    EXPECT_TRUE(tab->agentsError().isEmpty());
    EXPECT_FALSE(tab->emptyIsError());
}

TEST_F(AgentSettingsModelTest, AFailedSignOutKeepsTheRowsAndShowsItsErrorUnderThem)
{
    const QString claude = seed(QStringLiteral("Claude Code"), 60, acme(false));
    seed(QStringLiteral("Codex"), 120, acme(true));
    open();
    loadAndWait();
    ASSERT_EQ(tab->agents().count(), 2);

    // Scripted for this session's path alone, so list requests are still answered as usual.
    server.script("DELETE", "/api/me/sessions/" + claude.toUtf8(),
                  Answer::problem(500, R"({"status":500,"title":"Sign-out broke."})"));
    tab->signOut(claude);
    ASSERT_TRUE(runUntil([&] { return !tab->agentsError().isEmpty(); }));
    EXPECT_EQ(tab->agents().count(), 2);
    // With rows present the error moves under them, the reverse of a failed first load.
    EXPECT_EQ(tab->errorUnderRows(), tab->agentsError());
    EXPECT_FALSE(tab->emptyIsError());

    // Signing out again works: the list reloads without it and the error goes.
    tab->signOut(claude);
    // The row goes only after the DELETE is answered and the list has come again, so the test
    // waits for the count.
    ASSERT_TRUE(runUntil([&] { return tab->agents().count() == 1; }));
    EXPECT_EQ(names(), QStringList{"Codex"});
    EXPECT_TRUE(tab->agentsError().isEmpty());
    EXPECT_TRUE(tab->errorUnderRows().isEmpty());
    EXPECT_EQ(server.sessions().revoked(), QStringList{claude}); // the scripted failure never reached it
}

TEST_F(AgentSettingsModelTest, LoadsWhenShownAndOnEachActivationWhileShown)
{
    open();
    tab->setShown(true);
    ASSERT_TRUE(server.waitForRequests(1));
    // Each step waits for an exact count, so the next activation is sent only after the request
    // before it has arrived.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("GET", "/api/me/sessions") == 1; }));
    emit activation.activated();
    ASSERT_TRUE(runUntil([&] { return server.requestCount("GET", "/api/me/sessions") == 2; }));
    tab->setShown(false);
    emit activation.activated();
    // Gives an unwanted request time to arrive; without the pause the count could be checked too
    // early and pass wrongly.
    server.settle(100);
    EXPECT_EQ(server.requestCount("GET", "/api/me/sessions"), 2);
}

TEST_F(AgentSettingsModelTest, CopyButtonsSayCopiedForTheLastCopiedTextOnly)
{
    open();
    const QString address = tab->address();
    // "mcp" is added without a slash, so this holds only while serverURL() ends in one.
    EXPECT_EQ(address, serverURL().toString() + QStringLiteral("mcp"));
    EXPECT_EQ(tab->addressCopyTitle(), QStringLiteral("Copy Address"));

    tab->copy(address);
    EXPECT_EQ(clipboard, address);
    EXPECT_EQ(tab->addressCopyTitle(), QStringLiteral("Copied"));
    EXPECT_EQ(tab->agentRows().row(0).copyTitle, QStringLiteral("Copy Commands"));
    EXPECT_EQ(tab->agentRows().row(1).copyTitle, QStringLiteral("Copy Commands"));

    const QString codex = tab->agentRows().row(1).commands;
    // Copying a second text takes the "Copied" title away from the address: one button at most
    // shows it, with no timer involved in this test.
    tab->copy(codex);
    EXPECT_EQ(clipboard, codex);
    EXPECT_EQ(tab->agentRows().row(1).copyTitle, QStringLiteral("Copied"));
    EXPECT_EQ(tab->agentRows().row(0).copyTitle, QStringLiteral("Copy Commands"));
    EXPECT_EQ(tab->addressCopyTitle(), QStringLiteral("Copy Address"));
    // copied() is the full text last passed to copy(), not a row number.
    EXPECT_EQ(tab->copied(), codex);
}
