#pragma once

#include "Coding/Record.h"
#include "Records/ProposedChangeRequest.h"

namespace QuorvelAPI {

// Changes of existing entries that an agent proposes.
struct ProposeChangesRequest {
    std::vector<ProposedChangeRequest> changes;
    std::optional<QString> client; // the proposing agent's name

    static constexpr auto fields()
    {
        using S = ProposeChangesRequest;
        return std::tuple{field("changes", &S::changes), field("client", &S::client)};
    }
    QUORVEL_RECORD(ProposeChangesRequest)
};

} // namespace QuorvelAPI
