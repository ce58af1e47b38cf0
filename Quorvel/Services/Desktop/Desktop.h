#pragma once

#include "Coding/Instant.h"
#include "Entries/EntryRequest.h"
#include "Entries/SplitPart.h"
#include "Records/TimeEntryResponse.h"
#include "Services/Desktop/DesktopReminders.h"
#include "Services/Desktop/DesktopReview.h"
#include "Services/Desktop/DesktopUndo.h"
#include "Services/Desktop/TimeAwayPrompt.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/Notifier/Notifier.h"
#include "Services/Review/ReviewItem.h"
#include "Services/Review/ReviewOutcome.h"
#include "Services/Review/ReviewScope.h"
#include "Services/SplitAdvisor/SplitAdvisorKeys.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Services/SplitApplier/SavedChange.h"
#include "Splitting/UntrackedActivity.h"
#include "Time/DayKey.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

Q_MOC_INCLUDE("Services/ProposalInbox/ProposalInbox.h")
Q_MOC_INCLUDE("Services/SplitAdvisor/SplitAdvisor.h")

class QTimer;

namespace QuorvelKit {
struct ActivityRepository;
class Catalog;
class Tracker;
class UserDefaults;
class UserTime;
} // namespace QuorvelKit

namespace QuorvelPlatform {
class AppActivation;
class IdleSource;
class SleepWatcher;
class SoundPlayer;
} // namespace QuorvelPlatform

namespace Quorvel {

class ActionRunner;
class ActivitySyncInterface;
class ActivitySync;
class ActivityWatcherInterface;
class AgentConnectorInterface;
class AppModel;
class DayReviewInterface;
class DesktopOffers;
class DesktopPomodoro;
class DesktopTimeAway;
class HotKeys;
class ProposalInbox;
class ProposalInboxInterface;
class QuickEntryInterface;
class SplitAdvisor;
class SplitApplierInterface;

// The desktop controller: the one object that ties the app model to the
// desktop around it. It owns the desktop-side services (the split advisor,
// the activity watcher and sync, the proposals inbox, the agent connector,
// and on first use the notifier, the hot keys and the quick-entry palette)
// and runs a loop that wakes every 5 seconds and, in a fixed order, keeps
// the activity watching up to date, follows the running entry, and checks
// time away, tracking reminders, Pomodoro intervals, change offers and the
// day-review offer. It answers sleep and wake, the global hot keys and the
// proposals inbox's arrivals, and holds the small observed state the day
// review, the settings window and the timer read. Main thread only.
//
// Built with `live` false (a test host) it wires nothing at all: no loop,
// no hot keys, no notifications, no sleep watch, no idle source; its
// services exist and its observed fields work.
//
// Each concern of the loop and of the offers is an object of its own that
// the controller owns and that does the work: Pomodoro (DesktopPomodoro.h),
// reminders (DesktopReminders.h), time away (DesktopTimeAway.h), change
// offers and their actions (DesktopOffers.h), saved changes and undo
// (DesktopUndo.h) and the day review (DesktopReview.h). The members below
// answer for them; the observed fields and the signals stay here.
class Desktop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes its one desktop controller.")
    Q_PROPERTY(Quorvel::DesktopSettings* settings READ settings CONSTANT)
    Q_PROPERTY(Quorvel::SplitAdvisor* splits READ splits CONSTANT)
    Q_PROPERTY(Quorvel::ProposalInbox* proposals READ proposals CONSTANT)
    Q_PROPERTY(Quorvel::ActivitySync* activitySyncModel READ activitySyncModel CONSTANT)
    Q_PROPERTY(Quorvel::TimeAwayPrompt* timeAwayPrompt READ timeAwayPrompt CONSTANT)
    Q_PROPERTY(QDateTime breakEnds READ breakEndsTime NOTIFY breakEndsChanged)
    Q_PROPERTY(QStringList refusedShortcuts READ refusedShortcutNames NOTIFY refusedShortcutsChanged)
    Q_PROPERTY(bool reviewing READ isReviewing NOTIFY reviewingChanged)
    Q_PROPERTY(QStringList reviewed READ reviewedIds NOTIFY reviewedChanged)
    Q_PROPERTY(bool onboarding READ onboarding WRITE setOnboarding NOTIFY onboardingChanged)
    Q_PROPERTY(bool betaFeaturesOn READ betaFeaturesOn NOTIFY betaFeaturesOnChanged)

public:
    using Instant = QuorvelAPI::Instant;
    using TimeEntryResponse = QuorvelAPI::TimeEntryResponse;

