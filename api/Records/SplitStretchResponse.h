#pragma once

#include "Coding/Record.h"
#include "Records/SplitTargetResponse.h"

namespace QuorvelAPI {

// One consecutive stretch of a range, given to one target. Shaped like
// SplitPieceResponse, but a type of its own.
struct SplitStretchResponse {
    SplitTargetResponse target;
    Instant start;
    Instant end;

    static constexpr auto fields()
    {
        using S = SplitStretchResponse;
        return std::tuple{field("target", &S::target), field("start", &S::start), field("end", &S::end)};
    }
    QUORVEL_RECORD(SplitStretchResponse)
};

} // namespace QuorvelAPI
