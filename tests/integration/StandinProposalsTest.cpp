// The stand-in's agent proposals through the facade: what it lists, how it
// refuses answers out of turn, and what live sync hears.
#include "integration/OutboxHarness.h"

#include "Proposals/ServerProposals.h"
#include "Records/TimeEntryResponse.h"
#include "Sync/LiveSync.h"
#include "standin/StandinAccount.h"
#include "standin/StandinHub.h"
#include "standin/StandinProposals.h"

namespace {

using namespace OutboxTesting;
using QuorvelKit::APIError;
using QuorvelKit::LiveSync;
using QuorvelKit::SyncChange;
using QuorvelStandin::StandinProposals;

// Exercises agent proposals from both ends: the fixture files them directly with the server, and
// the tests list, apply, discard, reopen and save them through the client. Entry e1 is seeded
// before each test so that a proposal can target an entry that already exists. The live sync tests
// compare what they hear by count and order, so they wait until the connection watches the
// workspace before they cause the first change.
class StandinProposalsTest : public OutboxHarness {
protected:
    void SetUp() override
    {
        OutboxHarness::SetUp();
        // Called for its effect on the server alone, since the result is unused, and before a test
        // sends its first proposal request.
        server.proposals();
        // The entry ends at minute 30. The listing must report that as the original stop, while
        // proposeChange asks for minute 45.
        seed(QStringLiteral("e1"), QStringLiteral("Review"), 0, 30);
    }

    // Leaving out entryId makes this a proposal for a new entry. It gives a start but no stop, so
    // the entry made from it has no stop either.
    QString proposeNew()
    {
        return server.proposals().propose(
            workspace, StandinProposals::Proposal{.fields = QJsonObject{{QStringLiteral("start"), isoText(minute(60))},
                                                                        {QStringLiteral("description"), QStringLiteral("Docs")}},
                                                  .client = QStringLiteral("claude-code"),
                                                  .warnings = {QStringLiteral("Long.")}});
    }
    // Names e1 and carries only the stop, so applying it must leave the description as seeded.
    QString proposeChange()
    {
        return server.proposals().propose(
            workspace,
            StandinProposals::Proposal{.entryId = QStringLiteral("e1"),
                                       .fields = QJsonObject{{QStringLiteral("stop"), isoText(minute(45))}},
                                       .blocking = {QStringLiteral("Locked day.")}});
    }

