#pragma once

#include <QString>

#include <vector>

namespace QuorvelKit {

struct AgentProposal;

// The count phrase of a list of proposals, as the banner, the review's header
// and the menu-bar panel show it: "1 new entry", "3 changes", "2 new entries
// and 1 change"; "Nothing waiting" for none. A proposal with an entry id is a
// change, whether or not the tracker holds that entry. Pure.
QString proposalsSummary(const std::vector<AgentProposal>& proposals);

} // namespace QuorvelKit
