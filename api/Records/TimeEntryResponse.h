/*
 * Holds one time entry as plain values and lists each member with its key in fields(), so generic
 * code can walk the record without naming its members.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/TimeShareResponse.h"

namespace QuorvelAPI {

// A time entry as the server stores it. No `stop` while it runs.
struct TimeEntryResponse {
    QString id;
    QString workspaceId;
    QString description;
    // The optionals keep "no project" and "no task" apart from an id that is an empty string.
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    std::vector<QString> tagIds;
    bool isBillable{};
    Instant start;
    std::optional<Instant> stop;
    std::vector<TimeShareResponse> shares;
    QString version; // opaque; sent back as If-Match

    // Code that works through this tuple cannot see a member missing from it, so a new member
    // needs an entry here too.
    static constexpr auto fields()
    {
        using S = TimeEntryResponse;
        return std::tuple{field("id", &S::id),
                          field("workspaceId", &S::workspaceId),
                          field("description", &S::description),
                          field("projectId", &S::projectId),
                          field("taskId", &S::taskId),
                          field("tagIds", &S::tagIds),
                          field("isBillable", &S::isBillable),
                          field("start", &S::start),
                          field("stop", &S::stop),
                          field("shares", &S::shares),
                          field("version", &S::version)};
    }
    QUORVEL_RECORD(TimeEntryResponse)
};

} // namespace QuorvelAPI
