#pragma once

#include "Client/CallAbort.h"
#include "Coding/Instant.h"
#include "Entries/EntryChange.h"
#include "Records/ProjectChoice.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TimeEntryResponse.h"
#include "Records/TimeEntrySuggestion.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Time/DateInterval.h"
#include "Time/DayKey.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/EntryRules.h"
#include "Workspace/ServerEntries.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QLocale;

namespace QuorvelTest {
struct TrackerProbe;
}

namespace QuorvelKit {

class LocalStore;
class Outbox;
class QuorvelClient;

// The model of one open workspace: the entries the server sent for the
// ranges fetched so far, the server's running entry, the workspace's settings
// and its catalog. What it shows is never the server's lists alone: every
// read lays the outbox's queued changes over them, so a change shows the
// moment it is queued, online or not. The one thing kept between reads is
// that overlay, for as long as its inputs (the server's lists, the outbox's
// queue, the catalog's projects) are the same; nothing else derived is
// cached.
//
// A main-thread object. Each observed field notifies only on a real change,
// and only the tracker's own operations change them (loading, the snapshot,
// the server's answers); views only read. `visibleChanged` tells readers of
// the overlay that its inputs moved (the server's lists, the outbox's queue,
// or the catalog's projects, which give the billable default of new
// entries).
//
// The outbox is the account's; several trackers may share it, each taking
// its answers in through its signals. The tracker holds it weakly: once the
// outbox is gone, nothing shows as queued and every change fails.
class Tracker : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QuorvelAPI::WorkspaceSettingsResponse> settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(qint64 weeksLoaded READ weeksLoaded NOTIFY weeksLoadedChanged)
    Q_PROPERTY(QuorvelKit::Tracker::LoadState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(std::vector<QuorvelAPI::TimeEntryResponse> serverEntries READ serverEntries NOTIFY serverEntriesChanged)
    Q_PROPERTY(std::optional<QuorvelAPI::TimeEntryResponse> serverRunning READ serverRunning NOTIFY serverRunningChanged)
    Q_PROPERTY(std::vector<QuorvelKit::DayKey> calendarDays READ calendarDays NOTIFY calendarDaysChanged)
public:
    using EntryList = std::vector<QuorvelAPI::TimeEntryResponse>;
    using Overlay = EntryChange::Overlay;
    using Clock = std::function<QuorvelAPI::Instant()>;

    // Progress of the first load.
    struct LoadState {
        struct Loading {
            friend bool operator==(const Loading&, const Loading&) = default;
        };
        struct Loaded {
            friend bool operator==(const Loaded&, const Loaded&) = default;
        };
        // The description of the error that stopped the first load.
        struct Failed {
            QString description;
            friend bool operator==(const Failed&, const Failed&) = default;
        };

        std::variant<Loading, Loaded, Failed> value;

        static LoadState loading() { return {Loading{}}; }
        static LoadState loaded() { return {Loaded{}}; }
        static LoadState failed(QString description) { return {Failed{std::move(description)}}; }

        template <class C>
        bool is() const { return std::holds_alternative<C>(value); }

        friend bool operator==(const LoadState&, const LoadState&) = default;
    };

    // What a workspace showed when it was last seen (TrackerSnapshot.h).
    struct Snapshot;

    // The answer of a stop.
    struct StopOutcome {
        // The workspace requires details the entry lacks; the entry as it was
        // read before the stop.
        struct NeedsDetails {
            QuorvelAPI::TimeEntryResponse entry;
            friend bool operator==(const NeedsDetails&, const NeedsDetails&) = default;
        };
        // The server refused the stop, or the outbox could not queue it.
        struct Failed {
            std::exception_ptr error;
            friend bool operator==(const Failed&, const Failed&) = default;
        };
        // No entry ran, or the stop is queued or sent.
        struct Stopped {
            friend bool operator==(const Stopped&, const Stopped&) = default;
        };

        std::variant<NeedsDetails, Failed, Stopped> value;

        template <class C>
        bool is() const { return std::holds_alternative<C>(value); }
        friend bool operator==(const StopOutcome&, const StopOutcome&) = default;
    };

    // The answer of a save: sent and answered, or queued for later.
    enum class SaveOutcome { saved, waiting };

    // `store` may be null: no snapshot is read or written then.
    Tracker(std::shared_ptr<QuorvelClient> api, Outbox* outbox, std::shared_ptr<LocalStore> store,
            QuorvelAPI::WorkspaceSummary workspace, UserTime time, QObject* parent = nullptr);
    ~Tracker() override;

    const QuorvelAPI::WorkspaceSummary& workspace() const { return m_workspace; }
    const UserTime& time() const { return m_time; }
    Catalog& catalog() { return m_catalog; }
    const Catalog& catalog() const { return m_catalog; }
    // Null once the outbox is gone or the tracker closed.
    Outbox* outbox() const;

    // Ends the tracker's work with its account: every coroutine of it ends
    // at its next step, its reads in flight are aborted (their requests
    // closed) and no more are sent, no snapshot is
    // written, the store is let go, changes fail as they do once the outbox
    // is gone, and the clock is the app's own again (a clock given by the
    // account's owner may go with it). A frame that still holds the tracker
    // then finds an inert object. A second call does nothing.
    void close();
    bool isClosed() const { return m_closed; }

    // ---- Observed state ----

    const std::optional<QuorvelAPI::WorkspaceSettingsResponse>& settings() const { return m_settings; }
    qint64 weeksLoaded() const { return m_weeksLoaded; }
    const LoadState& state() const { return m_state; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    const EntryList& serverEntries() const { return m_server.entries; }
    const std::optional<QuorvelAPI::TimeEntryResponse>& serverRunning() const { return m_server.running; }
    const std::vector<DayKey>& calendarDays() const { return m_calendarDays; }

    // The present moment of every week computation; AppClock::now unless a
    // test sets another.
    void setClock(Clock clock);
    QuorvelAPI::Instant now() const;

    // ---- Reads: each recomputes the overlay ----

    // The visible entries of this workspace and the visible running entry
    // (of any workspace).
    Overlay overlay() const;
    std::optional<QuorvelAPI::TimeEntryResponse> running() const;
    // The visible entries of the loaded weeks, in overlay order, and every
    // entry without a stop whenever it started. The list is the tracker's
    // own, made again only when the overlay, the loaded range or the current
    // week moved: it holds until the next read of the tracker after a
    // change, so a caller that keeps it across a change (or an await)
    // copies it; one that only iterates does not.
    const EntryList& entries() const;
    // The same list, held: it stays as it is while the tracker moves on. A
    // list made again with the same entries is the one before, so a reader
    // that kept it tells "nothing listed changed" by the pointer alone.
    std::shared_ptr<const EntryList> sharedEntries() const;
    // The visible entries that overlap the days (in any order), with the
    // running entry when it is this workspace's.
    EntryList entriesOnDay(const std::vector<DayKey>& days) const;
    // The running entry when it has the id and is this workspace's, else the
    // first visible entry with it.
    std::optional<QuorvelAPI::TimeEntryResponse> entry(const QString& id) const;

    // ---- Ranges and rules ----

    // From 00:00 of the first day of the week `offset` weeks from the current
    // one (0 now, -1 the week before) to 00:00 seven calendar days later.
    DateInterval weekRange(qint64 offset) const;
    // 00:00 of the first day of the earliest loaded week; none while no week
    // is loaded.
    std::optional<QuorvelAPI::Instant> loadedRange() const;
    // None while the settings are absent.
    std::optional<EntryRules> rules() const;
    // Whether the date's day lies before the workspace's first open day for
    // this user (never for admins).
    bool isDateLocked(QuorvelAPI::Instant date) const;
    // Whether the day lies before that first open day: false without rules,
    // for admins, or without a first open day; a day key that does not parse
    // is never locked.
    bool isDayLocked(DayKey day) const;
    bool isDayLocked(const QString& day) const;

    // ---- Loading, refresh and snapshot (TrackerLoading.cpp) ----
    // Every coroutine here holds the tracker weakly and ends quietly once it
    // is gone.

    // Shows the workspace as last seen, before any request. Never fails.
    QCoro::Task<void> restoreSnapshot();
    // The same from the snapshot read ahead (the store's documentRead of
    // `Snapshot::documentKey` for this workspace): when it is read already,
    // the tracker shows it before this returns.
    QCoro::Task<void> restoreSnapshot(QFuture<std::optional<Snapshot>> read);
    // The current week, the running entry, the settings and the catalog.
    // Never throws; the outcome is in `state`.
    QCoro::Task<void> load();
    // Every fetch below takes its answer only when no local change reached
    // the server's lists (an outbox answer, a bulk edit) while it was on the
    // way; otherwise it asks again, so an answer given before a stop never
    // brings the stopped entry back.

    // One older week; a second call while one runs does nothing. Throws the
    // fetch's error.
    QCoro::Task<void> loadMore();
    // Everything loaded so far again (a load while nothing is loaded).
    // One at a time: a call while one runs asks for one more run after it
    // (however many calls came meanwhile) and returns at once. Never throws.
    QCoro::Task<void> refresh();
    // A refresh only when the server's running entry differs from
    // `serverRunning`. Never throws.
    QCoro::Task<void> refreshRunning();
    // Remembers the calendar's days and fetches them. Throws the fetch's error.
    QCoro::Task<void> loadDays(std::vector<DayKey> days);
    // Fetches the days, with one day more on either side. Throws the fetch's
    // error.
    QCoro::Task<void> fetchDays(std::vector<DayKey> days);
    // The visible entries that start in [from, to), sorted by start, and
    // whether the server answered. Never throws.
    QCoro::Task<std::pair<EntryList, bool>> fetchEntries(QuorvelAPI::Instant from, QuorvelAPI::Instant to);
    // Stores the snapshot while `state` is loaded: after a load or refresh,
    // and after every outbox answer taken in, so its versions are the
    // server's latest. Never fails.
    QCoro::Task<void> writeSnapshot();
    // Earliest start first; equal starts keep their order.
    static EntryList sortByStart(EntryList entries);

    // ---- Timer and entry changes (TrackerChanges.cpp) ----
    // Each builds one change, submits it to the outbox and waits; the
    // outbox's failure is passed on (but for stopTimer). Once the outbox is
    // gone each fails with a StoreError and queues nothing.

    // The new entry's id.
    QCoro::Task<QString> startTimer(EntryDetails details, QuorvelAPI::Instant start);
    // Never throws.
    QCoro::Task<StopOutcome> stopTimer(QuorvelAPI::Instant at);
    // Does nothing while no entry runs.
    QCoro::Task<void> updateRunning(std::function<void(EntryRequest&)> edit);
    QCoro::Task<void> update(QuorvelAPI::TimeEntryResponse entry, EntryRequest request);
    // A create under `newId` without `existing`, else an update of it.
    QCoro::Task<SaveOutcome> save(std::optional<QuorvelAPI::TimeEntryResponse> existing, EntryRequest request,
                                  QString newId);
    QCoro::Task<void> continueEntry(QuorvelAPI::TimeEntryResponse entry);
    // Does nothing for a running entry.
    QCoro::Task<void> duplicate(QuorvelAPI::TimeEntryResponse entry);
    QCoro::Task<void> delete_(QuorvelAPI::TimeEntryResponse entry);
    // The new entry's id.
    QCoro::Task<QString> createEntry(EntryRequest request);
    QCoro::Task<void> deleteById(QString id);

    // ---- Straight to the server (TrackerServerEdits.cpp) ----
    // Not queued: each fails, with the normalized error, while the server is
    // out of reach, and changes nothing then.

    QCoro::Task<void> bulkUpdate(std::vector<QString> ids, std::optional<QString> description,
                                 std::optional<QuorvelAPI::ProjectChoice> project, std::optional<bool> isBillable,
                                 std::optional<std::vector<QString>> addTagIds,
                                 std::optional<std::vector<QString>> removeTagIds);
    QCoro::Task<void> bulkDelete(std::vector<QString> ids);
    QCoro::Task<std::vector<QuorvelAPI::TimeEntrySuggestion>> suggestEntries(QString text);
    QCoro::Task<std::vector<QString>> suggestDescriptions(QString text, std::optional<QString> projectId);
    // Never fails.
    QCoro::Task<void> refreshCatalog(bool reloadEntries);
    bool canCreateProjects() const;
    bool canCreateTags() const;
    QCoro::Task<QuorvelAPI::TagResponse> createTag(QString name);
    QCoro::Task<QuorvelAPI::ProjectResponse> createProject(QString name);

    // The filters of the suggestions, for a trimmed text; the tracker passes
    // the default locale (the user's).
    static std::vector<QuorvelAPI::TimeEntrySuggestion>
    keptSuggestions(std::vector<QuorvelAPI::TimeEntrySuggestion> suggestions, const QString& text,
                    const Catalog& catalog, const QLocale& locale);
    static std::vector<QString> keptDescriptions(std::vector<QString> descriptions, const QString& text,
                                                 const QLocale& locale);
    // Whether `text` contains `part`, both lowered in the locale.
    static bool containsIgnoringCase(const QString& text, const QString& part, const QLocale& locale);

signals:
    void settingsChanged();
    void weeksLoadedChanged();
    void stateChanged();
    void isLoadingMoreChanged();
    void serverEntriesChanged();
    void serverRunningChanged();
    void calendarDaysChanged();
    // Something the overlay reads changed.
    void visibleChanged();

private:
    friend struct QuorvelTest::TrackerProbe;

    // A coroutine's hold on its tracker: false once the tracker is gone or
    // closed.
    class Alive {
    public:
        explicit Alive(Tracker* tracker) : m_tracker(tracker) {}
        explicit operator bool() const { return m_tracker && !m_tracker->m_closed; }

    private:
        QPointer<Tracker> m_tracker;
    };

    // The observed fields' setters: each assigns, and notifies, only on a
    // real change.
    void setSettings(std::optional<QuorvelAPI::WorkspaceSettingsResponse> settings);
    void setWeeksLoaded(qint64 weeksLoaded);
    void setState(LoadState state);
    void setIsLoadingMore(bool isLoadingMore);
    void setCalendarDays(std::vector<DayKey> days);
    // Takes both server lists at once, then tells of each that changed.
    void setServer(ServerEntries server);

    // Folds a fetched range into the server's entries (ServerEntries::replace).
    void replaceServerEntries(EntryList fetched, QuorvelAPI::Instant from, QuorvelAPI::Instant to);
    // The outbox's reports (its `sent` and `conflicted` signals, connected
    // by the constructor), taken into the server's lists and the snapshot;
    // each is a local change (noteChange).
    void applySent(const EntryChange& change, const std::optional<QuorvelAPI::TimeEntryResponse>& answer);
    void applyServerEntry(const QuorvelAPI::TimeEntryResponse& entry);
    // A local change of the server's lists: `change` edits a copy, which
    // then replaces them.
    void changeServer(const std::function<void(ServerEntries&)>& change);

    // The overlay of the inputs of this moment, laid anew only when one of
    // them moved since the last read.
    const Overlay& currentOverlay() const;

    // A local change reached the server's lists: answers to fetches that
    // began before it are stale.
    void noteChange() { ++m_changes; }
    // One run of refresh.
    QCoro::Task<void> refreshOnce();
    // What writeSnapshot stores now.
    Snapshot snapshot() const;
    // The range fetchDays asks for: 00:00 of the day before the earliest day
    // to 00:00 of the day after the latest. None for no days.
    std::optional<DateInterval> fetchRange(const std::vector<DayKey>& days) const;
    // Fetches [from, to) until an answer comes that began after the last
    // change, and folds it in. Throws the fetch's error.
    QCoro::Task<void> fetchAndFold(QuorvelAPI::Instant from, QuorvelAPI::Instant to);

    bool billableDefault(const std::optional<QString>& projectId) const;
    // The outbox's submission; throws a StoreError once the outbox is gone.
    QCoro::Task<std::optional<QuorvelAPI::TimeEntryResponse>> submit(EntryChange change) const;

    const QuorvelAPI::WorkspaceSummary m_workspace;
    const UserTime m_time;
    Catalog m_catalog;
    QPointer<Outbox> m_outbox;
    std::optional<QuorvelAPI::WorkspaceSettingsResponse> m_settings;
    qint64 m_weeksLoaded = 0;
    LoadState m_state = LoadState::loading();
    bool m_isLoadingMore = false;
    ServerEntries m_server;
    std::vector<DayKey> m_calendarDays;
    // Fired by close() and the destructor: every read of the tracker (loads,
    // refreshes, the catalog, suggestions) in flight fails at once and none is
    // sent after.
    const QuorvelAPI::CallAbort m_reads;
    // The reads' facade, aborted with m_reads.
    const std::shared_ptr<QuorvelClient> m_api;
    // The server edits' facade (bulk edits, new tags and projects), never
    // aborted: a change the user asked for is not cut off on its way.
    const std::shared_ptr<QuorvelClient> m_edits;
    std::shared_ptr<LocalStore> m_store;
    Clock m_clock;
    // Local changes so far (noteChange).
    quint64 m_changes = 0;
    // Bumped on every assignment of the server's lists and every change of
    // the catalog's projects.
    quint64 m_serverRevision = 0;
    quint64 m_projectsRevision = 0;
    // The last overlay and the inputs it was laid from.
    struct OverlayInputs {
        bool valid = false;
        quint64 server = 0;
        quint64 projects = 0;
        const Outbox* outbox = nullptr;
        std::vector<EntryChange> pending;
        // Laid anew (never changed in place): a list `sharedEntries` gave
        // out may be this overlay's own entries.
        std::shared_ptr<const Overlay> overlay;
        // Bumped each time the overlay is laid anew.
        quint64 build = 0;
    };
    mutable OverlayInputs m_overlayInputs;
    // The last list `entries` gave and what it was filtered from.
    struct ListedEntries {
        bool valid = false;
        quint64 overlay = 0;
        std::optional<QuorvelAPI::Instant> start;
        QuorvelAPI::Instant end;
        std::shared_ptr<const EntryList> entries;
    };
    mutable ListedEntries m_listedEntries;
    // The snapshot this tracker wrote last.
    std::shared_ptr<const Snapshot> m_writtenSnapshot;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    bool m_closed = false;
};

} // namespace QuorvelKit
