#pragma once

#include "Activity/ActivityDay.h"
#include "Activity/AgentSource.h"
#include "AgentLogs/IgnoredRepositories.h"
#include "Calendar/CalendarGrid.h"
#include "Calendar/CalendarMode.h"
#include "Kit/InputConnections.h"
#include "Kit/KeyedTask.h"
#include "Services/SplitAdvisor/SplitAdvisorKeys.h"
#include "Support/CancelToken.h"
#include "Time/DayKey.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace QuorvelPlatform {
class SleepWatcher;
}

namespace QuorvelKit {
class Tracker;
class UserDefaults;
class UserTime;
} // namespace QuorvelKit

namespace Quorvel {

class AppModel;
class CalendarState;
class Desktop;
class DesktopSettings;
class ProposalInbox;
class SplitAdvisor;

// The key of the calendar's activity load: equal requests read the same.
struct CalendarActivityRequest {
    std::vector<QuorvelKit::DayKey> days;
    QString timeZone;
    bool enabled = false;
    std::set<QuorvelKit::AgentSource> sources;
    SplitAdvisorKeys::Context context;
    qint64 revision = 0;
    friend bool operator==(const CalendarActivityRequest&, const CalendarActivityRequest&) = default;
};

// The calendar screen's model: which days the grid shows (one day or the
// seven of a week around the kept anchor), the header's texts and states,
// navigation, Add Entry, and three loads for the days shown, each restarted
// when its key changes: the entries (keyed by the days), the agent activity
// (keyed by the activity request) and the split advisor's refresh (keyed by
// the advisor's request). A run applies its result only while its key is
// current; a cancelled run shows no error and leaves `loadingActivity` to
// the run that replaced it. The mode lives in the user defaults under
// "calendarMode" ("day", else week). Made by the view with its inputs
// `app`, `desktop`, `tracker` and `calendarState`: once the app model, the
// tracker and the kept state are all set it wires the app's services and
// starts; when one of them goes it stops, and a change of one wires it
// again. It reaches the app only through those inputs: the tracker's loads
// and clock, the app model's editor and defaults, and the desktop's
// settings, split advisor (its activity loader and refresh), proposals
// inbox and day review; a live desktop's calendar also follows the
// computer's wake (the minute task arms again then).
class CalendarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ model WRITE setApp NOTIFY wiringChanged FINAL)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY wiringChanged FINAL)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY wiringChanged FINAL)
    Q_PROPERTY(Quorvel::CalendarState* calendarState READ state WRITE setState NOTIFY wiringChanged FINAL)
    Q_PROPERTY(Quorvel::CalendarGrid* grid READ grid CONSTANT FINAL)
    Q_PROPERTY(QString mode READ modeText WRITE setModeText NOTIFY modeChanged FINAL)
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged FINAL)
    Q_PROPERTY(bool hasLoadError READ hasLoadError NOTIFY loadErrorChanged FINAL)
    Q_PROPERTY(QString activityError READ activityErrorText NOTIFY activityErrorChanged FINAL)
    Q_PROPERTY(bool loadingActivity READ loadingActivity NOTIFY loadingActivityChanged FINAL)
    Q_PROPERTY(QStringList days READ dayNames NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool todayShown READ todayShown NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString previousHelp READ previousHelp NOTIFY modeChanged FINAL)
    Q_PROPERTY(QString nextHelp READ nextHelp NOTIFY modeChanged FINAL)
    Q_PROPERTY(bool betaFeaturesOn READ betaFeaturesOn NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool showsActivity READ showsActivity WRITE setShowsActivity NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString activityHelp READ activityHelp NOTIFY viewChanged FINAL)
    Q_PROPERTY(int reviewCount READ reviewCount NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString reviewTitle READ reviewTitle NOTIFY viewChanged FINAL)

