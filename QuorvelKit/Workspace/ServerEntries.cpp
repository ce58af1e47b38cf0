/*
 * Keeps a list of entries and the running one in step with what the server sends. A fetched range
 * goes through replace, which changes the list only; replaceChanges tells beforehand whether that
 * would alter anything. Single answers go through applySent or applyServerEntry, which also
 * maintain `running`. The list and `running` hold separate copies of an entry, so a change often
 * has to reach both.
 */
#include "Workspace/ServerEntries.h"

#include "Entries/EntryChange.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace QuorvelKit {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;

void ServerEntries::replace(EntryList fetched, Instant from, Instant to)
{
    QSet<QString> fetchedIds;
    fetchedIds.reserve(qsizetype(fetched.size()));
    for (const auto& entry : fetched) fetchedIds.insert(entry.id);

    // In place: an older range's fold removes nothing and moves no entry
    // but the fetched ones.
    std::erase_if(entries, [&](const TimeEntryResponse& entry) {
        // The range is half open: an entry starting exactly at `to` stays. Matching by id also
        // drops an old copy whose start lies outside the range, which would otherwise remain as a
        // duplicate.
        return (entry.start >= from && entry.start < to) || fetchedIds.contains(entry.id);
    });
    entries.insert(entries.end(), std::make_move_iterator(fetched.begin()), std::make_move_iterator(fetched.end()));
}

bool ServerEntries::replaceChanges(const EntryList& fetched, Instant from, Instant to) const
{
    QSet<QString> fetchedIds;
    fetchedIds.reserve(qsizetype(fetched.size()));
    for (const auto& entry : fetched) fetchedIds.insert(entry.id);

    // The kept entries come first, in their order: the k-th kept one must be
    // the k-th entry, and the fetched ones the rest.
    std::size_t k = 0;
    for (const auto& entry : entries) {
        if ((entry.start >= from && entry.start < to) || fetchedIds.contains(entry.id)) continue;
        // With A, B, C where only B is fetched again, C meets B at k = 1 and the answer is true,
        // since replace would yield A, C, B.
        if (&entry != &entries[k] && !(entry == entries[k])) return true;
        ++k;
    }
    if (entries.size() - k != fetched.size()) return true;
    return !std::equal(fetched.begin(), fetched.end(), entries.begin() + qsizetype(k));
}

void ServerEntries::upsert(const TimeEntryResponse& entry)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const TimeEntryResponse& e) { return e.id == entry.id; });
    // A known entry is updated whatever its workspace; only a new one has to belong to this
    // workspace.
    if (found != entries.end())
        *found = entry;
    else if (entry.workspaceId == workspaceId)
        entries.push_back(entry);
}

void ServerEntries::applyServerEntry(const TimeEntryResponse& entry)
{
    upsert(entry);
    // An entry without a stop becomes the running one even when upsert left it out because of its
    // workspace.
    if (!entry.stop)
        running = entry;
    else if (running && running->id == entry.id)
        running.reset();
}

void ServerEntries::applySent(const EntryChange& change, const std::optional<TimeEntryResponse>& answer,
                              Instant now)
{
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, EntryChange::CreateChange>) {
                if (!answer) return;
                if (!answer->stop) {
                    // The entry that ran before is closed where the new one began.
                    if (running && running->id != answer->id) {
                        TimeEntryResponse closed = *running;
                        // Never before its own start: begun at 9:00, with the new one at 10:00 and
                        // now 9:58, it stops at 9:58; a new start of 8:50 gives 9:00.
                        closed.stop = std::max(closed.start, std::min(now, answer->start));
                        upsert(closed);
                    }
                    running = *answer;
                }
                upsert(*answer);
            } else if constexpr (std::is_same_v<C, EntryChange::DeleteChange>) {
                remove(QSet<QString>{c.id});
            } else {
                if (answer) applyServerEntry(*answer);
            }
        },
        change.value);
}

void ServerEntries::remove(const QSet<QString>& ids)
{
    std::erase_if(entries, [&](const TimeEntryResponse& entry) { return ids.contains(entry.id); });
    // `running` may be absent from `entries`, so it is tested by itself.
    if (running && ids.contains(running->id)) running.reset();
}

} // namespace QuorvelKit
