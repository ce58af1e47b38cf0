/*
 * Describes one share of a split entry, with each member optional and paired with its key text in
 * fields().
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One part of a proposed split.
struct ProposedPartRequest {
    std::optional<QString> projectId;
    // A whole number, so a third becomes 33 or 34; no range is checked here.
    std::optional<qint32> percent;
    std::optional<QString> taskId;
    std::optional<QString> description;

    static constexpr auto fields()
    {
        using S = ProposedPartRequest;
        return std::tuple{field("projectId", &S::projectId), field("percent", &S::percent),
                          field("taskId", &S::taskId), field("description", &S::description)};
    }
    QUORVEL_RECORD(ProposedPartRequest)
};

} // namespace QuorvelAPI
