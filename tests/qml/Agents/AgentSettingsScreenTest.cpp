// The Agents tab on the stateful stand-in with fake "claude" and "codex"
// tools (they write the agents' files as the real tools do): a new user
// connects Claude Code and signs an agent out; a Codex failure shows red on
// its own row, and a failed sign-out shows its error under the rows.
#include "integration/Services/Desktop/DesktopHarness.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Agents/AgentSettings/AgentSettingsModel.h"
#include "Services/AgentConnector/AgentConnector.h"
#include "standin/StandinSessions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

namespace {

using namespace DesktopTesting;
using namespace std::chrono_literals;
using Quorvel::AgentConnector;
using Quorvel::AgentSettingsModel;
using QuorvelStandin::Answer;
using QuorvelStandin::StandinSessions;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;

class AgentSettingsScreenTest : public DesktopHarness {
protected:
    void SetUp() override
    {
        DesktopHarness::SetUp();
        ASSERT_TRUE(tools.isValid());
        toolHome = tools.path() + QStringLiteral("/home");
        agentsDir = tools.path() + QStringLiteral("/agents");
        // The PATH that openTab sets does not name this folder, so the tools are found only if the
        // connector looks for them under the home directory.
        ASSERT_TRUE(QDir().mkpath(toolHome + QStringLiteral("/.local/bin")));
        ASSERT_TRUE(QDir().mkpath(agentsDir));
        // Both tools are copies of one fixture and differ only in their file name.
        for (const char* tool : {"claude", "codex"}) {
            const QString target = toolHome + QStringLiteral("/.local/bin/") + QLatin1String(tool);
            ASSERT_TRUE(QFile::copy(QuorvelTest::fixturesDir() + QStringLiteral("/agents/fake-tool"), target));
            // A copy takes over the permissions of its source, so the right to execute is set here
            // and does not depend on how the fixture was checked out.
            QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        server.sessions();
    }

    void TearDown() override
    {
        // The order follows the pointers: the tab's model in the view points to the connector, and
        // the connector asks the harness's model for the server. Each goes before what it uses.
        view.reset();
        connector.reset();
        DesktopHarness::TearDown();
    }

    QString seed(const QString& device, qint64 secondsAgo, bool canWrite)
    {
        // The age is counted back from the harness's clock in milliseconds: 90 seconds are 90,000
        // ms, and 26 * 3600 seconds put the session 26 hours back, on an earlier day. The returned
        // session id names the row on the tab and the path of the sign-out request.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(now.toUDate()) - secondsAgo * 1000, Qt::UTC);
        return server.sessions().addSession(
            email, {.deviceName = device, .lastActiveAt = at,
                    .agent = StandinSessions::Agent{workspace, QStringLiteral("Acme"), canWrite}});
    }

    // The tab in a window of the settings' width, its model on the fake tools.
    void openTab()
    {
        // Has to come first: the view below takes the model and the desktop as plain pointers.
        start(false);
        AgentConnector::Seams seams;
        seams.server = [this] { return model->server(); };
        // Starts empty, so the connector is handed only the four variables set here and nothing
        // from the environment the tests run in.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), toolHome);
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
        // The same folder that script writes to, so a scripted answer reaches the fake tool.
        environment.insert(QStringLiteral("QUORVEL_FAKE_AGENTS"), agentsDir);
        seams.environment = environment;
        seams.home = toolHome;
        seams.ptyHelper = QCoreApplication::applicationDirPath() + QStringLiteral("/../Quorvel/quorvel-pty");
        connector = std::make_unique<AgentConnector>(seams);

        view = std::make_unique<LoadedView>(QuorvelTest::fixtureUrl(QStringLiteral("views/AgentSettingsHost.qml")),
                                            QuorvelTest::Environment{model.get(), desktop.get()},
                                            QVariantMap{},
                                            QSize(560, 720));
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        tab = qobject_cast<AgentSettingsModel*>(
            view->find<QObject>(QStringLiteral("AgentSettings"))->property("agentSettings").value<QObject*>());
        ASSERT_NE(tab, nullptr);
        // Set before the view is shown. The clock is the one seed counts back from, so ages come
        // out the same on every run; the clipboard does nothing, which leaves the user's own
        // alone; the fixed locale keeps the texts independent of the machine.
        tab->setSeams({.clipboard = [](const QString&) {}, .clock = [this] { return now; },
                       .locale = QLocale(QLocale::English, QLocale::UnitedStates)});
        tab->setConnector(connector.get());
        ASSERT_TRUE(view->show());
    }

    // Both agents' rows use the same names for their parts, so the row is found first and the part
    // only inside it. Null if either is not there.
    QQuickItem* inRow(const QString& row, const QString& name) const
    {
        auto* found = view->find<QQuickItem>(row);
        if (!found) return nullptr;
        return found->findChild<QQuickItem*>(name);
    }

    // A failed check ends this helper, not the test that called it.
    void click(QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible());
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item));
    }

    // For "codex" and "add" this writes codex-add.out with the output and codex-add.status with
    // the exit status as decimal text. It must run before the tool's step does; both files are
    // closed when the function returns.
    void script(const QString& tool, const QString& step, const QByteArray& out, int status)
    {
        QFile o(agentsDir + u'/' + tool + u'-' + step + QStringLiteral(".out"));
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(out);
        QFile s(agentsDir + u'/' + tool + u'-' + step + QStringLiteral(".status"));
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(QByteArray::number(status));
    }

    // Deletes the folder with everything in it when the fixture is destroyed.
    QTemporaryDir tools;
    QString toolHome;
    QString agentsDir;
    std::unique_ptr<AgentConnector> connector;
    std::unique_ptr<LoadedView> view;
    // Belongs to the QML view: set by openTab, and no longer valid once the view is reset.
    AgentSettingsModel* tab = nullptr;
};

} // namespace

