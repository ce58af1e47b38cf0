/*
 * Holds a start and an end, both plain members; nothing here checks that the end follows the
 * start.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A span of time.
struct TimeRangeResponse {
    Instant start;
    Instant end;

    static constexpr auto fields()
    {
        using S = TimeRangeResponse;
        return std::tuple{field("start", &S::start), field("end", &S::end)};
    }
    QUORVEL_RECORD(TimeRangeResponse)
};

} // namespace QuorvelAPI
