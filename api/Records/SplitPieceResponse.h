#pragma once

#include "Coding/Record.h"
#include "Records/SplitTargetResponse.h"

namespace QuorvelAPI {

// A span of agent activity placed on a target.
struct SplitPieceResponse {
    SplitTargetResponse target;
    Instant start;
    Instant end;

    static constexpr auto fields()
    {
        using S = SplitPieceResponse;
        return std::tuple{field("target", &S::target), field("start", &S::start), field("end", &S::end)};
    }
    QUORVEL_RECORD(SplitPieceResponse)
};

} // namespace QuorvelAPI
