// The count phrase shared by the banner, the review's header and the menu-bar
// panel.
#include "Proposals/AgentProposal.h"
#include "Proposals/ProposalsSummary.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

namespace {

std::vector<AgentProposal> waitingProposals(int newEntries, int changes)
{
    std::vector<AgentProposal> list;
    for (int i = 0; i < newEntries; ++i) list.push_back(AgentProposal{.id = QStringLiteral("n%1").arg(i)});
    for (int i = 0; i < changes; ++i)
        list.push_back(AgentProposal{.id = QStringLiteral("c%1").arg(i), .entryId = QStringLiteral("e%1").arg(i)});
    return list;
}

TEST(ProposalsSummary, CountsNewEntriesThenChanges)
{
    struct Case {
        int newEntries;
        int changes;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "Nothing waiting"},
        {1, 0, "1 new entry"},
        {0, 1, "1 change"},
        {0, 2, "2 changes"},
        {0, 3, "3 changes"},
        {2, 0, "2 new entries"},
        {5, 1, "5 new entries and 1 change"},
        {1, 2, "1 new entry and 2 changes"},
        {12, 1, "12 new entries and 1 change"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(proposalsSummary(waitingProposals(c.newEntries, c.changes)), QString::fromUtf8(c.text));
    }
}

TEST(ProposalsSummary, OrderDoesNotMatterAndAnEntryIdIsEnoughForAChange)
{
    // The change's entry is known to no tracker: it counts as a change all the same.
    std::vector<AgentProposal> list = waitingProposals(1, 1);
    std::reverse(list.begin(), list.end());
    EXPECT_EQ(proposalsSummary(list), QStringLiteral("1 new entry and 1 change"));
}

} // namespace
