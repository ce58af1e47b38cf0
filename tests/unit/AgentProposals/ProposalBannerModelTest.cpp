// Who the banner names and what it says of them: the one client every
// waiting proposal names, "An agent" when none names one, "Your agents" as
// soon as two different names (or a name and no name) occur. The review's
// title names its proposers by the same count of names.
#include "AgentProposals/ProposalBannerModel.h"
#include "AgentProposals/ProposalReviewModel.h"
#include "Proposals/AgentProposal.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using QuorvelKit::AgentProposal;
using Quorvel::ProposalBannerModel;
using Quorvel::ProposalReviewModel;

namespace {

// A proposal from `client` (none for nullopt); a change when `entryId` is set.
AgentProposal proposalFrom(std::optional<QString> client, std::optional<QString> entryId = std::nullopt)
{
    // Numbers the ids across the whole run, so no two proposals made here share one. An id depends
    // on what ran before, so don't compare against a fixed one.
    static int serial = 0;
    return AgentProposal{.id = QStringLiteral("p%1").arg(++serial), .entryId = std::move(entryId), .client = std::move(client)};
}

const QString codex = QStringLiteral("Codex");
const QString claude = QStringLiteral("Claude Code");
const QString cursor = QStringLiteral("Cursor");

TEST(ProposalBanner, NamesTheOneProposerOrItsAgents)
{
    struct Case {
        const char* name;
        std::vector<std::optional<QString>> clients;
        QString subject;
    };
    // An empty client counts as no client: an empty one beside none is still one proposer. A name
    // beside none makes two, in either order. Codex twice around Claude Code would pass for one
    // proposer if just the first and last were compared.
    const Case cases[] = {
        // One proposer.
        {"one proposal from Codex", {codex}, codex},
        {"three proposals, all from Codex", {codex, codex, codex}, codex},
        {"one proposal without a client", {std::nullopt}, QStringLiteral("An agent")},
        {"one proposal whose client is empty", {QString()}, QStringLiteral("An agent")},
        {"an empty client and no client", {QString(), std::nullopt}, QStringLiteral("An agent")},
        {"three proposals, none with a client", {std::nullopt, std::nullopt, std::nullopt}, QStringLiteral("An agent")},
        // Two proposers.
        {"Codex and Claude Code", {codex, claude}, QStringLiteral("Your agents")},
        {"Codex, then one without a client", {codex, std::nullopt}, QStringLiteral("Your agents")},
        {"one without a client, then Codex", {std::nullopt, codex}, QStringLiteral("Your agents")},
        {"Codex twice around Claude Code", {codex, claude, codex}, QStringLiteral("Your agents")},
        // Many proposers.
        {"Codex, Claude Code and Cursor", {codex, claude, cursor}, QStringLiteral("Your agents")},
        {"three names and one without", {cursor, std::nullopt, codex, claude}, QStringLiteral("Your agents")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AgentProposal> proposals;
        // Without an entry id these are all new entries; telling new entries from changes is left
        // to the next test.
        for (const auto& client : c.clients) proposals.push_back(proposalFrom(client));
        EXPECT_EQ(ProposalBannerModel::subject(proposals), c.subject);
    }
}

// A proposal with an entry id is counted as a change, one without as a new entry.
TEST(ProposalBanner, SaysWhoProposedWhat)
{
    struct Case {
        const char* name;
        std::vector<AgentProposal> proposals;
        QString headline;
    };
    const QString e1 = QStringLiteral("e1"), e2 = QStringLiteral("e2");
    // New entries are named before changes whatever order they came in: a change, a new entry and
    // a change read as 1 new entry and 2 changes. A kind with none is left out. Changes are
    // counted by proposal, not by entry, so two agents changing e1 make 2 changes.
    const Case cases[] = {
        {"nothing waiting: no banner", {}, QString()},
        {"one new entry from Codex", {proposalFrom(codex)}, QStringLiteral("Codex proposed 1 new entry.")},
        {"one change without a client", {proposalFrom(std::nullopt, e1)}, QStringLiteral("An agent proposed 1 change.")},
        {"Codex: two new entries and a change",
         {proposalFrom(codex), proposalFrom(codex, e1), proposalFrom(codex)},
         QStringLiteral("Codex proposed 2 new entries and 1 change.")},
        {"Codex: one new entry and two changes",
         {proposalFrom(codex, e1), proposalFrom(codex), proposalFrom(codex, e2)},
         QStringLiteral("Codex proposed 1 new entry and 2 changes.")},
        {"two changes of one entry from two agents",
         {proposalFrom(codex, e1), proposalFrom(claude, e1)},
         QStringLiteral("Your agents proposed 2 changes.")},
        {"three agents, three new entries",
         {proposalFrom(codex), proposalFrom(claude), proposalFrom(cursor)},
         QStringLiteral("Your agents proposed 3 new entries.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProposalBannerModel::headlineFor(c.proposals), c.headline);
        // An empty headline means no banner, so the detail would have nothing to follow. Otherwise
        // the two are joined directly, which is why the detail must bring its own leading space.
        if (!c.headline.isEmpty()) {
            EXPECT_EQ(ProposalBannerModel::headlineFor(c.proposals) + ProposalBannerModel::detail(),
                      c.headline + QStringLiteral(" Nothing is saved until you add it."));
        }
    }
}

// Differs from the banner where no name is known: a lone nameless proposal is "An agent" there but
// "your agents" here.
TEST(ProposalReviewTitle, NamesTheOneClientOfWhatIsListedAndSaved)
{
    struct Case {
        const char* name;
        std::vector<std::optional<QString>> clients; // waiting ones, then saved ones
        QString title;
    };
    // An empty name belongs with the missing ones, so it must not yield a title that breaks off
    // after "Proposed by". An empty list is valid input too and gets the general title.
    const Case cases[] = {
        {"all from Codex", {codex, codex, codex}, QStringLiteral("Proposed by Codex")},
        {"one from Codex", {codex}, QStringLiteral("Proposed by Codex")},
        {"nothing listed", {}, QStringLiteral("Proposed by your agents")},
        {"two names", {codex, claude}, QStringLiteral("Proposed by your agents")},
        {"three names", {codex, claude, cursor}, QStringLiteral("Proposed by your agents")},
        {"a name and no name", {codex, std::nullopt}, QStringLiteral("Proposed by your agents")},
        {"no name at all", {std::nullopt, std::nullopt}, QStringLiteral("Proposed by your agents")},
        {"an empty name", {QString()}, QStringLiteral("Proposed by your agents")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AgentProposal> proposals;
        // Waiting and saved proposals go in as one flat list with nothing to tell them apart, so a
        // saved one from another client changes the title just as a waiting one would.
        for (const auto& client : c.clients) proposals.push_back(proposalFrom(client));
        EXPECT_EQ(ProposalReviewModel::titleFor(proposals), c.title);
    }
}

} // namespace
