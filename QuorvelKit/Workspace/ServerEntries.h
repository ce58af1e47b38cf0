#pragma once

#include "Coding/Instant.h"
#include "Records/TimeEntryResponse.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace QuorvelKit {

struct EntryChange;

// What one workspace's tracker knows of the server: the entries of the ranges
// fetched so far, exactly as the server sent them, and the server's running
// entry (of any workspace). A plain value; the tracker folds the server's
// answers into a copy and then takes it whole (a fetched range it folds in
// place, after replaceChanges said it changes something), so its signals
// always describe a finished state.
struct ServerEntries {
    using EntryList = std::vector<QuorvelAPI::TimeEntryResponse>;

    // The workspace whose entries are listed.
    QString workspaceId;
    EntryList entries;
    std::optional<QuorvelAPI::TimeEntryResponse> running;

    // Folds a fetched range [from, to): entries that start inside it are
    // replaced by the fetched ones (so entries deleted elsewhere vanish),
    // entries outside it stay unless the fetch lists their id, and the
    // fetched ones follow in the server's order.
    void replace(EntryList fetched, QuorvelAPI::Instant from, QuorvelAPI::Instant to);
    // Whether `replace` with the same arguments would change the entries;
    // nothing is copied (an entry that keeps its place is not even compared).
    bool replaceChanges(const EntryList& fetched, QuorvelAPI::Instant from, QuorvelAPI::Instant to) const;
    // Replaces the first entry with the id in place, else appends it when it
    // is this workspace's.
    void upsert(const QuorvelAPI::TimeEntryResponse& entry);
    // The entry as the server holds it now (an update's answer, a
    // conflict's current entry): upserted, and the running entry while it
    // has no stop; a stopped version of the running entry ends it.
    void applyServerEntry(const QuorvelAPI::TimeEntryResponse& entry);
    // The server's answer to a sent change. A create's answer is upserted; a
    // running one becomes the running entry and closes the one that ran
    // before at max(its start, min(now, the new start)). An update's or a
    // stop's answer is applyServerEntry'd. A delete removes its id, answer
    // or not. A change without an answer (but a delete) changes nothing.
    void applySent(const EntryChange& change, const std::optional<QuorvelAPI::TimeEntryResponse>& answer,
                   QuorvelAPI::Instant now);
    // Entries with the ids leave the list, and the running entry when it has
    // one of them.
    void remove(const QSet<QString>& ids);

    friend bool operator==(const ServerEntries&, const ServerEntries&) = default;
};

} // namespace QuorvelKit
