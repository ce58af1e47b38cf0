#include "Workspace/Tracker.h"

#include "Connection/QuorvelClient.h"
#include "Store/Outbox.h"
#include "Support/Assign.h"
#include "Support/Performance.h"
#include "Time/AppClock.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace QuorvelKit {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::WorkspaceSettingsResponse;

namespace {

// A running entry counts as ending at the end of time.
Instant endOf(const TimeEntryResponse& entry)
{
    return entry.stop.value_or(Instant::fromMicros(std::numeric_limits<qint64>::max()));
}

// One timer runs, whatever a list says: an entry that is open besides the
// running one (listed before a timer started elsewhere stopped it, say) is
// shown stopped where the next open one began, as the server stops it.
// Without a running entry the latest open one is taken to run.
void closeStrayOpenEntries(EntryChange::Overlay& overlay)
{
    std::vector<TimeEntryResponse*> open;
    for (TimeEntryResponse& entry : overlay.entries)
        if (!entry.stop) open.push_back(&entry);
    if (open.empty() || (open.size() == 1 && (!overlay.running || overlay.running->id == open.front()->id))) return;
    std::vector<Instant> starts;
    starts.reserve(open.size() + 1);
    for (const TimeEntryResponse* entry : open) starts.push_back(entry->start);
    const TimeEntryResponse* keeper = overlay.running ? &*overlay.running : nullptr;
    if (!keeper)
        keeper = *std::max_element(open.begin(), open.end(),
                                   [](const auto* a, const auto* b) { return a->start < b->start; });
    else
        starts.push_back(keeper->start);
    std::sort(starts.begin(), starts.end());
    for (TimeEntryResponse* entry : open) {
        if (entry->id == keeper->id) continue;
        const auto later = std::upper_bound(starts.begin(), starts.end(), entry->start);
        entry->stop = later != starts.end() ? *later : std::max(entry->start, keeper->start);
    }
}

} // namespace

Tracker::Tracker(std::shared_ptr<QuorvelClient> api, Outbox* outbox, std::shared_ptr<LocalStore> store,
                 QuorvelAPI::WorkspaceSummary workspace, UserTime time, QObject* parent)
    : QObject(parent), m_workspace(std::move(workspace)), m_time(std::move(time)), m_outbox(outbox),
      m_api(QuorvelClient::abortingWith(api, m_reads)), m_edits(std::move(api)), m_store(std::move(store)),
      m_clock(&AppClock::now)
{
    m_server.workspaceId = m_workspace.id;
    connect(this, &Tracker::serverEntriesChanged, this, &Tracker::visibleChanged);
    connect(this, &Tracker::serverRunningChanged, this, &Tracker::visibleChanged);
    // First: the overlay is worked out anew before any listener reads it.
    connect(&m_catalog, &Catalog::projectsChanged, this, [this] { ++m_projectsRevision; });
    connect(&m_catalog, &Catalog::projectsChanged, this, &Tracker::visibleChanged);
    if (!m_outbox) return;
    connect(m_outbox, &Outbox::pendingChanged, this, &Tracker::visibleChanged);
    // Its queue no longer shows once it is gone.
    connect(m_outbox, &QObject::destroyed, this, &Tracker::visibleChanged);
    // Direct: an answer is in the server's lists before its row leaves the
    // queue, so the entry never disappears in between.
    connect(m_outbox, &Outbox::sent, this, &Tracker::applySent);
    connect(m_outbox, &Outbox::conflicted, this,
            [this](const EntryChange&, const TimeEntryResponse& server) { applyServerEntry(server); });
}

Tracker::~Tracker() { m_reads.abort(); }

Outbox* Tracker::outbox() const { return m_outbox; }

void Tracker::close()
{
    if (m_closed) return;
    m_closed = true;
    m_reads.abort();
    if (m_outbox) disconnect(m_outbox, nullptr, this, nullptr);
    m_outbox = nullptr;
    m_store.reset();
    m_clock = &AppClock::now;
    m_refreshAgain = false;
}

