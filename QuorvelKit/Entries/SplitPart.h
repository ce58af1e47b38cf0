#pragma once

#include "Coding/Record.h"
#include "Records/TimeEntryResponse.h"

#include <vector>

namespace QuorvelKit {

// One part of a split entry. The percents of an entry's parts add up to 100.
// JSON: "projectId", "taskId" and "description" only when present;
// "isBillable" and "percent" always, and required when read.
struct SplitPart {
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    bool isBillable{};
    qint64 percent{};
    std::optional<QString> description; // absent: the entry's description serves

    static constexpr auto fields()
    {
        using S = SplitPart;
        return std::tuple{QuorvelAPI::field("projectId", &S::projectId), QuorvelAPI::field("taskId", &S::taskId),
                          QuorvelAPI::field("isBillable", &S::isBillable), QuorvelAPI::field("percent", &S::percent),
                          QuorvelAPI::field("description", &S::description)};
    }
    QUORVEL_RECORD(SplitPart)
};

// True when the entry has more than one share.
bool isSplit(const QuorvelAPI::TimeEntryResponse& entry);

// The entry's parts: one per share when it has two or more, else one part of
// 100 % from the entry's own project, task and billable flag.
std::vector<SplitPart> splitParts(const QuorvelAPI::TimeEntryResponse& entry);

} // namespace QuorvelKit
