#pragma once

#include "Proposals/AgentProposal.h"
#include "Proposals/AgentProposals.h"

#include <map>
#include <vector>

namespace QuorvelAPI {
struct AgentProposalResponse;
}

namespace QuorvelKit {

// One load of a workspace's waiting proposals: in the server's order, and
// for each its issues (blocking ones first, then warnings; an empty list
// when it has none).
struct ServerProposals {
    std::vector<AgentProposal> pending;
    std::map<QString, std::vector<AgentProposals::Issue>> issues;

    friend bool operator==(const ServerProposals&, const ServerProposals&) = default;

    // From the answer's `pending` list. A share list of fewer than two
    // becomes no shares. An id that occurs twice keeps both proposals; the
    // issues of its last occurrence are kept.
    static ServerProposals fromPending(const std::vector<QuorvelAPI::AgentProposalResponse>& pending);
};

} // namespace QuorvelKit
