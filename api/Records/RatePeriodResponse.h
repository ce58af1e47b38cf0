#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One period of a rate's history: the rate that applies from a day on.
struct RatePeriodResponse {
    QString id;
    std::optional<QString> effectiveFrom; // day as text
    std::optional<double> amount;

    static constexpr auto fields()
    {
        using S = RatePeriodResponse;
        return std::tuple{field("id", &S::id), field("effectiveFrom", &S::effectiveFrom), field("amount", &S::amount)};
    }
    QUORVEL_RECORD(RatePeriodResponse)
};

} // namespace QuorvelAPI
