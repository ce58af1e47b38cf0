#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The body that moves tracked time onto an agreement.
struct AgreementTimeRequest {
    std::optional<QString> from; // day as text
    std::optional<QString> to;   // day as text
    std::optional<QString> taskId;

    static constexpr auto fields()
    {
        using S = AgreementTimeRequest;
        return std::tuple{field("from", &S::from), field("to", &S::to), field("taskId", &S::taskId)};
    }
    QUORVEL_RECORD(AgreementTimeRequest)
};

} // namespace QuorvelAPI