    // What the controller is made with: the services of other areas behind
    // their interfaces, the platform's sources and the clock. The default
    // (defaultServices) makes the app's; each later service changes only
    // that factory. Platform sources are made only for a live controller.
    struct Services {
        Services();
        Services(Services&&) noexcept;
        Services& operator=(Services&&) noexcept;
        ~Services();

        // What the views read; kept beside the interfaces that serve them.
        std::shared_ptr<void> keep; // whatever those two need; it outlives them
        // The app's split advisor, which the controller and the views call
        // themselves (`splits()`).
        std::shared_ptr<SplitAdvisor> splitAdvisor;
        std::shared_ptr<ProposalInbox> proposalInbox;
        // The activity sync the settings window reads (its problem line);
        // the controller calls it through `activitySync`.
        std::shared_ptr<ActivitySync> activitySyncModel;

        // The services the controller calls, in the order they are made.
        std::unique_ptr<ActivityWatcherInterface> activityChanges;
        std::unique_ptr<ActivitySyncInterface> activitySync;
        std::unique_ptr<ProposalInboxInterface> proposals;
        std::unique_ptr<AgentConnectorInterface> connector;
        // Saves taken suggestions and undoes them; the day review's items.
        // Each saves nothing and finds nothing when none is given.
        std::unique_ptr<SplitApplierInterface> applier;
        std::unique_ptr<DayReviewInterface> dayReview;

        // Made on first use.
        std::function<std::unique_ptr<Notifier>()> makeNotifier;
        std::function<std::unique_ptr<HotKeys>()> makeHotKeys;
        std::function<std::unique_ptr<QuickEntryInterface>(Desktop&)> makeQuickEntry;
        // Made for a live controller only.
        std::function<std::unique_ptr<QuorvelPlatform::IdleSource>()> makeIdleSource;
        std::function<std::unique_ptr<QuorvelPlatform::SleepWatcher>()> makeSleepWatcher;

        std::shared_ptr<QuorvelPlatform::AppActivation> activation;
        std::shared_ptr<QuorvelPlatform::SoundPlayer> sound;
        // The standard user defaults ("pomodoroLast").
        std::shared_ptr<QuorvelKit::UserDefaults> defaults;
        // Shows the time-away dialog over the prompt (once; it follows `shown`).
        std::function<void(TimeAwayPrompt&)> presentTimeAway;
        // The current time; AppClock::now when none.
        std::function<Instant()> clock;
        // The device's own clock, which times the undo window; the system
        // time when none.
        std::function<Instant()> wallClock;
        // The home folder the watcher watches under; the user's when empty.
        QString home;
        // The loop's pause between ticks.
        std::chrono::milliseconds period{5000};
    };

    // The app's services for the model and settings.
    static Services defaultServices(AppModel& model, DesktopSettings& settings);

    Desktop(AppModel& model, DesktopSettings& settings, bool live, QObject* parent = nullptr);
    Desktop(AppModel& model, DesktopSettings& settings, bool live, Services services, QObject* parent = nullptr);
    ~Desktop() override;

