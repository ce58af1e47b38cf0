#pragma once

#include "Kit/EntryRowPresenter.h"
#include "Kit/InputConnections.h"
#include "Kit/KeyedTask.h"
#include "Services/AppModel/EntryEditing.h"
#include "Services/Review/ReviewItem.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/IdListModel.h"
#include "Time/DayGroup.h"
#include "Timer/EntryMenus.h"

#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")
Q_MOC_INCLUDE("Timer/EntrySelection.h")

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class AppModel;
class Desktop;
class EntrySelection;
class Notices;
class ProposalInbox;

// The timer screen's list of the loaded weeks' entries: one row per entry,
// listed under its start day (`section`, "yyyy-MM-dd"), newest day first;
// which of spinner, error or list shows (`branch`); this week's, each older
// loaded week's and each day's totals; paging back a week; the selection; the one-entry and bulk
// menus; and the delete question. It reaches the app only through its
// inputs: the tracker; the app model's notices and editor; the desktop's
// split advisor, proposals inbox and day review. Rebuilt whenever the
// tracker's entries, state or catalog, the advisor or the inbox change: a
// change of the listed entries alone builds only the days whose entries
// changed (and the day of a running entry), and updates the rows of those
// days by id, so loading an older week costs that week; anything else builds
// every day. Main thread only.
class EntryListModel : public QuorvelKit::IdListModel<EntryRowData> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputsChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::EntrySelection* selection READ selection CONSTANT)
    Q_PROPERTY(QVariant userTime READ userTime NOTIFY daysChanged)
    Q_PROPERTY(QString branch READ branch NOTIFY branchChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY branchChanged)
    Q_PROPERTY(int revision READ revision NOTIFY daysChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY daysChanged)
    Q_PROPERTY(bool weekRunning READ weekRunning NOTIFY daysChanged)
    Q_PROPERTY(QString showingSince READ showingSince NOTIFY daysChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadingMoreChanged)
    Q_PROPERTY(QString loadMoreTitle READ loadMoreTitle NOTIFY loadingMoreChanged)
    Q_PROPERTY(int deletingCount READ deletingCount NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY deletingChanged)

