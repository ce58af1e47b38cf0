// The Agents tab's rows for each state of the connector, and the signed-in
// agents' order, names and detail lines.
#include "AgentConnections/AgentConnections.h"
#include "Agents/AgentSettings/AgentSettingsModel.h"
#include "Records/SessionResponse.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using Quorvel::AgentConnector;
using Quorvel::AgentSettingsModel;
using Quorvel::AgentSettingsRow;
using Agent = AgentConnector::Agent;
using ConnectorStep = AgentConnector::Step;
using QuorvelAPI::AgentAccessResponse;
using QuorvelAPI::Instant;
using QuorvelAPI::SessionResponse;

namespace {

// Shared by the rows and by the expected commands, so both are built for the same endpoint.
const QUrl serverEndpoint = QuorvelKit::AgentConnections::mcpEndpoint(QUrl(QStringLiteral("https://time.example/")));

// The step and the outcome default to none, so an idle row needs only the agent and the set of
// connected ones.
AgentSettingsRow agentRowFor(Agent agent, std::set<Agent> connected, std::optional<AgentConnector::Working> working = {},
                     std::optional<AgentConnector::Outcome> outcome = {})
{
    return AgentSettingsModel::agentRow(agent, connected, working, outcome, serverEndpoint, {});
}

// Takes the last activity in seconds and converts it to the milliseconds Instant expects. Leaving
// the agent unset makes a session that doesn't belong to an agent.
SessionResponse signedInSession(const char* id, qint64 lastActive, std::optional<AgentAccessResponse> agent,
                        std::optional<QString> device = std::nullopt)
{
    SessionResponse s;
    s.id = QString::fromLatin1(id);
    s.deviceName = std::move(device);
    s.lastActiveAt = Instant::fromMillis(lastActive * 1000);
    s.agent = std::move(agent);
    return s;
}

} // namespace

TEST(AgentSettingsRows, IdleRowsOfferTheirCommandsAndConnectOrSignInAgain)
{
    const AgentSettingsRow claude = agentRowFor(Agent::claude, {});
    EXPECT_EQ(claude.title, QStringLiteral("Claude Code"));
    EXPECT_FALSE(claude.added);
    EXPECT_FALSE(claude.working);
    EXPECT_EQ(claude.copyTitle, QStringLiteral("Copy Commands"));
    EXPECT_EQ(claude.actionTitle, QStringLiteral("Connect"));
    EXPECT_TRUE(claude.actionEnabled);
    EXPECT_TRUE(claude.status.isEmpty());
    EXPECT_EQ(claude.commands, AgentConnector::copyCommands(serverEndpoint, Agent::claude));

    // Membership in the connected set alone turns the row into an added one, and its action from
    // connecting into signing in again.
    const AgentSettingsRow codex = agentRowFor(Agent::codex, {Agent::codex});
    EXPECT_TRUE(codex.added);
    EXPECT_EQ(codex.actionTitle, QStringLiteral("Sign In Again"));
}

// One running step affects both rows: its own row shows the progress line, and the other row loses
// its action while keeping an empty status.
TEST(AgentSettingsRows, StepsShowCancelAndTheirLineAndDisableTheOtherRowsAction)
{
    const AgentConnector::Working adding{Agent::claude, ConnectorStep::adding};
    const AgentSettingsRow claude = agentRowFor(Agent::claude, {}, adding);
    EXPECT_TRUE(claude.working);
    EXPECT_EQ(claude.status, QStringLiteral("Adding to Claude Code…"));
    EXPECT_FALSE(claude.statusIsError);

    const AgentSettingsRow codex = agentRowFor(Agent::codex, {}, adding);
    EXPECT_FALSE(codex.working);
    EXPECT_FALSE(codex.actionEnabled);
    EXPECT_EQ(codex.copyTitle, QStringLiteral("Copy Commands")); // copying stays possible
    EXPECT_TRUE(codex.status.isEmpty());

    // The line depends on the step, not on whether the agent was connected before: signing in
    // points to the browser, adding names the agent.
    const AgentSettingsRow signingIn = agentRowFor(Agent::codex, {Agent::codex}, AgentConnector::Working{Agent::codex, ConnectorStep::signingIn});
    EXPECT_TRUE(signingIn.working);
    EXPECT_EQ(signingIn.status, QStringLiteral("Finish signing in in your browser."));
    EXPECT_EQ(agentRowFor(Agent::codex, {}, AgentConnector::Working{Agent::codex, ConnectorStep::adding}).status,
              QStringLiteral("Adding to Codex…"));
}

