// Undoing a saved split through the tracker.
#include "Services/SplitApplier/SavedChange.h"

#include "Store/LocalStore.h"
#include "Workspace/Tracker.h"

#include <QPointer>

#include <algorithm>

namespace Quorvel {

namespace {

// The tracker went away between two of the undo's steps.
void checkTrackerForUndo(const QPointer<QuorvelKit::Tracker>& tracker)
{
    if (!tracker) throw QuorvelKit::StoreError(QStringLiteral("The change was not undone: this account is no longer open."));
}

} // namespace

QCoro::Task<void> SavedChange::undo(QuorvelKit::Tracker* tracker) const
{
    return undo(*this, tracker);
}

QCoro::Task<void> SavedChange::undo(SavedChange change, QuorvelKit::Tracker* tracker)
{
    const QPointer<QuorvelKit::Tracker> self(tracker);
    checkTrackerForUndo(self);

    // Everything the restoring update needs is read before the first deletion.
    std::optional<QuorvelAPI::TimeEntryResponse> target;
    std::optional<QuorvelKit::EntryRequest> restoring;
    if (change.before) {
        const auto current = currentEntry(change.before->id, *self);
        std::vector<QuorvelAPI::TimeEntryResponse> pieces;
        for (const QString& id : change.added)
            if (auto piece = currentEntry(id, *self)) pieces.push_back(std::move(*piece));
        restoring = restoringRequest(change, current, pieces);
        // The entry as it was, under the version the tracker holds now: the
        // save changed the entry on the server, which refuses a change made
        // against the version it had before. The version is looked up among
        // every entry the tracker holds, the days fetched for the calendar
        // and the day review included: an entry of an earlier week is not
        // among the loaded weeks, and its old version would only conflict.
        target = change.before;
        if (const auto known = self->entry(change.before->id)) target->version = known->version;
    }

    for (const QString& id : change.added) {
        auto deleting = self->deleteById(id);
        co_await std::move(deleting);
        checkTrackerForUndo(self);
    }
    if (target && restoring) {
        auto updating = self->update(*target, *restoring);
        co_await std::move(updating);
    }
}

std::optional<QuorvelAPI::TimeEntryResponse> SavedChange::currentEntry(const QString& id,
                                                                      const QuorvelKit::Tracker& tracker)
{
    if (auto running = tracker.running(); running && running->id == id) return running;
    const QuorvelKit::Tracker::EntryList& entries = tracker.entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&id](const QuorvelAPI::TimeEntryResponse& e) { return e.id == id; });
    if (found == entries.end()) return std::nullopt;
    return *found;
}

std::optional<QuorvelKit::EntryRequest>
SavedChange::restoringRequest(const SavedChange& change, const std::optional<QuorvelAPI::TimeEntryResponse>& current,
                              const std::vector<QuorvelAPI::TimeEntryResponse>& pieces)
{
    if (!change.before) return std::nullopt;
    const QuorvelAPI::TimeEntryResponse& before = *change.before;
    QuorvelKit::EntryRequest request{.details = QuorvelKit::details(before),
                                     .start = before.start,
                                     .stop = before.stop,
                                     .describeParts = std::nullopt};
    if (before.stop) return request;

    // It ran when it was split: it ends where its pieces end now, or runs again.
    std::vector<QuorvelAPI::TimeEntryResponse> found = pieces;
    if (current) found.insert(found.begin(), *current);
    const bool running = std::any_of(found.begin(), found.end(),
                                     [](const QuorvelAPI::TimeEntryResponse& e) { return !e.stop; });
    if (found.empty() || running) return request;
    QuorvelAPI::Instant latest = *found.front().stop;
    for (const QuorvelAPI::TimeEntryResponse& e : found) latest = std::max(latest, *e.stop);
    request.stop = std::max(latest, before.start);
    return request;
}

} // namespace Quorvel