    DesktopSettings* settings() const { return m_settings; }
    AppModel& model() const { return *m_model; }
    SplitAdvisor* splits() const { return m_services.splitAdvisor.get(); }
    ProposalInbox* proposals() const { return m_services.proposalInbox.get(); }
    // The activity sync itself, or none when the services have no such object.
    ActivitySync* activitySyncModel() const { return m_services.activitySyncModel.get(); }
    ActivityWatcherInterface& activityChanges() const { return *m_services.activityChanges; }
    ActivitySyncInterface& activitySync() const { return *m_services.activitySync; }
    ProposalInboxInterface& proposalService() const { return *m_services.proposals; }
    SplitApplierInterface& applier() const { return *m_services.applier; }
    DayReviewInterface& dayReviewService() const { return *m_services.dayReview; }
    AgentConnectorInterface* connector() const { return m_services.connector.get(); }
    TimeAwayPrompt* timeAwayPrompt() const { return m_prompt; }
    QuorvelPlatform::AppActivation* activation() const { return m_services.activation.get(); }
    // What the time-away check reads: none without one.
    QuorvelPlatform::IdleSource* idleSource() const { return m_idle.get(); }
    // The time stamp of the last hot key press (X11), 0 before any.
    unsigned long hotKeyStamp() const { return m_pressStamp; }
    bool isLive() const { return m_live; }

    // Made on first use.
    Notifier& notifier();
    HotKeys& hotKeys();
    QuickEntryInterface& quickEntry();

    // ---- Observed ----

    // The end of the Pomodoro break in progress.
    const std::optional<Instant>& breakEnds() const { return m_breakEnds; }
    QDateTime breakEndsTime() const;
    // The actions whose hot key the system refused, in action order.
    const QList<ShortcutAction>& refusedShortcuts() const { return m_refusedShortcuts; }
    // Whether the hot keys reach the app from other apps: false where the
    // session lets no app take keys system-wide, and the shortcuts work only
    // in the app's own windows. True until the hot keys are made.
    bool shortcutsAreGlobal() const;
    QStringList refusedShortcutNames() const;
    // The days of an open day review, or none. Setting none also forgets
    // the outcomes recorded during the review; the same days notify nobody.
    const std::optional<ReviewScope>& reviewing() const { return m_reviewing; }
    void setReviewing(std::optional<ReviewScope> scope);
    bool isReviewing() const { return m_reviewing.has_value(); }
    // What the user did with each item of the day review, by item id.
    const QMap<QString, ReviewOutcome>& reviewed() const { return m_reviewed; }
    void setReviewed(QMap<QString, ReviewOutcome> reviewed);
    QStringList reviewedIds() const { return m_reviewed.keys(); }
    // True while the agent-logs onboarding is wanted.
    bool onboarding() const { return m_onboarding; }
    void setOnboarding(bool wanted);

    // ---- Working state of the loop ----

    const std::optional<Instant>& awaySince() const;
    const std::optional<Instant>& asleepSince() const;
    bool asking() const;
    const std::optional<Instant>& lastReminder() const;
    using Reminded = DesktopReminders::Reminded;
    const std::optional<Reminded>& remindedOf() const;
    const std::optional<Instant>& lastStop() const;
    const std::optional<TimeEntryResponse>& lastRunning() const { return m_lastRunning; }
    const std::optional<TimeEntryResponse>& pausedEntry() const;
    // How many ticks ran.
    qint64 ticks() const { return m_ticks; }

    // ---- The loop ----

    // One pass of the loop. Called by the loop (and by tests).
    void tick();
    // Points the activity watcher at the agent logs in use.
    void updateWatching();
    // Notices a change of the running entry; `runningEntryFollowed` tells of
    // every call.
    Q_INVOKABLE void followRunningEntry();

    // Time away (DesktopTimeAway.cpp).
    void checkIdle(const std::optional<TimeEntryResponse>& running, Instant now, double idle);
    void willSleep();
    void didWake();
    void askAboutTimeAway(Instant since, const TimeEntryResponse& entry);

    // Tracking reminders (DesktopReminders.cpp).
    void checkReminder(const std::optional<TimeEntryResponse>& running, Instant now, double idle);
    static std::optional<Reminded> reminderSubject(const QuorvelKit::UntrackedActivity::Stretch& stretch);

    // Pomodoro intervals (DesktopPomodoro.cpp).
    void checkPomodoro(const std::optional<TimeEntryResponse>& running, Instant now);
    static QString continueText(const TimeEntryResponse& paused);
    void stopAtIntervalEnd(Instant intervalEnd, Instant now);

