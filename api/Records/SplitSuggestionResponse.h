#pragma once

#include "Coding/Record.h"
#include "Records/SplitPieceResponse.h"
#include "Records/SplitPromptResponse.h"
#include "Records/SplitStrength.h"
#include "Records/SplitStretchResponse.h"
#include "Records/SplitSuggestionPartResponse.h"
#include "Records/SplitTargetResponse.h"
#include "Records/TimeRangeResponse.h"

namespace QuorvelAPI {

// The server's suggested split of one time entry.
struct SplitSuggestionResponse {
    QString entryId;
    std::vector<SplitSuggestionPartResponse> parts;
    double coverage{}; // share of the entry's time with agent activity, 0 to 1
    std::optional<std::vector<SplitStretchResponse>> stretches; // absent: not cut into stretches
    SplitStrength strength{};
    Instant start;
    Instant end;
    std::vector<SplitPieceResponse> pieces;
    std::vector<TimeRangeResponse> open; // spans no piece covers, in time order
    std::vector<SplitPromptResponse> prompts;
    std::optional<SplitTargetResponse> fallback;

    static constexpr auto fields()
    {
        using S = SplitSuggestionResponse;
        return std::tuple{field("entryId", &S::entryId),
                          field("parts", &S::parts),
                          field("coverage", &S::coverage),
                          field("stretches", &S::stretches),
                          field("strength", &S::strength),
                          field("start", &S::start),
                          field("end", &S::end),
                          field("pieces", &S::pieces),
                          field("open", &S::open),
                          field("prompts", &S::prompts),
                          field("fallback", &S::fallback)};
    }
    QUORVEL_RECORD(SplitSuggestionResponse)
};

} // namespace QuorvelAPI