public:
    static inline const QString spinner = QStringLiteral("spinner");
    static inline const QString error = QStringLiteral("error");
    static inline const QString list = QStringLiteral("list");

    explicit EntryListModel(QObject* parent = nullptr);
    ~EntryListModel() override;

    // ---- Inputs ----
    AppModel* app() const;
    void setApp(AppModel* app);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);

    // ---- What shows ----
    EntrySelection* selection() const { return m_selection; }
    // The user's time settings, handed with the tracker to the split label,
    // meter and suggestion chip of the rows.
    QVariant userTime() const;
    // The split suggestion of the listed entry now (an opaque value for the
    // row's chip); null when it has none or its day is locked.
    Q_INVOKABLE QVariant suggestionFor(const QString& id) const;
    const QString& branch() const { return m_branch; }
    const QString& errorMessage() const { return m_errorMessage; }
    // Counts the rebuilds: views that call the functions below read it, so
    // they are redrawn with the list.
    int revision() const { return m_revision; }
    bool isEmpty() const { return m_days.empty(); }
    const std::vector<QuorvelKit::DayGroup>& days() const { return m_days; }
    // The review count of a day, 0 when it has none.
    int reviewCount(const QuorvelKit::DayKey& day) const;
    // The week's entries as fixed at the last rebuild.
    const std::vector<QuorvelAPI::TimeEntryResponse>& weekEntries() const { return m_weekEntries; }
    bool weekRunning() const { return m_weekRunning; }
    // "This week"'s total now, in the user's format.
    Q_INVOKABLE QString weekTotal() const;
    // A day ("yyyy-MM-dd"): "title", "toReview", "running" and "total"; the
    // newest listed day of a week before (or after) this one also opens its
    // week: "weekTitle" ("Last week", "Week of 24 December 2029"), "week"
    // (its first day) and "weekRunning".
    Q_INVOKABLE QVariantMap dayInfo(const QString& day) const;
    // The total now of the listed days of the week that starts on `week`
    // ("yyyy-MM-dd"), in the user's format.
    Q_INVOKABLE QString weekTotalOf(const QString& week) const;
    // The first day of the week that `day` lies in.
    static QuorvelKit::DayKey weekOf(const QuorvelKit::DayKey& day, const QuorvelKit::UserTime& time);
    // "This week", "Last week", else "Week of " and its first day.
    static QString weekTitle(const QuorvelKit::DayKey& week, const QuorvelKit::UserTime& time, QuorvelAPI::Instant now);
    // The day's total now, in the user's format.
    Q_INVOKABLE QString dayTotal(const QString& day) const;
    // A running duration's clock now, from its start.
    Q_INVOKABLE QString clockSince(qint64 startMicros) const;
    // "Showing entries since 7 January 2030"; empty while nothing is loaded.
    const QString& showingSince() const { return m_showingSince; }
    bool loadingMore() const { return m_loadMore->busy(); }
    QString loadMoreTitle() const;

    // The tracker's entries with its running entry, which is always listed
    // (also when it started before the loaded weeks).
    std::vector<QuorvelAPI::TimeEntryResponse> listedEntries() const;
    // Whether listedEntries() gives the entries listed now, told without a
    // copy of them.
    bool listsTheSame() const;
    // The entries that start from 00:00 of the first day of `now`'s week to
    // 00:00 seven days later, both ends included, in the given order.
    static std::vector<QuorvelAPI::TimeEntryResponse>
    weekEntries(const std::vector<QuorvelAPI::TimeEntryResponse>& entries, const QuorvelKit::UserTime& time,
                QuorvelAPI::Instant now);

    // ---- Menus ----
    // The context menu for the ids (looked up again, missing ones skipped).
    EntryMenu menu(const QStringList& ids);
    // `menu` as QML reads it: "kind" ("none", "one", "bulk") and "items";
    // each action's "action" is for `perform`.
    Q_INVOKABLE QVariantMap menuFor(const QStringList& ids);
    // Runs an action of the menu last made by menuFor.
    Q_INVOKABLE void perform(const QString& action);
    // The ids a secondary click on the row concerns: the whole selection when
    // the row belongs to it, else the row alone.
    Q_INVOKABLE QStringList menuIds(const QString& rowId) const;

    // ---- Actions ----
    // Return or a double click: the editor for exactly one listed entry.
    Q_INVOKABLE void primaryAction(const QStringList& ids);
    // The Delete key: asks about the selected entries whose day is not locked.
    Q_INVOKABLE void deleteSelected();
    // The list's row of this entry, -1 when none.
    Q_INVOKABLE int rowOf(const QString& id) const { return indexOf(id); }
    Q_INVOKABLE void continueEntry(const QString& id);
    Q_INVOKABLE void openProposals();
    Q_INVOKABLE void openSuggestion(const QString& id);
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void tryAgain();
    // The delete question: its entries, then "Delete" or any dismissal.
    const std::vector<QuorvelAPI::TimeEntryResponse>& deleting() const { return m_deleting; }
    void setDeleting(std::vector<QuorvelAPI::TimeEntryResponse> entries);
    int deletingCount() const { return int(m_deleting.size()); }
    QString deleteTitle() const;
    QString deleteMessage() const;
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    // Sends one change for the entries and announces its outcome.
    void bulkChange(std::vector<QString> ids, BulkChange change);

signals:
    void inputsChanged();
    void branchChanged();
    void daysChanged();
    void loadingMoreChanged();
    void deletingChanged();

