#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The body that describes one person's billed day.
struct BilledDayDescriptionRequest {
    QString description;

    static constexpr auto fields()
    {
        using S = BilledDayDescriptionRequest;
        return std::tuple{field("description", &S::description)};
    }
    QUORVEL_RECORD(BilledDayDescriptionRequest)
};

} // namespace QuorvelAPI
