#pragma once

#include "Coding/Record.h"
#include "Records/SplitTargetResponse.h"

namespace QuorvelAPI {

// A prompt sent to an agent, and the target it counts for.
struct SplitPromptResponse {
    SplitTargetResponse target;
    Instant at;

    static constexpr auto fields()
    {
        using S = SplitPromptResponse;
        return std::tuple{field("target", &S::target), field("at", &S::at)};
    }
    QUORVEL_RECORD(SplitPromptResponse)
};

} // namespace QuorvelAPI
