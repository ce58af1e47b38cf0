/*
 * Computes what the user sees while changes wait: the server's entries go into a WorkingSet, each
 * change is applied to it in turn, and the entries of the wanted workspace are read out at the
 * end. An entry can be in the list, in the running slot or in both, so the apply functions update
 * the two places together. `matches` reuses the same pass on a single entry to tell whether an
 * update would alter it.
 */
#include "Entries/EntryChange.h"

#include "Entries/SplitMath.h"
#include "Support/Trimming.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace QuorvelKit {

namespace {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::TimeShareResponse;

// The description the server will hold: the joined part descriptions when
// each of two or more parts is described, else the trimmed description.
QString localDescription(const EntryRequest& request)
{
    // `describeParts` is an optional bool: absent and false both fall through to the trimmed
    // description, as does a request with fewer than two shares.
    if (request.describeParts == true && request.details.shares.size() > 1)
        return SplitMath::joinDescriptions(request.details.shares);
    return trimmingWhitespaceAndNewlines(request.details.description);
}

std::vector<TimeShareResponse> localShares(const EntryRequest& request)
{
    std::vector<TimeShareResponse> shares;
    shares.reserve(request.details.shares.size());
    for (const SplitPart& part : request.details.shares) {
        std::optional<QString> description;
        // Three cases: with the choice absent each part keeps its description as given, with true
        // a missing one becomes an empty string, and with false none is carried.
        if (!request.describeParts)
            description = part.description;
        else if (*request.describeParts)
            description = part.description.value_or(QString());
        // A stored part out of range is held at the nearest 32-bit value.
        const qint64 percent = std::clamp<qint64>(part.percent, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max());
        shares.push_back(TimeShareResponse{.projectId = part.projectId, .taskId = part.taskId,
                                           .isBillable = part.isBillable, .percent = qint32(percent),
                                           .description = std::move(description)});
    }
    return shares;
}

// The entry's description, project, task, tags, shares, start and stop taken
// from the request; its billable flag only when the details carry one.
void applyRequest(TimeEntryResponse& entry, const EntryRequest& request)
{
    entry.description = localDescription(request);
    entry.projectId = request.details.projectId;
    entry.taskId = request.details.taskId;
    entry.tagIds = request.details.tagIds;
    // When the flag is left open, an update keeps what the entry had; `applyCreate` sets its own
    // value after this call.
    if (request.details.isBillable) entry.isBillable = *request.details.isBillable;
    entry.shares = localShares(request);
    entry.start = request.start;
    entry.stop = request.stop;
}

// The working state of one overlay: entries by id and the order in which ids
// first came in. A deleted id keeps its slot (empty), so an entry that comes
// back takes its old place and is never listed twice.
class WorkingSet {
public:
    explicit WorkingSet(std::optional<TimeEntryResponse> running) : m_running(std::move(running)) {}

    void reserve(std::size_t count)
    {
        m_entries.reserve(qsizetype(count));
        m_order.reserve(count);
    }

    // False both for an id never seen and for a deleted one.
    bool holds(const QString& id) const
    {
        const auto it = m_entries.constFind(id);
        return it != m_entries.constEnd() && it->has_value();
    }

    void put(TimeEntryResponse entry)
    {
        auto it = m_entries.find(entry.id);
        if (it == m_entries.end()) {
            m_order.push_back(entry.id);
            // Copied first because `insert` takes the key by reference, while the entry is moved
            // from to build the value argument; `entry.id` itself could already be emptied when
            // the key is read.
            const QString id = entry.id;
            m_entries.insert(id, std::move(entry));
        } else {
            *it = std::move(entry);
        }
    }

    void remove(const QString& id)
    {
        auto it = m_entries.find(id);
        if (it != m_entries.end()) it->reset();
    }

    // The listed entry under `id`, else the running entry when it is `id`.
    std::optional<TimeEntryResponse> find(const QString& id) const
    {
        const auto it = m_entries.constFind(id);
        if (it != m_entries.constEnd() && it->has_value()) return *it;
        if (runs(id)) return m_running;
        return std::nullopt;
    }

    bool runs(const QString& id) const { return m_running && m_running->id == id; }
    const std::optional<TimeEntryResponse>& running() const { return m_running; }
    void setRunning(std::optional<TimeEntryResponse> entry) { m_running = std::move(entry); }

