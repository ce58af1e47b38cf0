#pragma once

#include "Coding/Record.h"
#include "Records/ProposedPartRequest.h"

namespace QuorvelAPI {

// A new entry that an agent proposes. `start` and `stop` are the proposer's
// texts, carried unchanged.
struct ProposedEntryRequest {
    QString start;
    QString stop;
    std::optional<QString> description;
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    std::optional<std::vector<ProposedPartRequest>> split;
    std::optional<QString> reason;

    static constexpr auto fields()
    {
        using S = ProposedEntryRequest;
        return std::tuple{field("start", &S::start),         field("stop", &S::stop),
                          field("description", &S::description), field("projectId", &S::projectId),
                          field("taskId", &S::taskId),       field("split", &S::split),
                          field("reason", &S::reason)};
    }
    QUORVEL_RECORD(ProposedEntryRequest)
};

} // namespace QuorvelAPI
