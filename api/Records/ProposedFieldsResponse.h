#pragma once

#include "Coding/Record.h"
#include "Records/ProposedWorkResponse.h"

namespace QuorvelAPI {

// The values a proposal proposes; an absent field is not proposed.
struct ProposedFieldsResponse {
    std::optional<Instant> start;
    std::optional<Instant> stop;
    std::optional<QString> description;
    std::optional<ProposedWorkResponse> work;

    static constexpr auto fields()
    {
        using S = ProposedFieldsResponse;
        return std::tuple{field("start", &S::start), field("stop", &S::stop), field("description", &S::description),
                          field("work", &S::work)};
    }
    QUORVEL_RECORD(ProposedFieldsResponse)
};

} // namespace QuorvelAPI
