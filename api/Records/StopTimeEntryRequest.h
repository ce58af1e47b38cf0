#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The body that stops a running entry.
struct StopTimeEntryRequest {
    std::optional<Instant> stop;

    static constexpr auto fields() { return std::tuple{field("stop", &StopTimeEntryRequest::stop)}; }
    QUORVEL_RECORD(StopTimeEntryRequest)
};

} // namespace QuorvelAPI
