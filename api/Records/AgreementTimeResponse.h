#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The answer of moving time onto an agreement.
struct AgreementTimeResponse {
    qint32 count{}; // as the server reports it

    static constexpr auto fields()
    {
        using S = AgreementTimeResponse;
        return std::tuple{field("count", &S::count)};
    }
    QUORVEL_RECORD(AgreementTimeResponse)
};

} // namespace QuorvelAPI
