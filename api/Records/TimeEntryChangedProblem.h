#pragma once

#include "Coding/Record.h"
#include "Records/TimeEntryResponse.h"

namespace QuorvelAPI {

// The 412 refusal of a change made against an entry's stale version; holds
// the entry as the server now has it.
struct TimeEntryChangedProblem {
    QString _type; // key "type"
    QString title;
    qint32 status{};
    std::optional<QString> detail;
    TimeEntryResponse current;

    static constexpr auto fields()
    {
        using S = TimeEntryChangedProblem;
        return std::tuple{field("type", &S::_type), field("title", &S::title), field("status", &S::status),
                          field("detail", &S::detail), field("current", &S::current)};
    }
    QUORVEL_RECORD(TimeEntryChangedProblem)
};

} // namespace QuorvelAPI
