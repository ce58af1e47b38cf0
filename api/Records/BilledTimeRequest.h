#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The body that sets one person's billed time on one day.
struct BilledTimeRequest {
    std::optional<qint64> seconds;

    static constexpr auto fields()
    {
        using S = BilledTimeRequest;
        return std::tuple{field("seconds", &S::seconds)};
    }
    QUORVEL_RECORD(BilledTimeRequest)
};

} // namespace QuorvelAPI