    // Change offers (DesktopOffers.cpp): the switch or drift of the running
    // entry, and the split or drift of an entry that just ended.
    void checkChangeOffers(const std::optional<TimeEntryResponse>& running, Instant now);
    void offerChange(QuorvelKit::Tracker& tracker);
    void offerAfterStop(const QString& entryId);
    const std::optional<ChangeOffer>& changeOffer() const;
    void setChangeOffer(std::optional<ChangeOffer> offer);

    // Notification answers (DesktopNotificationActions.cpp).
    void handleAction(std::optional<Notifier::Action> action, Notifier::Kind kind);

    // Offer actions (DesktopActions.cpp). Each checks at once that the offer
    // still fits its entry and saves in a task it does not await.
    void takeSplitOffer(const SplitOffer& offer);
    void editSplitOffer(const SplitOffer& offer);
    void takeDriftOffer(const DriftOffer& offer);
    void editDriftOffer(const DriftOffer& offer);
    void startFrom();
    void takeEarlierStart(const EarlierStart& offer);
    Q_INVOKABLE void openProposals();
    // What saving a review item in one click came to: saved, or the editor
    // is needed; none when the item no longer fits its entry.
    using NeedsDetails = DesktopReview::NeedsDetails;
    using Saved = DesktopReview::Saved;
    // Throws the save's error.
    QCoro::Task<std::optional<Saved>> saveReviewItem(ReviewItem item);
    void setRemindedOf(std::optional<Reminded> reminded);
    void setPausedEntry(std::optional<TimeEntryResponse> entry);

    // Saved changes and undo (DesktopUndo.cpp). The last take: the changes
    // one click saved, each with the review item it came from, and when.
    using TakenChange = DesktopUndo::TakenChange;
    using Take = DesktopUndo::Take;
    static constexpr double undoSeconds = DesktopUndo::undoSeconds;
    const std::optional<Take>& lastTake() const;
    void announceSaved(std::vector<TakenChange> changes, const QString& title);
    void announceSaved(const std::vector<SavedChange>& changes, const QString& title);
    Q_INVOKABLE void undoLastTake();
    QCoro::Task<void> undoTakenItem(QString itemId, SavedChange change);
    static QString takenItemTitle(const ReviewItem& item, const QuorvelKit::Catalog& catalog,
                                  const QuorvelKit::UserTime& time);
    void announceQuickEntry(const QString& summary);
    static QString quickEntryBody();

    // The day review (DesktopReview.cpp).
    // Fetches the days (with a day either side) and has the advisor look at
    // them. Holds the tracker weakly: one let go meanwhile ends the load.
    QCoro::Task<void> loadDays(std::vector<QuorvelKit::DayKey> days, QPointer<QuorvelKit::Tracker> tracker);
    void openDayReview(const std::vector<QuorvelKit::DayKey>& days);
    QCoro::Task<void> takeReviewItem(ReviewItem item);
    QCoro::Task<qint64> takeAllReviewItems(std::vector<ReviewItem> items);
    void changeInEditor(const ReviewItem& item);
    void putOffReviewItem(const ReviewItem& item);
    void undoReviewOutcome(const QString& itemId);
    void ignoreRepository(const QuorvelKit::ActivityRepository& repository);
    void unlinkRepository(const QuorvelKit::ActivityRepository& repository);
    void checkDayReview(Instant now);
    const std::optional<QuorvelKit::DayKey>& dayReviewOffered() const;

    // ---- Windows, hot keys, proposals ----

    // Opens the main window; set by the window's root view, empty until then.
    void setOpenMainWindow(std::function<void()> open) { m_openMainWindow = std::move(open); }
    const std::function<void()>& openMainWindow() const { return m_openMainWindow; }
    // Activates the app, then raises the first visible window whose object
    // name begins with "main"; with none it runs `openMainWindow`.
    Q_INVOKABLE void showMainWindow() { showMainWindow(0); }
    // The same with the time stamp of the input that asked for it.
    void showMainWindow(unsigned long timestamp);
    // (Re)registers the global hot keys from the settings and records the
    // refused ones.
    Q_INVOKABLE void registerShortcuts();
    // Announces newly arrived agent proposals.
    void announceProposals(qint64 count, const std::optional<QString>& agent);

