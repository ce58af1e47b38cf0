#pragma once

#include "Coding/Record.h"
#include "Records/ProposedPartRequest.h"

namespace QuorvelAPI {

// A change of an existing entry that an agent proposes; absent fields are
// not part of the change. `start` and `stop` are texts, carried unchanged.
struct ProposedChangeRequest {
    QString id;
    std::optional<QString> start;
    std::optional<QString> stop;
    std::optional<QString> description;
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    std::optional<std::vector<ProposedPartRequest>> split;
    std::optional<QString> reason;

    static constexpr auto fields()
    {
        using S = ProposedChangeRequest;
        return std::tuple{field("id", &S::id),
                          field("start", &S::start),
                          field("stop", &S::stop),
                          field("description", &S::description),
                          field("projectId", &S::projectId),
                          field("taskId", &S::taskId),
                          field("split", &S::split),
                          field("reason", &S::reason)};
    }
    QUORVEL_RECORD(ProposedChangeRequest)
};

} // namespace QuorvelAPI