// An outcome carries the agent it belongs to, and a row ignores one that names another agent.
// Success and failure both show the message; only the error flag differs.
TEST(AgentSettingsRows, AnOutcomeShowsOnItsOwnRowOnlyAndInRedWhenItFailed)
{
    const AgentConnector::Outcome failed{Agent::codex, false, QStringLiteral("Codex isn't installed.")};
    const AgentSettingsRow codex = agentRowFor(Agent::codex, {}, std::nullopt, failed);
    EXPECT_EQ(codex.status, failed.message);
    EXPECT_TRUE(codex.statusIsError);
    EXPECT_TRUE(codex.statusIsOutcome);
    EXPECT_TRUE(agentRowFor(Agent::claude, {}, std::nullopt, failed).status.isEmpty());

    const AgentConnector::Outcome ok{Agent::claude, true, QStringLiteral("Claude Code is connected.")};
    const AgentSettingsRow claude = agentRowFor(Agent::claude, {Agent::claude}, std::nullopt, ok);
    EXPECT_EQ(claude.status, ok.message);
    EXPECT_FALSE(claude.statusIsError);

    // While a step of the agent runs, the step's line replaces the outcome.
    EXPECT_EQ(agentRowFor(Agent::codex, {}, AgentConnector::Working{Agent::codex, ConnectorStep::adding}, failed).status,
              QStringLiteral("Adding to Codex…"));
}

// The device session is dropped although it is the newest at 500. Of the rest, b and d tie at 300
// and a and c at 100; ties keep their input order, which an unstable sort would not guarantee.
TEST(AgentSettingsRows, KeepsAgentsOnlyNewestFirstAndStable)
{
    const AgentAccessResponse access{QStringLiteral("w"), QStringLiteral("Acme"), false};
    const auto kept = AgentSettingsModel::signedInAgents(
        {signedInSession("device", 500, std::nullopt), signedInSession("a", 100, access), signedInSession("b", 300, access),
         signedInSession("c", 100, access), signedInSession("d", 300, access)});
    QStringList ids;
    for (const auto& s : kept) ids << s.id;
    EXPECT_EQ(ids, (QStringList{"b", "d", "a", "c"}));
}

TEST(AgentSettingsRows, NamesAndDetailLines)
{
    // Locale, zone and current time are all passed in, so the expected texts don't depend on the
    // machine running the test.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const qint64 now = 1'780'000'000;
    const Instant at = Instant::fromMillis(now * 1000);
    const QString zone = QStringLiteral("Europe/Berlin");
    // The chosen moment is 22:26 in Berlin, so 26 hours earlier is 20:26 on the previous calendar
    // day and reads as yesterday.
    const auto readOnly = signedInSession("a", now - 26 * 3600, AgentAccessResponse{QStringLiteral("w"), QStringLiteral("Acme"), false});
    EXPECT_EQ(AgentSettingsModel::signedInDetail(readOnly, at, english, zone),
              QStringLiteral("Acme · Read only · Last used yesterday"));
    // The last member of the access record decides between read only and read and write; 300
    // seconds make 5 minutes.
    const auto readWrite = signedInSession("b", now - 300, AgentAccessResponse{QStringLiteral("w"), QStringLiteral("Acme"), true},
                                   QStringLiteral("Claude Code on box"));
    EXPECT_EQ(AgentSettingsModel::signedInDetail(readWrite, at, english, zone),
              QStringLiteral("Acme · Read and write · Last used 5 minutes ago"));
    // The device name is used when there is one, with "Agent" as the fallback.
    EXPECT_EQ(AgentSettingsModel::signedInName(readWrite), QStringLiteral("Claude Code on box"));
    EXPECT_EQ(AgentSettingsModel::signedInName(readOnly), QStringLiteral("Agent"));
    // Without agent access, the workspace and access parts are left out together with their
    // separators, and 60 seconds give the singular minute.
    EXPECT_EQ(AgentSettingsModel::signedInDetail(signedInSession("c", now - 60, std::nullopt), at, english, zone),
              QStringLiteral("Last used 1 minute ago"));
}