    // The day review's items on the days, in order, leaving out agent work
    // inside the spans of waiting proposals.
    std::vector<ReviewItem> reviewItems(const std::vector<QuorvelKit::DayKey>& days,
                                        const QuorvelKit::Tracker& tracker) const;

    // True exactly when the desktop setting `betaFeatures` is on.
    bool betaFeaturesOn() const;
    // With beta features, agent activity shown and agent logs used: hides
    // agent activity; otherwise shows it and turns agent logs on.
    Q_INVOKABLE void toggleAgentActivity();

    // The texts and clock times of the desktop's messages: "h:mm a" with the
    // user's 12-hour clock, else "HH:mm", in the user's zone.
    static QString clockTime(Instant at, const QuorvelKit::UserTime& time);

signals:
    void breakEndsChanged();
    void refusedShortcutsChanged();
    void reviewingChanged();
    void reviewedChanged();
    void onboardingChanged();
    void betaFeaturesOnChanged();
    // The running entry's id as the last call of followRunningEntry saw it
    // ("" when nothing runs).
    void runningEntryFollowed(const QString& runningId);
    // The offer task after the entry stopped running starts (tests).
    void offeringAfterStop(const QString& entryId);
    // A tick ended (tests and diagnostics).
    void ticked();
    // A saving, undoing or refreshing task of the offers and the day review
    // ended (tests and diagnostics).
    void taskFinished();
    // The time-away answer was carried out or dropped (tests).
    void timeAwayAnswered();
    // The computer woke from sleep: what waits on a timer (which stops while
    // it sleeps) looks at the clock again.
    void woke();

private:
    void wire();
    void scheduleTick(std::chrono::milliseconds delay);
    Instant currentTime() const;
    std::optional<TimeEntryResponse> runningEntry() const;
    void setBreakEnds(std::optional<Instant> ends);
    void setRefusedShortcuts(QList<ShortcutAction> refused);
    void answerTimeAway(TimeAwayPrompt::Answer answer);
    Instant wallTime() const;
    // The app is the active one.
    bool appActive() const;
    // Brings the app forward without raising a window.
    void bringForward();
    void removeDelivered(Notifier::Kind kind);
    void showError(std::exception_ptr error, const QString& fallback);
    void setReviewedOutcome(const QString& itemId, std::optional<ReviewOutcome> outcome);

    friend class DesktopOffers;
    friend class DesktopPomodoro;
    friend class DesktopReminders;
    friend class DesktopReview;
    friend class DesktopTimeAway;
    friend class DesktopUndo;

    // The time stamp of the last hot-key press.
    unsigned long m_pressStamp = 0;

    AppModel* m_model;
    DesktopSettings* m_settings;
    bool m_live;
    Services m_services;
    TimeAwayPrompt* m_prompt;
    ActionRunner* m_actions;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<HotKeys> m_hotKeys;
    std::unique_ptr<QuickEntryInterface> m_quickEntry;
    std::unique_ptr<QuorvelPlatform::IdleSource> m_idle;
    std::unique_ptr<QuorvelPlatform::SleepWatcher> m_sleep;
    QTimer* m_ticking = nullptr;

    std::optional<Instant> m_breakEnds;
    QList<ShortcutAction> m_refusedShortcuts;
    // The combinations of the last registration and their actions.
    QList<std::pair<KeyCombo, ShortcutAction>> m_boundShortcuts;
    std::optional<ReviewScope> m_reviewing;
    QMap<QString, ReviewOutcome> m_reviewed;
    bool m_onboarding = false;

    std::function<void()> m_openMainWindow;
    std::optional<TimeEntryResponse> m_lastRunning;
    qint64 m_ticks = 0;

    // The concerns, made after the fields they read and released first.
    const std::unique_ptr<DesktopUndo> m_undo;
    const std::unique_ptr<DesktopPomodoro> m_pomodoro;
    const std::unique_ptr<DesktopReminders> m_reminders;
    const std::unique_ptr<DesktopTimeAway> m_timeAway;
    const std::unique_ptr<DesktopOffers> m_offers;
    const std::unique_ptr<DesktopReview> m_review;
};

} // namespace Quorvel
