#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A submitted proposal item that the server refused.
struct ProposalRefusalResponse {
    qint32 index{}; // position in the request's entries or changes
    std::optional<QString> id;
    QString reason;

    static constexpr auto fields()
    {
        using S = ProposalRefusalResponse;
        return std::tuple{field("index", &S::index), field("id", &S::id), field("reason", &S::reason)};
    }
    QUORVEL_RECORD(ProposalRefusalResponse)
};

} // namespace QuorvelAPI