void Tracker::setSettings(std::optional<WorkspaceSettingsResponse> settings)
{
    assign(this, m_settings, std::move(settings), &Tracker::settingsChanged);
}

void Tracker::setWeeksLoaded(qint64 weeksLoaded)
{
    assign(this, m_weeksLoaded, weeksLoaded, &Tracker::weeksLoadedChanged);
}

void Tracker::setState(LoadState state) { assign(this, m_state, std::move(state), &Tracker::stateChanged); }

void Tracker::setIsLoadingMore(bool isLoadingMore)
{
    assign(this, m_isLoadingMore, isLoadingMore, &Tracker::isLoadingMoreChanged);
}

void Tracker::setServer(ServerEntries server)
{
    const bool entriesChanged = server.entries != m_server.entries;
    const bool runningChanged = server.running != m_server.running;
    m_server = std::move(server);
    ++m_serverRevision;
    // Both are in place before either signal: a listener reads one moment.
    QPointer<Tracker> self(this);
    if (entriesChanged) emit serverEntriesChanged();
    if (self && runningChanged) emit serverRunningChanged();
}

void Tracker::changeServer(const std::function<void(ServerEntries&)>& change)
{
    noteChange();
    ServerEntries next = m_server;
    change(next);
    setServer(std::move(next));
}

void Tracker::setCalendarDays(std::vector<DayKey> days)
{
    assign(this, m_calendarDays, std::move(days), &Tracker::calendarDaysChanged);
}

void Tracker::setClock(Clock clock) { m_clock = clock ? std::move(clock) : Clock(&AppClock::now); }

Instant Tracker::now() const { return m_clock(); }

bool Tracker::billableDefault(const std::optional<QString>& projectId) const
{
    const auto* project = m_catalog.project(projectId);
    return project && project->isBillable;
}

Tracker::Overlay Tracker::overlay() const { return currentOverlay(); }

const Tracker::Overlay& Tracker::currentOverlay() const
{
    // The overlay of the inputs as they are now: the server's lists (by
    // their revision), the outbox and its queue (compared whole: it is
    // short) and the catalog's projects (by their revision). The same
    // inputs give the same overlay, so it is laid anew only when one moved.
    const Outbox* outbox = m_outbox.data();
    std::vector<EntryChange> pending = outbox ? outbox->pendingChanges() : std::vector<EntryChange>{};
    OverlayInputs& cache = m_overlayInputs;
    if (cache.valid && cache.server == m_serverRevision && cache.projects == m_projectsRevision
        && cache.outbox == outbox && cache.pending == pending)
        return *cache.overlay;
    cache.overlay = std::make_shared<const Overlay>(Performance::measure(PerformanceNames::trackerEntries, [&] {
        Overlay laid = EntryChange::applyPending(
            pending, m_server.entries, m_server.running, m_workspace.id,
            [this](const std::optional<QString>& projectId) { return billableDefault(projectId); });
        closeStrayOpenEntries(laid);
        return laid;
    }));
    cache.valid = true;
    ++cache.build;
    cache.server = m_serverRevision;
    cache.projects = m_projectsRevision;
    cache.outbox = outbox;
    cache.pending = std::move(pending);
    return *cache.overlay;
}

std::optional<TimeEntryResponse> Tracker::running() const { return currentOverlay().running; }

const Tracker::EntryList& Tracker::entries() const { return *sharedEntries(); }

