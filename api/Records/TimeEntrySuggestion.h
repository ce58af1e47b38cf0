/*
 * Carries the descriptive part of an entry, without id, times or version. Its six members have the
 * same names and types as those in TimeEntryResponse, so values can be copied across one for one.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/TimeShareResponse.h"

namespace QuorvelAPI {

// Entry details offered for a description being typed.
struct TimeEntrySuggestion {
    QString description;
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    std::vector<QString> tagIds;
    bool isBillable{};
    std::vector<TimeShareResponse> shares;

    static constexpr auto fields()
    {
        using S = TimeEntrySuggestion;
        return std::tuple{field("description", &S::description), field("projectId", &S::projectId),
                          field("taskId", &S::taskId),           field("tagIds", &S::tagIds),
                          field("isBillable", &S::isBillable),   field("shares", &S::shares)};
    }
    QUORVEL_RECORD(TimeEntrySuggestion)
};

} // namespace QuorvelAPI
