// Loading weeks and days, refreshing, and the snapshot cache.
#include "Workspace/Tracker.h"

#include "Connection/QuorvelClient.h"
#include "Store/LocalStore.h"
#include "Support/Async.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/TrackerSnapshot.h"

#include <QPointer>

#include <algorithm>

namespace QuorvelKit {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::WorkspaceSettingsResponse;

QCoro::Task<void> Tracker::restoreSnapshot()
{
    if (!m_store || m_closed) co_return;
    // The read starts here and is awaited in the other overload, which also accepts a read that
    // was begun earlier. That is why both check the store and the closed flag.
    co_await restoreSnapshot(m_store->documentRead<Snapshot>(Snapshot::documentKey(m_workspace.id)));
}

QCoro::Task<void> Tracker::restoreSnapshot(QFuture<std::optional<Snapshot>> read)
{
    if (!m_store || m_closed) co_return;
    // Taken before the first await, since the tracker can be destroyed during any suspension.
    // After each one, self is tested before a member is touched; the other coroutines here follow
    // the same rule.
    const Alive self(this);
    std::optional<Snapshot> snapshot;
    try {
        snapshot = co_await read;
    } catch (...) {
        // No snapshot: the load below shows the workspace.
    }
    if (!self || !snapshot) co_return;

    // A snapshot of an earlier week keeps all but its entries.
    const bool sameWeek = snapshot->weekStart == weekRange(0).start;
    // The running entry is kept whatever the week, as it may have started long before. Entries of
    // an older week are dropped, because the tracker counts the restored list as the current week.
    ServerEntries server{m_workspace.id, sameWeek ? std::move(snapshot->entries) : EntryList{},
                         std::move(snapshot->running)};
    setServer(std::move(server));
    setSettings(std::move(snapshot->settings));
    m_catalog.setProjects(std::move(snapshot->projects));
    m_catalog.setClients(std::move(snapshot->clients));
    m_catalog.setTags(std::move(snapshot->tags));
    // One week, however many were loaded when the snapshot was written: snapshot() stores no entry
    // from before the current week.
    setWeeksLoaded(1);
    // Set last, once the data is in place. From here on a failed load leaves the restored data
    // showing, because load reports a failure only when the state is not yet Loaded.
    setState(LoadState::loaded());
}

QCoro::Task<void> Tracker::load()
{
    if (m_closed) co_return;
    const Alive self(this);
    // Only a failed state goes back to loading; data already showing, such as a restored snapshot,
    // stays on screen during the fetch.
    if (m_state.is<LoadState::Failed>()) setState(LoadState::loading());
    const std::shared_ptr<QuorvelClient> api = m_api;
    const QString workspaceId = m_workspace.id;
    // Older weeks loaded while this week is fetched (the person pressed
    // "Load the Week Before" over the snapshot) stay loaded.
    const qint64 weeksBefore = m_weeksLoaded;

    // Settings, catalog and running entry run while the week is fetched.
    auto settingsCall = api->workspaceSettings(workspaceId);
    // The request is already under way from here; an error waits in the Attempt until it is looked
    // at after the loop.
    auto settingsTask = attempt(std::move(settingsCall));
    const std::shared_ptr<const QuorvelClient> catalogApi = api;
    auto catalogCall = m_catalog.refresh(catalogApi, workspaceId);
    auto catalogTask = quietly(std::move(catalogCall));

    // The week and the running entry again while a local change overtook
    // their answers.
    for (;;) {
        // Counted before the requests go out. If it is 7 now and 8 when the answers arrive, a
        // local change came in between and the answers may not contain it, so both are fetched
        // again.
        const quint64 began = m_changes;
        auto runningCall = api->currentTimeEntry();
        auto runningTask = attempt(std::move(runningCall));
        const DateInterval week = weekRange(0);
        auto weekCall = api->listTimeEntries(workspaceId, week.start, week.end);
        Attempt<EntryList> fetched = co_await attempt(std::move(weekCall));
        // After a failed week the running entry is awaited only to be dropped.
        Attempt<std::optional<TimeEntryResponse>> running = co_await std::move(runningTask);
        if (!self) break;

        // When both failed, the week's error is the one shown. A failure ends the loop even if a
        // local change came in between; only good answers are fetched again.
        const std::exception_ptr failure = fetched.error ? fetched.error : running.error;
        if (!failure && began != m_changes) continue;
        if (!failure) {
            // The edits go into a copy that is set once, so no state with a new running entry and
            // old week entries is ever visible. Only the current week's range is replaced, which
            // leaves older weeks in the list.
            ServerEntries server = m_server;
            server.running = std::move(*running.value);
            server.replace(std::move(*fetched.value), week.start, week.end);
            setServer(std::move(server));
            // If loadMore raised the count from 1 to 2 during the fetch, 2 stays. If the count did
            // not grow, it becomes 1, even when it stood at 3 before.
            setWeeksLoaded(m_weeksLoaded > weeksBefore ? m_weeksLoaded : 1);
            setState(LoadState::loaded());
        } else if (!m_state.is<LoadState::Loaded>()) {
            setState(LoadState::failed(errorDescription(failure)));
        }
        break;
    }

    // Awaited even if the tracker is gone, as this touches only locals. A failed settings request
    // leaves the earlier settings in place and does not fail the load.
    Attempt<WorkspaceSettingsResponse> settings = co_await std::move(settingsTask);
    if (self && settings.value) setSettings(std::move(settings.value));
    co_await std::move(catalogTask);
    if (!self) co_return;
    // Last, so that the snapshot holds the new settings and catalog too. After a failed first load
    // it writes nothing, because the state is not Loaded.
    co_await writeSnapshot();
}

QCoro::Task<void> Tracker::loadMore()
{
    // One older week at a time: a second call during the fetch returns at once and would otherwise
    // ask for the same week.
    if (m_isLoadingMore || m_closed) co_return;
    const Alive self(this);
    setIsLoadingMore(true);
    // The current week is offset 0, so with one week loaded this is offset -1, the week before.
    const DateInterval week = weekRange(-m_weeksLoaded);
    std::exception_ptr failure;
    try {
        auto call = fetchAndFold(week.start, week.end);
        co_await std::move(call);
    } catch (...) {
        // Held back so the loading flag can be cleared before the error goes on to the caller.
        // After a failure the week count is unchanged, and the next call asks for the same week
        // again.
        failure = std::current_exception();
    }
    if (!self) co_return;
    setIsLoadingMore(false);
    if (failure) std::rethrow_exception(failure);
    setWeeksLoaded(m_weeksLoaded + 1);
}

// Runs never overlap. Calls made during a run are folded into one more run after it, however many
// they are, and those callers return at once without waiting for it.
QCoro::Task<void> Tracker::refresh()
{
    if (m_closed) co_return;
    if (m_refreshing) {
        m_refreshAgain = true;
        co_return;
    }
    const Alive self(this);
    m_refreshing = true;
    do {
        // Cleared before the run, not after, so a request that arrives while it is under way is
        // not lost. refreshOnce sets the flag itself when a local change overtook it.
        m_refreshAgain = false;
        co_await refreshOnce();
    } while (self && m_refreshAgain);
    if (self) m_refreshing = false;
}

QCoro::Task<void> Tracker::refreshOnce()
{
    if (m_closed) co_return;
    // There is no range to refresh before a first successful load, so this becomes a load.
    if (m_weeksLoaded <= 0 || !m_state.is<LoadState::Loaded>()) {
        co_await load();
        co_return;
    }
    const Alive self(this);
    const std::shared_ptr<QuorvelClient> api = m_api;
    const QString workspaceId = m_workspace.id;
    // One request covers all loaded weeks: with three loaded it reaches from the start of week -2
    // to the end of week 0.
    const Instant from = weekRange(-(m_weeksLoaded - 1)).start;
    const Instant to = weekRange(0).end;

    const quint64 began = m_changes;
    auto runningCall = api->currentTimeEntry();
    auto runningTask = attempt(std::move(runningCall));
    auto rangeCall = api->listTimeEntries(workspaceId, from, to);
    Attempt<EntryList> fetched = co_await attempt(std::move(rangeCall));
    Attempt<std::optional<TimeEntryResponse>> running = co_await std::move(runningTask);
    // A failed refresh is silent: the data stays as it is, and the days, settings, catalog and
    // snapshot are left for a later run.
    if (!self || fetched.error || running.error) co_return;
    if (began != m_changes) {
        // Overtaken by a local change: this run's answers are dropped and
        // the whole run starts again.
        m_refreshAgain = true;
        co_return;
    }
    ServerEntries server = m_server;
    server.running = std::move(*running.value);
    server.replace(std::move(*fetched.value), from, to);
    setServer(std::move(server));

    // The calendar's days can lie outside the loaded weeks, so they are fetched on their own. The
    // list is passed as a copy, which a loadDays call during the fetch cannot change.
    if (!m_calendarDays.empty()) {
        auto daysCall = fetchDays(m_calendarDays);
        const bool daysFailed = co_await failed(std::move(daysCall));
        if (!self || daysFailed) co_return;
    }

    auto settingsCall = api->workspaceSettings(workspaceId);
    Attempt<WorkspaceSettingsResponse> settings = co_await attempt(std::move(settingsCall));
    if (!self) co_return;
    if (settings.value) setSettings(std::move(settings.value));

    const std::shared_ptr<const QuorvelClient> catalogApi = api;
    auto catalogCall = m_catalog.refresh(catalogApi, workspaceId);
    co_await quietly(std::move(catalogCall));
    if (!self) co_return;
    co_await writeSnapshot();
}

QCoro::Task<void> Tracker::refreshRunning()
{
    if (m_closed) co_return;
    const Alive self(this);
    const std::shared_ptr<QuorvelClient> api = m_api;
    auto call = api->currentTimeEntry();
    Attempt<std::optional<TimeEntryResponse>> running = co_await attempt(std::move(call));
    if (!self || running.error) co_return;
    // The whole entry is compared, not just its id, so an edit of the running entry also leads to
    // a refresh. When nothing differs, this one request is all it costs.
    if (*running.value == m_server.running) co_return;
    co_await refresh();
}

QCoro::Task<void> Tracker::loadDays(std::vector<DayKey> days)
{
    // Remembered before the fetch, so later refreshes include these days even if this fetch fails.
    setCalendarDays(days);
    co_await fetchDays(std::move(days));
}

std::optional<DateInterval> Tracker::fetchRange(const std::vector<DayKey>& days) const
{
    if (days.empty()) return std::nullopt;
    // The earliest and the latest day, whatever the list's order.
    const auto [first, last] = std::minmax_element(days.begin(), days.end());
    // The range begins a day before the first day and ends where the last one ends. Days 12, 10
    // and 11 give the start of day 9 up to the start of day 13.
    return DateInterval{m_time.startOfDay(m_time.addingDays(-1, *first)),
                        m_time.startOfDay(m_time.addingDays(1, *last))};
}

QCoro::Task<void> Tracker::fetchDays(std::vector<DayKey> days)
{
    const std::optional<DateInterval> range = fetchRange(days);
    if (!range) co_return;
    auto call = fetchAndFold(range->start, range->end);
    co_await std::move(call);
}

// Fetches again until no local change came in between, then replaces the range. A request error is
// not caught here: loadMore passes it on, while fetchEntries and refreshOnce turn it into a flag.
QCoro::Task<void> Tracker::fetchAndFold(Instant from, Instant to)
{
    if (m_closed) co_return;
    const Alive self(this);
    const std::shared_ptr<QuorvelClient> api = m_api;
    const QString workspaceId = m_workspace.id;
    for (;;) {
        const quint64 began = m_changes;
        auto call = api->listTimeEntries(workspaceId, from, to);
        EntryList fetched = co_await std::move(call);
        if (!self) co_return;
        if (began != m_changes) continue;
        replaceServerEntries(std::move(fetched), from, to);
        co_return;
    }
}

// The flag is true when the fetch succeeded. After a failed fetch the entries already known for
// the range are still returned, so the caller must look at the flag to know whether they are
// fresh.
QCoro::Task<std::pair<Tracker::EntryList, bool>> Tracker::fetchEntries(Instant from, Instant to)
{
    const Alive self(this);
    auto call = fetchAndFold(from, to);
    const bool fetchFailed = co_await failed(std::move(call));
    if (!self) co_return std::pair<EntryList, bool>{EntryList{}, !fetchFailed};

    // Only the range's entries are copied out of the overlay.
    const Overlay& visible = currentOverlay();
    EntryList kept;
    // The range is half open: an entry starting exactly at `to` belongs to the next range, so
    // ranges that touch do not share an entry.
    for (const auto& entry : visible.entries)
        if (entry.start >= from && entry.start < to) kept.push_back(entry);
    // The overlay holds the running entry apart from its list, and it may belong to another
    // workspace. It is added only if it is in this workspace and range, and not when the list
    // already has its id.
    if (visible.running && visible.running->workspaceId == m_workspace.id && visible.running->start >= from
        && visible.running->start < to) {
        const QString& id = visible.running->id;
        const bool listed = std::any_of(kept.begin(), kept.end(),
                                        [&](const TimeEntryResponse& entry) { return entry.id == id; });
        if (!listed) kept.push_back(*visible.running);
    }
    co_return std::pair<EntryList, bool>{sortByStart(std::move(kept)), !fetchFailed};
}

Tracker::EntryList Tracker::sortByStart(EntryList entries)
{
    // Stable, so entries with the same start keep their order; a running entry added last stays
    // behind those it ties with.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TimeEntryResponse& a, const TimeEntryResponse& b) { return a.start < b.start; });
    return entries;
}

Tracker::Snapshot Tracker::snapshot() const
{
    Snapshot snapshot;
    snapshot.weekStart = weekRange(0).start;
    // Taken from the server's entries, not from the overlay that fetchEntries reads. Older loaded
    // weeks are left out, as restoreSnapshot counts on one week.
    for (const auto& entry : m_server.entries)
        if (entry.start >= snapshot.weekStart) snapshot.entries.push_back(entry);
    snapshot.running = m_server.running;
    snapshot.settings = m_settings;
    snapshot.projects = m_catalog.projects();
    snapshot.clients = m_catalog.clients();
    snapshot.tags = m_catalog.tags();
    return snapshot;
}

QCoro::Task<void> Tracker::writeSnapshot()
{
    // A closed tracker writes nothing: its account's store has closed.
    if (!m_store || m_closed || !m_state.is<LoadState::Loaded>()) co_return;
    // Taken here, on the main thread, from the state of this moment; encoded
    // and written on the store's worker, and only when it differs from the
    // one this tracker wrote last (a value that does not encode is dropped
    // there, as before).
    auto taken = std::make_shared<const Snapshot>(snapshot());
    if (m_writtenSnapshot && *m_writtenSnapshot == *taken) co_return;
    // Noted before the write is awaited, so a second call with the same state meanwhile does not
    // write it again.
    m_writtenSnapshot = taken;
    // The local pointer keeps the store alive through the write, even if the tracker goes away.
    const std::shared_ptr<LocalStore> store = m_store;
    co_await store->saveDocument(*taken, Snapshot::documentKey(m_workspace.id));
}

} // namespace QuorvelKit
