#pragma once

#include "Entries/EntryRequest.h"
#include "Records/TimeEntryResponse.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <vector>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

// What one saved split changed, so it can be undone: the entry as it was
// before the save (none when the save only created entries), exactly as the
// caller passed it in, and the ids of the entries the save created, in the
// order they were saved. Made only by the split applier; never changes.
struct SavedChange {
    std::optional<QuorvelAPI::TimeEntryResponse> before;
    std::vector<QString> added;

    friend bool operator==(const SavedChange&, const SavedChange&) = default;

    // Puts the entries back through the tracker: reads what the restoring
    // update needs, deletes the added entries one after another, then updates
    // the entry back to `before` (its details and times; a stop as the
    // restoring request says) under the version the tracker holds now,
    // wherever it holds the entry (the loaded weeks or days fetched apart).
    // Throws the first refused deletion or update; what was undone before it
    // stays undone. The record is copied, so the caller may drop it at once.
    // Main thread.
    QCoro::Task<void> undo(QuorvelKit::Tracker* tracker) const;
    static QCoro::Task<void> undo(SavedChange change, QuorvelKit::Tracker* tracker);

    // The tracker's running entry when it has the id, else the first visible
    // entry with it; none outside the loaded weeks.
    static std::optional<QuorvelAPI::TimeEntryResponse> currentEntry(const QString& id,
                                                                     const QuorvelKit::Tracker& tracker);

    // The request that puts `before` back: its details, start and stop. For
    // an entry that ran when it was split, the stop is the latest stop of the
    // entry and its pieces as they stand now (not before its start), or none
    // while any of them runs or none is found. None without `before`.
    static std::optional<QuorvelKit::EntryRequest>
    restoringRequest(const SavedChange& change, const std::optional<QuorvelAPI::TimeEntryResponse>& current,
                     const std::vector<QuorvelAPI::TimeEntryResponse>& pieces);
};

// A save of several steps that failed part way and whose rollback failed
// too: `change` undoes what stayed saved; `cause` is the error that stopped
// the save, whose description this error gives.
class PartlySaved : public std::exception {
public:
    PartlySaved(SavedChange change, std::exception_ptr cause, const QString& description)
        : change(std::move(change))
        , cause(std::move(cause))
        , m_what(description.toUtf8())
    {
    }
    const char* what() const noexcept override { return m_what.constData(); }

    SavedChange change;
    std::exception_ptr cause;

private:
    QByteArray m_what;
};

} // namespace Quorvel
