/*
 * Holds one element of SplitSuggestionResponse::parts, with its target, repositories, times and
 * prompt count.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/AgentRepositoryDto.h"
#include "Records/SplitTargetResponse.h"

namespace QuorvelAPI {

// One part of a suggested split: a target with its share of the time.
struct SplitSuggestionPartResponse {
    SplitTargetResponse target;
    // Separate from the single optional repository inside `target`, so a part whose target is a
    // project can still list repositories here.
    std::vector<AgentRepositoryDto> repositories;
    qint64 attentionSeconds{};
    qint64 unattributedSeconds{};
    // A whole number, so rounding can show: three equal parts at 33 add up to 99.
    qint32 percent{};
    qint32 prompts{};

    static constexpr auto fields()
    {
        using S = SplitSuggestionPartResponse;
        return std::tuple{field("target", &S::target),
                          field("repositories", &S::repositories),
                          field("attentionSeconds", &S::attentionSeconds),
                          field("unattributedSeconds", &S::unattributedSeconds),
                          field("percent", &S::percent),
                          field("prompts", &S::prompts)};
    }
    QUORVEL_RECORD(SplitSuggestionPartResponse)
};

} // namespace QuorvelAPI