public:
    static inline const QString modeKey = QStringLiteral("calendarMode");
    using DayKey = QuorvelKit::DayKey;
    using Instant = QuorvelAPI::Instant;
    using Days = std::vector<DayKey>;

    explicit CalendarViewModel(QObject* parent = nullptr);
    ~CalendarViewModel() override;

    AppModel* model() const;
    void setApp(AppModel* model);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    CalendarState* state() const;
    void setState(CalendarState* state);
    CalendarGrid* grid() const { return m_grid; }

    // The stored mode; writing it stores it.
    CalendarMode savedMode() const { return m_savedMode; }
    void setSavedMode(CalendarMode mode);
    QString modeText() const { return calendarModeText(m_savedMode); }
    void setModeText(const QString& text);

    const std::optional<QString>& loadError() const { return m_loadError; }
    QString loadErrorText() const { return m_loadError.value_or(QString()); }
    bool hasLoadError() const { return m_loadError.has_value(); }
    const std::optional<QString>& activityError() const { return m_activityError; }
    QString activityErrorText() const { return m_activityError.value_or(QString()); }
    bool loadingActivity() const { return m_loadingActivity; }
    const std::optional<CalendarMode>& snapshotMode() const { return m_snapshotMode; }
    bool snapshotActivity() const { return m_snapshotActivity; }

    // The mode stored in `defaults`: week unless "day" exactly.
    static CalendarMode storedMode(const QuorvelKit::UserDefaults& defaults);

    // ---- Worked out on each read ----
    Days days() const;
    QStringList dayNames() const;
    QString title() const;
    bool todayShown() const;
    QString previousHelp() const;
    QString nextHelp() const;
    bool betaFeaturesOn() const;
    bool showsActivity() const;
    void setShowsActivity(bool on);
    QString activityHelp() const;
    // The keys of the View menu's agent activity command, in Qt's portable form.
    static inline const QString activityShortcut = QStringLiteral("Ctrl+Alt+A");
    std::optional<std::vector<QuorvelKit::AgentSource>> gridSources() const;
    CalendarActivityRequest activityRequest() const;
    // The review items of the days shown, as last counted (at every change of
    // what they follow): counting reads the advisor, which may tell of
    // changes meanwhile, so no binding counts.
    int reviewCount() const { return m_reviewCount; }
    QString reviewTitle() const;
    static QString reviewTitle(CalendarMode mode, int count);

    // ---- Actions ----
    Q_INVOKABLE void previous() { shift(-1); }
    Q_INVOKABLE void next() { shift(1); }
    Q_INVOKABLE void today();
    void shift(int n);
    // The days shown after shift(n).
    Days shiftedDays(int n) const;
    Q_INVOKABLE void addEntry();
    // The editor's range for Add Entry at `now`.
    std::optional<QuorvelKit::DateInterval> addEntryRange(Instant now) const;
    Q_INVOKABLE void openReview();
    // Loads the days shown again in a task of its own; its result counts
    // only while the same days are shown.
    Q_INVOKABLE void tryAgain();
    // The screen is shown (the loads run) or gone (they are cancelled).
    void start();
    void stop();

signals:
    void wiringChanged();
    void modeChanged();
    void loadErrorChanged();
    void activityErrorChanged();
    void loadingActivityChanged();
    void viewChanged();
    // A load or a Try Again ended (for tests).
    void loadEnded();
    void activityEnded();
    // The step back is prepared (for tests and benchmarks): the days before
    // are in the tracker and their blocks have slots made.
    void stepBackPrepared();

private:
    // The inputs changed: wires to them and starts once the app model,
    // tracker and state are set (running loads are cancelled first when
    // `restart`), else stops.
    void inputsChanged(bool restart);
    void wire();
    // What the screen reads of the desktop controller; none while it is not set.
    DesktopSettings* settings() const;
    SplitAdvisor* advisor() const;
    ProposalInbox* inbox() const;
    // The entries of the days, loaded by the tracker.
    QCoro::Task<void> loadDays(Days days) const;
    void update();
    // Hands the grid the days shown, their activity and sources.
    void showOnGrid(const Days& shown);
    // Whether the tracker holds the entries of every one of the days: a
    // load or the step back's preparation fetched them.
    bool holds(const Days& days) const;
    void countReview();
    void runLoads();
    void setLoadError(std::optional<QString> error);
    void setActivityError(std::optional<QString> error);
    void setLoadingActivity(bool loading);
    Instant now() const;
    SplitAdvisorKeys::Context context() const;
    QCoro::Task<void> loadEntries(Days days, QuorvelKit::CancelToken token);
    QCoro::Task<void> loadActivity(CalendarActivityRequest request, QuorvelKit::CancelToken token);
    // Once the days shown first loaded: fetches the days a step back shows
    // and makes their blocks' slots, in idle time.
    void prepareStepBack();
    DayKey shiftedAnchor(int n) const;

    QPointer<AppModel> m_model;
    QPointer<Desktop> m_desktop;
    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<CalendarState> m_state;
    CalendarGrid* m_grid;
    CalendarMode m_savedMode = CalendarMode::week;
    std::optional<QString> m_loadError;
    std::optional<QString> m_activityError;
    bool m_loadingActivity = false;
    std::optional<CalendarMode> m_snapshotMode;
    bool m_snapshotActivity = true;
    bool m_started = false;
    int m_reviewCount = 0;
    bool m_countingReview = false;
    bool m_countAgain = false;
    bool m_updateQueued = false;
    InputConnections m_connections;
    std::unique_ptr<QuorvelPlatform::SleepWatcher> m_sleep;
    KeyedTask<Days> m_entriesTask;
    KeyedTask<CalendarActivityRequest> m_activityTask;
    KeyedTask<SplitAdvisorKeys::Request> m_advisorTask;
    KeyedTask<Days> m_prepareTask;
    bool m_stepBackPrepared = false;
    // The days fetched so far from this tracker.
    std::set<DayKey> m_heldDays;
    // While the grid still shows the days it showed before a step to days
    // not held yet: until their load ends, or for this long at most.
    static constexpr int gridWaitMs = 300;
    QTimer* m_gridWait;
    // "Try Again".
    ActionRunner* m_actions;
};

} // namespace Quorvel
