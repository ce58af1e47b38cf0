/*
 * Holds one span of time with project ids, a count of seconds and two optional lists that break it
 * down.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/SplitStretchResponse.h"
#include "Records/SplitSuggestionPartResponse.h"

namespace QuorvelAPI {

// A stretch of agent activity that no time entry covers.
struct UntrackedTimeResponse {
    Instant start;
    Instant end;
    std::vector<QString> projectIds;
    qint64 unlinkedSeconds{};
    // Test both lists for a value before reading them: an absent list and a present but empty one
    // are different states, while projectIds can only be empty.
    std::optional<std::vector<SplitSuggestionPartResponse>> parts;
    std::optional<std::vector<SplitStretchResponse>> stretches;

    static constexpr auto fields()
    {
        using S = UntrackedTimeResponse;
        return std::tuple{field("start", &S::start),
                          field("end", &S::end),
                          field("projectIds", &S::projectIds),
                          field("unlinkedSeconds", &S::unlinkedSeconds),
                          field("parts", &S::parts),
                          field("stretches", &S::stretches)};
    }
    QUORVEL_RECORD(UntrackedTimeResponse)
};

} // namespace QuorvelAPI
