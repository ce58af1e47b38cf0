#pragma once

#include "Proposals/AgentProposal.h"
#include "Proposals/AgentProposals.h"

#include <QHashFunctions>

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

    // Both fields in order: the proposals as records, the issues by id.
    friend bool operator==(const ServerProposals&, const ServerProposals&) = default;

    // From the answer's `pending` list. A share list of fewer than two
    // becomes no shares. An id that occurs twice keeps both proposals; the
    // issues of its last occurrence are kept.
    static ServerProposals fromPending(const std::vector<QuorvelAPI::AgentProposalResponse>& pending);
};

// Agrees with equality: the proposals in order, then each id and its issues.
size_t qHash(const ServerProposals& proposals, size_t seed = 0);

} // namespace QuorvelKit