private:
    // Runs `start`, then shows `success` (none for silence); a failure shows
    // as an error notice, `fallback` when it has no words of its own.
    void announce(ActionRunner::Action start, QString success, QString fallback);
    // Rewires to the inputs and rebuilds, after any of them changed.
    void inputChanged();
    void connectInputs();
    // What the list reads of the app model and the desktop controller; none
    // (or nothing proposed, no items) while the input is not set.
    Notices* notices() const;
    std::optional<QuorvelKit::SplitSuggestion> suggestion(const QuorvelAPI::TimeEntryResponse& entry,
                                                          QuorvelAPI::Instant at) const;
    bool proposed(const QString& entryId) const;
    std::vector<ReviewItem> reviewItems(const std::vector<QuorvelKit::DayKey>& days) const;
    SplitAdvisor* advisor() const;
    ProposalInbox* inbox() const;
    void rebuild();
    // The next build works out every day anew: something the rows or days
    // read besides the listed entries changed.
    void rebuildAll();
    void rebuildOnce();
    // The tracker's overlay moved: rebuilds, unless an older week is being
    // folded in and nothing listed changed yet.
    void visibleChanged();
    // The row of `entry`: the one presented at the last rebuild when it
    // shows the same, else presented anew (and kept when it is stopped).
    EntryRowData presented(const QuorvelAPI::TimeEntryResponse& entry, QuorvelAPI::Instant at, bool locked,
                           bool proposed, bool suggested);
    void runAdvisorTask();
    // The listed entries with these ids, in the tracker's order.
    std::vector<QuorvelAPI::TimeEntryResponse> entriesFor(const QStringList& ids) const;
    const QuorvelKit::DayGroup* dayGroup(const QString& day) const;
    bool isLocked(const QuorvelAPI::TimeEntryResponse& entry) const;
    void openEditor(const QuorvelAPI::TimeEntryResponse& entry, bool startSplit);
    void openSuggested(const QuorvelAPI::TimeEntryResponse& entry);
    void duplicate(const QuorvelAPI::TimeEntryResponse& entry);
    std::vector<EntryMenuItem> oneEntryItems(const QuorvelAPI::TimeEntryResponse& entry);
    std::vector<EntryMenuItem> bulkItems(const std::vector<QuorvelAPI::TimeEntryResponse>& entries);
    QuorvelAPI::Instant now() const;

    QPointer<AppModel> m_app;
    QPointer<Desktop> m_desktop;
    QPointer<QuorvelKit::Tracker> m_tracker;
    InputConnections m_connections;
    EntrySelection* m_selection;
    QString m_branch = spinner;
    QString m_errorMessage;
    std::vector<QuorvelKit::DayGroup> m_days;
    QHash<QuorvelKit::DayKey, int> m_reviewCounts;
    std::vector<QuorvelAPI::TimeEntryResponse> m_weekEntries;
    bool m_weekRunning = false;
    int m_revision = 0;
    bool m_rebuilding = false;
    bool m_rebuildAgain = false;
    QString m_showingSince;
    // The menus' and rows' actions; paging, whose state the button shows.
    ActionRunner* m_actions;
    ActionRunner* m_loadMore;
    std::vector<QuorvelAPI::TimeEntryResponse> m_deleting;
    std::vector<std::function<void()>> m_menuActions;
    KeyedTask<SplitAdvisor::Request> m_advisorTask;

    // A stopped entry's row as last presented, with what it was presented
    // from; the catalog's revision and the user's time hold for all rows.
    struct PresentedRow {
        QuorvelAPI::TimeEntryResponse entry;
        bool locked = false;
        bool proposed = false;
        bool suggested = false;
        EntryRowData row;
    };
    QHash<QString, PresentedRow> m_presented;
    // Counts the catalog's changes (projects, clients, tags).
    quint64 m_catalogRevision = 0;
    quint64 m_presentedCatalogRevision = 0;
    std::optional<QuorvelKit::UserTime> m_presentedTime;
    // The user's day of each start and stop met so far, in m_presentedTime:
    // the entries of the weeks loaded before are not worked out again.
    QHash<QuorvelAPI::Instant, QuorvelKit::DayKey> m_dayOf;
    // time.dayKey(at), through m_dayOf.
    QuorvelKit::DayKey dayOf(QuorvelAPI::Instant at, const QuorvelKit::UserTime& time);
    // The running entry when it is listed beside the tracker's entries (this
    // workspace's, started before the loaded weeks).
    std::optional<QuorvelAPI::TimeEntryResponse> runningBeside(const std::vector<QuorvelAPI::TimeEntryResponse>& entries) const;
    // The listed entries at the last rebuild: the tracker's list as it was
    // then, and the running entry listed beside it.
    std::shared_ptr<const std::vector<QuorvelAPI::TimeEntryResponse>> m_listed;
    std::optional<QuorvelAPI::TimeEntryResponse> m_listedRunning;
    // What each of m_days was built with besides its entries: the days its
    // entries stop on other than its own (the advisor's days), whether one of
    // them runs, and its lock.
    struct BuiltDay {
        std::vector<QuorvelKit::DayKey> stopDays;
        bool running = false;
        bool locked = false;
    };
    std::vector<BuiltDay> m_built;
    // Every day is built anew at the next build.
    bool m_buildAll = true;
    // A change of the overlay was held back while an older week loaded.
    bool m_heldBack = false;
};

} // namespace Quorvel