TEST_F(AgentSettingsScreenTest, ANewUserConnectsClaudeCodeAndSignsAnAgentOut)
{
    openTab();
    auto* empty = view->find<QQuickItem>(QStringLiteral("emptyText"));
    ASSERT_NE(empty, nullptr);
    // The empty text is read only after the tab has asked the server for the sessions.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("GET", "/api/me/sessions") >= 1; }));
    EXPECT_EQ(empty->property("text").toString(), QStringLiteral("No agent has signed in yet."));

    // The agent signs in through the browser while the tab connects it.
    const QString claude = seed(QStringLiteral("Claude Code on box"), 90, true);
    // Both sessions are added after the tab's first request, so the tab can show them only by
    // loading the list again, which the wait for two agents below relies on.
    seed(QStringLiteral("Codex on box"), 26 * 3600, false);
    auto* connect = inRow(QStringLiteral("agentRow_claude"), QStringLiteral("actionButton"));
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->property("text").toString(), QStringLiteral("Connect"));
    click(connect);
    // The fake tool runs as a real process, hence the long limit. An outcome alone is not enough:
    // the connector must also have stopped working.
    ASSERT_TRUE(runUntil([&] { return connector->outcome() && !connector->working(); }, 30000));
    EXPECT_TRUE(connector->outcome()->ok) << connector->outcome()->message.toStdString();
    EXPECT_TRUE(QFile::exists(toolHome + QStringLiteral("/.claude.json")));
    ASSERT_TRUE(runUntil([&] { return inRow(QStringLiteral("agentRow_claude"), QStringLiteral("addedLabel"))->isVisible(); }));
    // The same button as before the click: its text changes in place once the agent is added.
    EXPECT_EQ(connect->property("text").toString(), QStringLiteral("Sign In Again"));
    auto* status = inRow(QStringLiteral("agentRow_claude"), QStringLiteral("statusText"));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->property("text").toString(), connector->outcome()->message);

    ASSERT_TRUE(runUntil([&] { return tab->agents().count() == 2; }));
    EXPECT_FALSE(empty->isVisible());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("agents-claude-added")).isEmpty());

    // The row's name ends in the session's id, so the click cannot land on the other agent.
    click(inRow(QStringLiteral("signedInRow_") + claude, QStringLiteral("signOutButton")));
    ASSERT_TRUE(runUntil([&] { return tab->agents().count() == 1; }));
    EXPECT_EQ(tab->agents().row(0).name, QStringLiteral("Codex on box"));
    // The server's list shows that exactly this session was revoked and that Codex kept its own.
    EXPECT_EQ(server.sessions().revoked(), QStringList{claude});
}

TEST_F(AgentSettingsScreenTest, ACodexFailureIsRedOnItsRowAndAFailedSignOutShowsUnderTheRows)
{
    const QString claude = seed(QStringLiteral("Claude Code on box"), 300, true);
    seed(QStringLiteral("Codex on box"), 26 * 3600, false);
    // The exit status of 1 is what turns the step into a failure; the text is what the tool
    // prints.
    script(QStringLiteral("codex"), QStringLiteral("add"), "Error: could not write the configuration\n", 1);
    openTab();
    ASSERT_TRUE(runUntil([&] { return tab->agents().count() == 2; }));

    // Taken after the first list has arrived and before the click. A higher count and a signal in
    // the fresh spy therefore belong to the load that this step causes.
    const int loads = server.requestCount("GET", "/api/me/sessions");
    QSignalSpy listed(tab, &AgentSettingsModel::listChanged);
    click(inRow(QStringLiteral("agentRow_codex"), QStringLiteral("actionButton")));
    ASSERT_TRUE(runUntil([&] { return connector->outcome() && !connector->working(); }, 30000));
    EXPECT_FALSE(connector->outcome()->ok);
    // The load at the end of the step has ended (a later success would clear the error below).
    ASSERT_TRUE(runUntil([&] { return server.requestCount("GET", "/api/me/sessions") > loads && !listed.isEmpty(); }));
    auto* codexStatus = inRow(QStringLiteral("agentRow_codex"), QStringLiteral("statusText"));
    ASSERT_TRUE(runUntil([&] { return codexStatus->isVisible(); }));
    EXPECT_TRUE(tab->agentRows().row(1).statusIsError);
    // A failure stays on the row of the agent it happened to.
    EXPECT_FALSE(inRow(QStringLiteral("agentRow_claude"), QStringLiteral("statusText"))->isVisible());

    // Only the DELETE of this one session is made to fail.
    server.script("DELETE", "/api/me/sessions/" + claude.toUtf8(),
                  Answer::problem(500, R"({"status":500,"title":"The server could not sign the agent out."})"));
    click(inRow(QStringLiteral("signedInRow_") + claude, QStringLiteral("signOutButton")));
    auto* error = view->find<QQuickItem>(QStringLiteral("errorUnderRows"));
    ASSERT_TRUE(runUntil([&] { return error->isVisible(); }));
    // The agent is still signed in after the failed request, so its row has to stay.
    EXPECT_EQ(tab->agents().count(), 2);
    EXPECT_EQ(error->property("text").toString(), tab->agentsError());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("agents-codex-failure")).isEmpty());
}