    // The status a call failed with; 0 when it succeeded.
    int statusOf(QCoro::Task<void>&& task)
    {
        // Only an APIError becomes a status. Any other exception leaves this method, so it can't
        // be mistaken for the 0 of a success.
        try {
            QuorvelTest::waitFor(std::move(task));
        } catch (const APIError& e) {
            return e.status;
        }
        return 0;
    }
};

TEST_F(StandinProposalsTest, ListsWhatAgentsProposedAndSavesWhatIsApplied)
{
    const QString added = proposeNew();
    const QString changed = proposeChange();
    const auto listed = QuorvelTest::waitFor(client->listAgentProposals(workspace));
    // An assertion rather than an expectation, because the lines below index both elements. They
    // come in the order they were proposed.
    ASSERT_EQ(listed.pending.size(), 2u);
    EXPECT_EQ(listed.pending[0].id, added);
    EXPECT_EQ(listed.pending[0].client, QStringLiteral("claude-code"));
    EXPECT_FALSE(listed.pending[0].original);
    EXPECT_EQ(listed.pending[1].entryId, QStringLiteral("e1"));
    // A change carries the entry as it stands before the change, so the stop here is still minute
    // 30 and not the proposed 45.
    ASSERT_TRUE(listed.pending[1].original);
    EXPECT_EQ(listed.pending[1].original->details.description, QStringLiteral("Review"));
    EXPECT_EQ(listed.pending[1].original->stop, minute(30));
    // Issues are kept by proposal id. The flag tells the two kinds apart: false for a warning,
    // true for a blocking one.
    EXPECT_EQ(listed.issues.at(added), (std::vector<QuorvelKit::AgentProposals::Issue>{{QStringLiteral("Long."), false}}));
    EXPECT_EQ(listed.issues.at(changed),
              (std::vector<QuorvelKit::AgentProposals::Issue>{{QStringLiteral("Locked day."), true}}));

    const TimeEntryResponse made = QuorvelTest::waitFor(client->applyAgentProposal(added, workspace));
    EXPECT_EQ(made.description, QStringLiteral("Docs"));
    EXPECT_EQ(made.start, minute(60));
    EXPECT_FALSE(made.stop);
    // Looks the entry up on the server, so the response alone is not taken as proof that it was
    // saved.
    EXPECT_TRUE(serverEntry(made.id));
    // The blocking issue is only reported: applying this proposal succeeds all the same.
    const TimeEntryResponse stopped = QuorvelTest::waitFor(client->applyAgentProposal(changed, workspace));
    EXPECT_EQ(stopped.id, QStringLiteral("e1"));
    EXPECT_EQ(stopped.stop, minute(45));
    EXPECT_EQ(stopped.description, QStringLiteral("Review"));
    EXPECT_TRUE(QuorvelTest::waitFor(client->listAgentProposals(workspace)).pending.empty());
}

TEST_F(StandinProposalsTest, AnswersOutOfTurnAreRefused)
{
    const QString id = proposeNew();
    // The steps share one proposal and each starts from the state the last one left, so their
    // order matters. Saving is refused with 409 while the proposal is discarded, and the same call
    // succeeds once it has been reopened.
    const struct {
        const char* name;
        // Applying returns an entry, so that step wraps it in a coroutine to fit this type. The
        // closures live in the array, and so outlast the coroutines that use their captures.
        std::function<QCoro::Task<void>()> call;
        int status;
    } steps[] = {
        {"reopen, never answered", [&] { return client->reopenAgentProposal(id, workspace); }, 409},
        {"discard", [&] { return client->discardAgentProposal(id, workspace); }, 0},
        {"apply, answered", [&]() -> QCoro::Task<void> { co_await client->applyAgentProposal(id, workspace); }, 409},
        {"save, answered", [&] { return client->markAgentProposalSaved(id, QStringLiteral("e1"), workspace); }, 409},
        {"reopen", [&] { return client->reopenAgentProposal(id, workspace); }, 0},
        {"save", [&] { return client->markAgentProposalSaved(id, QStringLiteral("e1"), workspace); }, 0},
        {"an unknown proposal", [&] { return client->discardAgentProposal(QStringLiteral("nope"), workspace); }, 404},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(statusOf(s.call()), s.status);
    }
    // The last step names another id, so this proposal keeps the outcome of the save before it.
    EXPECT_EQ(server.proposals().outcome(workspace, id), QStringLiteral("saved"));
    EXPECT_EQ(server.proposals().outcomeEntryId(workspace, id), QStringLiteral("e1"));
}

TEST_F(StandinProposalsTest, EveryChangeIsAnnouncedToTheWorkspace)
{
    server.hub();
    LiveSync live(session.get(), client->syncConnection(), &urlSession);
    std::vector<SyncChange> heard;
    QObject::connect(&live, &LiveSync::changed, &live, [&](const SyncChange& change) { heard.push_back(change); });
    live.watch(workspace);
    live.start();
    // A change made before the connection watches the workspace could go unheard. The check for an
    // empty list must come first, as back() needs an element.
    ASSERT_TRUE(runUntil([&] {
        const auto& connections = server.hub().connections();
        return !connections.empty() && connections.back()->watched.contains(workspace);
    }));

    const QString id = proposeNew();
    ASSERT_TRUE(runUntil([&] { return heard.size() == 1; }));
    QuorvelTest::waitFor(client->applyAgentProposal(id, workspace));
    QuorvelTest::waitFor(client->reopenAgentProposal(id, workspace));
    // One announcement came from proposing. Applying adds two, one for the entries and one for the
    // proposal, and reopening adds one: 1 + 2 + 1 = 4.
    ASSERT_TRUE(runUntil([&] { return heard.size() == 4; }));
    const QString user = QStringLiteral("ann@example.com");
    // The proposal was filed on the server without a signed-in caller, so the first change names
    // no user. The other three come from client calls and carry the user's address.
    EXPECT_EQ(heard, (std::vector<SyncChange>{{QStringLiteral("agentProposals"), workspace, std::nullopt},
                                              {QStringLiteral("entries"), workspace, user},
                                              {QStringLiteral("agentProposals"), workspace, user},
                                              {QStringLiteral("agentProposals"), workspace, user}}));
    live.stop();
}

TEST_F(StandinProposalsTest, WithAccountsTheAnnouncementsNameTheUserAsItsRecordDoes)
{
    // The account part in use: the user is the id that /api/me gives, which
    // is what the app compares a change's user with.
    const QString user = server.account().record(QStringLiteral("ann@example.com")).value(QLatin1String("id")).toString();
    // A missing id would read as an empty string, so this stops the test before it compares users
    // with nothing.
    ASSERT_FALSE(user.isEmpty());
    server.hub();
    LiveSync live(session.get(), client->syncConnection(), &urlSession);
    std::vector<SyncChange> heard;
    QObject::connect(&live, &LiveSync::changed, &live, [&](const SyncChange& change) { heard.push_back(change); });
    live.watch(workspace);
    live.start();
    ASSERT_TRUE(runUntil([&] {
        const auto& connections = server.hub().connections();
        return !connections.empty() && connections.back()->watched.contains(workspace);
    }));

    QuorvelTest::waitFor(client->applyAgentProposal(proposeNew(), workspace));
    // Proposing gives the first change and applying the next two. Those two, at indexes 1 and 2,
    // are the ones that name a user.
    ASSERT_TRUE(runUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard.at(1), (SyncChange{QStringLiteral("entries"), workspace, user}));
    EXPECT_EQ(heard.at(2), (SyncChange{QStringLiteral("agentProposals"), workspace, user}));
    live.stop();
}

} // namespace
