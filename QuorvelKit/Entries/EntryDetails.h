#pragma once

#include "Coding/Record.h"
#include "Entries/SplitPart.h"
#include "Records/TimeEntryResponse.h"

#include <QJsonValue>

#include <vector>

namespace QuorvelAPI {
struct ProjectResponse;
struct TimeEntrySuggestion;
} // namespace QuorvelAPI

namespace QuorvelKit {

// What an entry is about, apart from its times. `shares` is empty unless the
// entry is split, and then holds two parts or more. An unset billable flag
// means no choice was made; unset, false and true are three values.
struct EntryDetails {
    QString description;
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    std::vector<QString> tagIds;
    std::optional<bool> isBillable;
    std::vector<SplitPart> shares;

    static constexpr auto fields()
    {
        using S = EntryDetails;
        return std::tuple{QuorvelAPI::field("description", &S::description),
                          QuorvelAPI::field("projectId", &S::projectId),
                          QuorvelAPI::field("taskId", &S::taskId),
                          QuorvelAPI::field("tagIds", &S::tagIds),
                          QuorvelAPI::field("isBillable", &S::isBillable),
                          QuorvelAPI::field("shares", &S::shares)};
    }
    QUORVEL_RECORD(EntryDetails)

    // Nothing chosen: what a timer started without details carries.
    static const EntryDetails& empty();

    bool isSplit() const { return shares.size() > 1; }

    // The details with the parts applied; description and tags never change.
    // No parts: no shares. One part: its project, task and billable flag.
    // Two or more: the parts, and the project, task and billable flag of the
    // part with the greatest percent (the first of equals).
    EntryDetails applyingParts(const std::vector<SplitPart>& parts) const;

    // The JSON form, with the caller's date strategy. Reading: "description"
    // and "tagIds" are required, a missing "shares" is the empty list.
    // Throws QuorvelAPI::DecodingError.
    QJsonValue toJson(const QuorvelAPI::CodingOptions& options) const;
    static EntryDetails fromJson(const QJsonValue& json, const QuorvelAPI::CodingOptions& options);
};

// The details of a server entry: its own description, project, task and tags,
// its billable flag (always set), and its parts only when it has two shares
// or more.
EntryDetails details(const QuorvelAPI::TimeEntryResponse& entry);

// The details of a description suggestion: its description, project, task,
// tags and billable flag (set), and with two shares or more one part per
// share without the share's description.
EntryDetails details(const QuorvelAPI::TimeEntrySuggestion& suggestion);

// The JSON object with a missing "shares" given as the empty list; anything
// else unchanged.
QJsonValue withDefaultShares(const QJsonValue& details);

// Readings of the server's records.

// True exactly when the entry has no stop.
bool isRunning(const QuorvelAPI::TimeEntryResponse& entry);

// The entry's length in whole seconds, up to `now` while it runs; a stop
// before the start (or a start after now) counts as 0.
double duration(const QuorvelAPI::TimeEntryResponse& entry, QuorvelAPI::Instant now);

// True exactly when the project has an archive date, also a future one.
bool isArchived(const QuorvelAPI::ProjectResponse& project);

// A suggestion's identity in lists: "description|project|task|" followed by
// its shares as "project/task/percent" joined with ",", absent ids empty.
// Tags and billable flags play no part; nothing is escaped.
QString id(const QuorvelAPI::TimeEntrySuggestion& suggestion);

} // namespace QuorvelKit
