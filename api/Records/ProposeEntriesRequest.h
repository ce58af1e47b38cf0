#pragma once

#include "Coding/Record.h"
#include "Records/ProposedEntryRequest.h"

namespace QuorvelAPI {

// New entries that an agent proposes.
struct ProposeEntriesRequest {
    std::vector<ProposedEntryRequest> entries;
    std::optional<QString> client; // the proposing agent's name

    static constexpr auto fields()
    {
        using S = ProposeEntriesRequest;
        return std::tuple{field("entries", &S::entries), field("client", &S::client)};
    }
    QUORVEL_RECORD(ProposeEntriesRequest)
};

} // namespace QuorvelAPI
