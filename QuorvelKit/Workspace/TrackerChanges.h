#pragma once

#include "Entries/EntryChange.h"
#include "Records/TimeEntryResponse.h"

#include <QString>

#include <optional>

namespace QuorvelKit::TrackerChanges {

// The one change each of the tracker's single-entry operations submits. A
// new entry's id is the caller's (newEntryId); an existing entry's id,
// workspace and version are its own.

// A new random UUID in canonical lower-case text.
QString newEntryId();

// A running entry from the details and start, under the workspace.
EntryChange start(const QString& workspaceId, EntryDetails details, QuorvelAPI::Instant start, QString id);
// The running entry stopped at `at`, or at its start when `at` is earlier.
EntryChange stop(const QuorvelAPI::TimeEntryResponse& running, QuorvelAPI::Instant at);
// The entry changed to the request.
EntryChange update(const QuorvelAPI::TimeEntryResponse& entry, EntryRequest request);
// A create under `id` without an existing entry, else an update of it.
EntryChange save(const QString& workspaceId, const std::optional<QuorvelAPI::TimeEntryResponse>& existing,
                 EntryRequest request, QString id);
// A new running entry with the entry's details from `now`.
EntryChange continuing(const QString& workspaceId, const QuorvelAPI::TimeEntryResponse& entry,
                       QuorvelAPI::Instant now, QString id);
// A copy over the same times in the entry's own workspace; none for a
// running entry.
std::optional<EntryChange> duplicate(const QuorvelAPI::TimeEntryResponse& entry, QString id);
EntryChange remove(const QuorvelAPI::TimeEntryResponse& entry);
EntryChange create(const QString& workspaceId, EntryRequest request, QString id);
// A delete under the workspace, with the visible entry's version when there
// is one.
EntryChange removeById(const QString& workspaceId, QString id,
                       const std::optional<QuorvelAPI::TimeEntryResponse>& visible);

} // namespace QuorvelKit::TrackerChanges