std::shared_ptr<const Tracker::EntryList> Tracker::sharedEntries() const
{
    const Overlay& visible = currentOverlay();
    const std::optional<Instant> start = loadedRange();
    const Instant end = weekRange(0).end;
    ListedEntries& cache = m_listedEntries;
    if (cache.valid && cache.overlay == m_overlayInputs.build && cache.start == start && cache.end == end)
        return cache.entries;
    const auto listed = [&](const TimeEntryResponse& entry) {
        return !entry.stop || ((!start || entry.start >= *start) && entry.start < end);
    };
    // The list before, when the same entries are listed (told without a
    // copy), else a new one.
    bool same = cache.entries != nullptr;
    std::size_t k = 0;
    for (auto it = visible.entries.begin(); same && it != visible.entries.end(); ++it) {
        if (!listed(*it)) continue;
        same = k < cache.entries->size() && *it == (*cache.entries)[k];
        ++k;
    }
    if (!same || k != cache.entries->size()) {
        if (std::all_of(visible.entries.begin(), visible.entries.end(), listed)) {
            // Every entry listed (the loaded weeks hold them all): the
            // overlay's own list, held with it, without a copy.
            cache.entries = std::shared_ptr<const EntryList>(m_overlayInputs.overlay, &visible.entries);
        } else {
            auto entries = std::make_shared<EntryList>();
            entries->reserve(visible.entries.size());
            for (const auto& entry : visible.entries)
                if (listed(entry)) entries->push_back(entry);
            cache.entries = std::move(entries);
        }
    }
    cache.valid = true;
    cache.overlay = m_overlayInputs.build;
    cache.start = start;
    cache.end = end;
    return cache.entries;
}

Tracker::EntryList Tracker::entriesOnDay(const std::vector<DayKey>& days) const
{
    if (days.empty()) return {};
    const auto [first, last] = std::minmax_element(days.begin(), days.end());
    const Instant start = m_time.startOfDay(*first);
    const Instant end = m_time.startOfDay(m_time.addingDays(1, *last));

    // One overlay gives both the list and the running entry.
    const Overlay& visible = currentOverlay();
    EntryList kept;
    for (const auto& entry : visible.entries)
        if (entry.start < end && endOf(entry) > start) kept.push_back(entry);
    if (visible.running && visible.running->workspaceId == m_workspace.id) {
        const QString& id = visible.running->id;
        const bool listed = std::any_of(visible.entries.begin(), visible.entries.end(),
                                        [&](const TimeEntryResponse& entry) { return entry.id == id; });
        if (!listed && visible.running->start < end && endOf(*visible.running) > start) kept.push_back(*visible.running);
    }
    return kept;
}

std::optional<TimeEntryResponse> Tracker::entry(const QString& id) const
{
    const Overlay& visible = currentOverlay();
    if (visible.running && visible.running->id == id && visible.running->workspaceId == m_workspace.id)
        return visible.running;
    const auto found = std::find_if(visible.entries.begin(), visible.entries.end(),
                                    [&](const TimeEntryResponse& entry) { return entry.id == id; });
    if (found == visible.entries.end()) return std::nullopt;
    return *found;
}

DateInterval Tracker::weekRange(qint64 offset) const
{
    const DayKey first = m_time.addingDays(7 * offset, m_time.startOfWeek(now()));
    return DateInterval{m_time.startOfDay(first), m_time.startOfDay(m_time.addingDays(7, first))};
}

std::optional<Instant> Tracker::loadedRange() const
{
    if (m_weeksLoaded <= 0) return std::nullopt;
    return weekRange(-(m_weeksLoaded - 1)).start;
}

std::optional<EntryRules> Tracker::rules() const
{
    if (!m_settings) return std::nullopt;
    return EntryRules{*m_settings, m_workspace.role == QuorvelAPI::WorkspaceRole::admin};
}

bool Tracker::isDateLocked(Instant date) const
{
    return isDayLocked(m_time.dayKey(date));
}

bool Tracker::isDayLocked(DayKey day) const
{
    const auto current = rules();
    return current && current->isLocked(day);
}

bool Tracker::isDayLocked(const QString& day) const
{
    const auto parsed = DayKey::parse(day);
    return parsed && isDayLocked(*parsed);
}

void Tracker::replaceServerEntries(EntryList fetched, Instant from, Instant to)
{
    // Folded in place, without a copy of the loaded entries: whether the
    // fold changes them is known before it, so the one signal still comes
    // after the finished list, and only on a real change.
    if (!m_server.replaceChanges(fetched, from, to)) return;
    m_server.replace(std::move(fetched), from, to);
    ++m_serverRevision;
    emit serverEntriesChanged();
}

} // namespace QuorvelKit

#include "moc_Tracker.cpp"