    std::vector<TimeEntryResponse> entries(const QString& workspace) const
    {
        std::vector<TimeEntryResponse> result;
        result.reserve(m_order.size());
        // The workspace filter is applied only here, so changes can also find and alter entries of
        // other workspaces before this point.
        for (const QString& id : m_order) {
            const auto it = m_entries.constFind(id);
            if (it != m_entries.constEnd() && it->has_value() && (*it)->workspaceId == workspace)
                result.push_back(**it);
        }
        return result;
    }

private:
    // An empty optional marks a deleted id, a missing key one that never came in.
    QHash<QString, std::optional<TimeEntryResponse>> m_entries;
    // Holds each id once: `put` appends only when the id has no slot yet, and `remove` leaves the
    // order alone.
    std::vector<QString> m_order;
    std::optional<TimeEntryResponse> m_running;
};

void applyCreate(WorkingSet& overlay, const EntryChange::CreateChange& change, const QString& workspace,
                 const EntryChange::BillableDefault& billableDefault)
{
    TimeEntryResponse entry;
    entry.id = change.id;
    entry.workspaceId = change.workspaceId;
    applyRequest(entry, change.request);
    // Replaces the flag `applyRequest` may have set. `billableDefault` is asked only when the
    // details leave it open, with the project of the request.
    entry.isBillable = change.request.details.isBillable ? *change.request.details.isBillable
                                                         : billableDefault(change.request.details.projectId);
    entry.version = QString();
    if (!entry.stop) {
        // A new entry without a stop ends another running one at the new start, but not before
        // that one's own start. With one running since 09:00, a create at 09:30 stops it at 09:30,
        // and a create at 08:50 stops it at 09:00.
        if (overlay.running() && overlay.running()->id != entry.id) {
            TimeEntryResponse stopped = *overlay.running();
            stopped.stop = std::max(stopped.start, entry.start);
            // A stopped entry that is neither listed already nor of the wanted workspace just
            // leaves the running slot.
            if (overlay.holds(stopped.id) || stopped.workspaceId == workspace) overlay.put(std::move(stopped));
        }
        // A copy goes to the running slot before the entry is moved into the list, so both show
        // the same state.
        overlay.setRunning(entry);
    }
    overlay.put(std::move(entry));
}

void applyUpdate(WorkingSet& overlay, const EntryChange::UpdateChange& change)
{
    std::optional<TimeEntryResponse> entry = overlay.find(change.id);
    // An update of an id that is neither listed nor running, for instance one deleted by an
    // earlier change, has no effect.
    if (!entry) return;
    applyRequest(*entry, change.request);
    // An entry known only from the running slot is not added to the list by an update.
    if (overlay.holds(change.id)) overlay.put(*entry);
    if (!entry->stop)
        overlay.setRunning(std::move(entry)); // a different running entry keeps running as it was
    else if (overlay.runs(change.id))
        overlay.setRunning(std::nullopt);
}

void applyStop(WorkingSet& overlay, const EntryChange::StopChange& change)
{
    std::optional<TimeEntryResponse> entry = overlay.find(change.id);
    // An entry that already has a stop keeps it; the running slot is still cleared below if it has
    // this id.
    if (entry && !entry->stop) {
        entry->stop = std::max(entry->start, change.at);
        if (overlay.holds(change.id)) overlay.put(std::move(*entry));
    }
    if (overlay.runs(change.id)) overlay.setRunning(std::nullopt);
}

void applyDelete(WorkingSet& overlay, const EntryChange::DeleteChange& change)
{
    // Both places must be cleared, since `find` falls back to the running slot and a later update
    // would otherwise bring the deleted entry back.
    overlay.remove(change.id);
    if (overlay.runs(change.id)) overlay.setRunning(std::nullopt);
}

} // namespace

EntryChange::Overlay EntryChange::applyPending(const std::vector<EntryChange>& changes,
                                               const std::vector<TimeEntryResponse>& entries,
                                               const std::optional<TimeEntryResponse>& running,
                                               const QString& workspace, const BillableDefault& billableDefault)
{
    if (changes.empty()) {
        // Nothing queued: the same result without the working set, one copy
        // of each kept entry.
        Overlay plain{{}, running};
        plain.entries.reserve(entries.size());
        QSet<QString> seen;
        seen.reserve(qsizetype(entries.size()));
        for (const TimeEntryResponse& entry : entries) {
            // The id is recorded before the workspace is checked, as on the long path: if "a"
            // comes first from another workspace and then from the wanted one, the first wins and
            // "a" is not listed.
            if (seen.contains(entry.id)) continue;
            seen.insert(entry.id);
            if (entry.workspaceId == workspace) plain.entries.push_back(entry);
        }
        return plain;
    }
    WorkingSet overlay(running);
    overlay.reserve(entries.size() + changes.size());
    // `put` would overwrite, so the `holds` test is what lets the first entry of a repeated id
    // win.
    for (const TimeEntryResponse& entry : entries)
        if (!overlay.holds(entry.id)) overlay.put(entry);

    // Order matters, as each change works on the result of those before it: a create without a
    // stop followed by its stop leaves a listed, stopped entry and nothing running.
    for (const EntryChange& change : changes) {
        if (const auto* c = std::get_if<CreateChange>(&change.value))
            applyCreate(overlay, *c, workspace, billableDefault);
        else if (const auto* c = std::get_if<UpdateChange>(&change.value))
            applyUpdate(overlay, *c);
        else if (const auto* c = std::get_if<StopChange>(&change.value))
            applyStop(overlay, *c);
        else
            applyDelete(overlay, std::get<DeleteChange>(change.value));
    }
    return Overlay{overlay.entries(workspace), overlay.running()};
}

bool EntryChange::matches(const TimeEntryResponse& entry) const
{
    if (const auto* stopChange = std::get_if<StopChange>(&value)) {
        // Stopped at that instant, as sent or as laid over the entry.
        return entry.stop && (*entry.stop == stopChange->at || *entry.stop == std::max(entry.start, stopChange->at));
    }
    if (!is<UpdateChange>()) return false;
    const bool billable = entry.isBillable;
    // The entry's own workspace lets it through the filter. The callback only fills the parameter,
    // since an update does not ask for a default, and an open flag keeps the entry's own.
    const auto result = applyPending({*this}, {entry}, std::nullopt, entry.workspaceId,
                                     [billable](const std::optional<QString>&) { return billable; });
    // Fields an update does not set, such as the version, are copied from the entry and so cannot
    // cause a difference.
    return !result.entries.empty() && result.entries.front() == entry;
}

} // namespace QuorvelKit
