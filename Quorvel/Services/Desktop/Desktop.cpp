#include "Services/Desktop/Desktop.h"
#include "Kit/ClockText.h"

#include "AppActivation.h"
#include "IdleSource.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/ActivitySync/ActivitySync.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/DesktopOffers.h"
#include "Services/Desktop/DesktopPomodoro.h"
#include "Services/Desktop/DesktopReminders.h"
#include "Services/Desktop/DesktopReview.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/Desktop/DesktopTimeAway.h"
#include "Services/Desktop/DesktopUndo.h"
#include "Services/HotKeys/HotKeys.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "SleepWatcher.h"
#include "SoundPlayer.h"
#include "Support/Assign.h"
#include "Support/UserDefaults.h"
#include "Time/AppClock.h"
#include "Time/UserTime.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

#include <QDir>
#include <QTimer>
#include <QWindow>

namespace Quorvel {

Desktop::Services::Services() = default;
Desktop::Services::Services(Services&&) noexcept = default;
Desktop::Services& Desktop::Services::operator=(Services&&) noexcept = default;
Desktop::Services::~Services() = default;

Desktop::Desktop(AppModel& model, DesktopSettings& settings, bool live, QObject* parent)
    : Desktop(model, settings, live, defaultServices(model, settings), parent)
{
}

Desktop::Desktop(AppModel& model, DesktopSettings& settings, bool live, Services services, QObject* parent)
    : QObject(parent)
    , m_model(&model)
    , m_settings(&settings)
    , m_live(live)
    , m_services(std::move(services))
    , m_prompt(new TimeAwayPrompt(this))
    , m_actions(new ActionRunner(this))
    , m_undo(std::make_unique<DesktopUndo>(*this, *m_actions))
    , m_pomodoro(std::make_unique<DesktopPomodoro>(*this))
    , m_reminders(std::make_unique<DesktopReminders>(*this))
    , m_timeAway(std::make_unique<DesktopTimeAway>(*this))
    , m_offers(std::make_unique<DesktopOffers>(*this))
    , m_review(std::make_unique<DesktopReview>(*this))
{
    Q_ASSERT(m_services.activityChanges && m_services.splitAdvisor && m_services.activitySync && m_services.proposals);
    if (!m_services.activation) m_services.activation = std::make_shared<QuorvelPlatform::AppActivation>();
    if (!m_services.defaults) m_services.defaults = model.defaults();
    if (!m_services.sound) m_services.sound = QuorvelPlatform::SoundPlayer::system();
    if (!m_services.applier) m_services.applier = makeSplitApplierService();
    if (!m_services.dayReview) m_services.dayReview = std::make_unique<DayReviewInterface>();
    connect(m_settings, &DesktopSettings::betaFeaturesChanged, this, &Desktop::betaFeaturesOnChanged);
    connect(m_prompt, &TimeAwayPrompt::answered, this, &Desktop::answerTimeAway);
    if (m_live) wire();
}

Desktop::~Desktop() = default;

void Desktop::wire()
{
    QPointer<Desktop> self(this);
    m_services.proposals->setOnArrival([self](qint64 count, const std::optional<QString>& agent) {
        if (self) self->announceProposals(count, agent);
    });
    updateWatching();
    // The desktop's activation token of the click lets the window it
    // brings forward come to the front on Wayland.
    const auto takeToken = [self] {
        if (QByteArray token = self->notifier().center().takeActivationToken(); !token.isEmpty())
            self->m_services.activation->useActivationToken(token);
    };
    notifier().onAction = [self, takeToken](std::optional<Notifier::Action> action, Notifier::Kind kind) {
        if (!self) return;
        takeToken();
        self->handleAction(action, kind);
    };
    notifier().activate = [self, takeToken] {
        if (!self) return;
        takeToken();
        self->m_services.activation->activate(0);
    };
    registerShortcuts();
    if (m_services.makeIdleSource) m_idle = m_services.makeIdleSource();
    m_ticking = new QTimer(this);
    m_ticking->setSingleShot(true);
    m_ticking->setTimerType(Qt::PreciseTimer);
    connect(m_ticking, &QTimer::timeout, this, [this] {
        tick();
        scheduleTick(m_services.period);
    });
    scheduleTick(std::chrono::milliseconds(0));
    if (m_services.makeSleepWatcher) m_sleep = m_services.makeSleepWatcher();
    if (m_sleep) {
        connect(m_sleep.get(), &QuorvelPlatform::SleepWatcher::willSleep, this, &Desktop::willSleep);
        connect(m_sleep.get(), &QuorvelPlatform::SleepWatcher::didWake, this, &Desktop::didWake);
    }
}

void Desktop::scheduleTick(std::chrono::milliseconds delay)
{
    if (m_ticking) m_ticking->start(delay);
}

Notifier& Desktop::notifier()
{
    if (!m_notifier)
        m_notifier = m_services.makeNotifier ? m_services.makeNotifier() : std::make_unique<Notifier>();
    return *m_notifier;
}

HotKeys& Desktop::hotKeys()
{
    if (!m_hotKeys) {
        m_hotKeys = m_services.makeHotKeys ? m_services.makeHotKeys() : std::make_unique<HotKeys>();
        connect(m_hotKeys.get(), &HotKeys::pressed, this,
                [this](unsigned, qulonglong timestamp) { m_pressStamp = static_cast<unsigned long>(timestamp); });
        connect(m_hotKeys.get(), &HotKeys::refusedLater, this, [this](const KeyCombo& combo) {
            QList<ShortcutAction> refused = m_refusedShortcuts;
            for (const auto& [bound, action] : std::as_const(m_boundShortcuts))
                if (bound == combo && !refused.contains(action)) refused.append(action);
            setRefusedShortcuts(std::move(refused));
        });
    }
    return *m_hotKeys;
}

QuickEntryInterface& Desktop::quickEntry()
{
    if (!m_quickEntry) {
        Q_ASSERT(m_services.makeQuickEntry);
        m_quickEntry = m_services.makeQuickEntry(*this);
    }
    return *m_quickEntry;
}

QuorvelAPI::Instant Desktop::currentTime() const
{
    return m_services.clock ? m_services.clock() : QuorvelKit::AppClock::now();
}

std::optional<QuorvelAPI::TimeEntryResponse> Desktop::runningEntry() const
{
    const QuorvelKit::Tracker* tracker = m_model->tracker();
    return tracker ? tracker->running() : std::nullopt;
}

// ---- Observed ----

QDateTime Desktop::breakEndsTime() const
{
    if (!m_breakEnds) return {};
    return QDateTime::fromMSecsSinceEpoch(m_breakEnds->flooredMillis(), Qt::UTC);
}

void Desktop::setBreakEnds(std::optional<Instant> ends)
{
    QuorvelKit::assign(this, m_breakEnds, ends, &Desktop::breakEndsChanged);
}

QStringList Desktop::refusedShortcutNames() const
{
    QStringList names;
    for (ShortcutAction action : m_refusedShortcuts) names.append(ShortcutActions::name(action));
    return names;
}

bool Desktop::shortcutsAreGlobal() const { return !m_hotKeys || m_hotKeys->isGlobal(); }

void Desktop::setRefusedShortcuts(QList<ShortcutAction> refused)
{
    QuorvelKit::assign(this, m_refusedShortcuts, std::move(refused), &Desktop::refusedShortcutsChanged);
}

void Desktop::setReviewing(std::optional<ReviewScope> scope)
{
    const bool ending = !scope;
    QuorvelKit::assign(this, m_reviewing, std::move(scope), &Desktop::reviewingChanged);
    if (ending) setReviewed({});
}

void Desktop::setReviewed(QMap<QString, ReviewOutcome> reviewed)
{
    QuorvelKit::assign(this, m_reviewed, std::move(reviewed), &Desktop::reviewedChanged);
}

void Desktop::setOnboarding(bool wanted)
{
    QuorvelKit::assign(this, m_onboarding, wanted, &Desktop::onboardingChanged);
}

// ---- The loop ----

void Desktop::tick()
{
    ++m_ticks;
    updateWatching();
    const Instant now = currentTime();
    followRunningEntry();
    const std::optional<TimeEntryResponse> running = runningEntry();
    // Without an idle source there is no time-away check, and reminders
    // count the user as present.
    const std::optional<double> idle = m_idle ? m_idle->idleSeconds() : std::nullopt;
    if (idle) checkIdle(running, now, *idle);
    checkReminder(running, now, idle.value_or(0));
    checkPomodoro(running, now);
    if (running && m_services.splitAdvisor->isEnabled()) m_services.splitAdvisor->checkRunningEntry(*running, now);
    checkChangeOffers(running, now);
    checkDayReview(now);
    m_services.activitySync->tick(m_services.activityChanges->revision());
    m_services.proposals->refresh(currentTime());
    emit ticked();
}

void Desktop::updateWatching()
{
    m_services.splitAdvisor->checkContextNow();
    const std::set<QuorvelKit::AgentSource> sources =
        m_services.splitAdvisor->isEnabled() ? m_settings->activitySources() : std::set<QuorvelKit::AgentSource>{};
    m_services.activityChanges->watch(sources, m_services.home.isEmpty() ? QDir::homePath() : m_services.home);
}

void Desktop::followRunningEntry()
{
    const Instant now = currentTime();
    const std::optional<TimeEntryResponse> running = runningEntry();
    const std::optional<QString> runningId = running ? std::optional(running->id) : std::nullopt;
    const std::optional<QString> lastId = m_lastRunning ? std::optional(m_lastRunning->id) : std::nullopt;
    if (runningId != lastId) {
        if (m_lastRunning && !running) m_reminders->noteStop(now);
        if (m_lastRunning) {
            const QString stopped = m_lastRunning->id;
            QTimer::singleShot(0, this, [this, stopped] {
                emit offeringAfterStop(stopped);
                offerAfterStop(stopped);
            });
            m_services.activitySync->requestUpload();
        }
        if (running) {
            removeDelivered(Notifier::Kind::reminder);
            if (m_breakEnds) {
                setBreakEnds(std::nullopt);
                m_pomodoro->setPausedEntry(std::nullopt);
            }
        }
    }
    m_lastRunning = running;
    emit runningEntryFollowed(runningId.value_or(QString()));
}

QuorvelAPI::Instant Desktop::wallTime() const
{
    return m_services.wallClock ? m_services.wallClock()
                                : Instant::fromMillis(QDateTime::currentMSecsSinceEpoch());
}

bool Desktop::appActive() const { return m_services.activation->isActive(); }

void Desktop::bringForward() { m_services.activation->activate(0); }

void Desktop::removeDelivered(Notifier::Kind kind)
{
    // A controller that never posted has nothing to remove.
    if (m_live || m_notifier) notifier().remove(kind);
}

void Desktop::showError(std::exception_ptr error, const QString& fallback)
{
    QString text = QuorvelKit::errorDescription(error);
    if (text.isEmpty()) text = fallback;
    m_model->notices()->show(text, Notice::Kind::error);
}

void Desktop::setReviewedOutcome(const QString& itemId, std::optional<ReviewOutcome> outcome)
{
    QMap<QString, ReviewOutcome> reviewed = m_reviewed;
    if (outcome)
        reviewed.insert(itemId, std::move(*outcome));
    else
        reviewed.remove(itemId);
    setReviewed(std::move(reviewed));
}

// ---- Windows, hot keys, proposals ----

void Desktop::showMainWindow(unsigned long timestamp)
{
    QuorvelPlatform::AppActivation& activation = *m_services.activation;
    activation.activate(timestamp);
    for (QWindow* window : activation.windows()) {
        if (window->objectName().startsWith(QLatin1String("main")) && window->isVisible()) {
            activation.raise(window, timestamp);
            return;
        }
    }
    if (m_openMainWindow) m_openMainWindow();
}

void Desktop::registerShortcuts()
{
    QPointer<Desktop> self(this);
    const std::pair<ShortcutAction, HotKeys::Action> bindings[] = {
        {ShortcutAction::quickEntry,
         [self] {
             if (self) self->quickEntry().toggle();
         }},
        {ShortcutAction::toggleTimer,
         [self] {
             if (!self) return;
             // Not awaited: the app model shows what comes of it.
             runInBackground("Toggling the timer from its hot key",
                             [model = QPointer<AppModel>(self->m_model)]() -> QCoro::Task<void> {
                                 if (model) co_await model->toggleTimer();
                             });
         }},
        {ShortcutAction::newEntry,
         [self] {
             if (!self) return;
             self->showMainWindow(self->m_pressStamp);
             self->m_model->setSection(AppSection::timer);
             self->m_model->setWantsDescriptionFocus(true);
         }},
    };
    QList<std::pair<KeyCombo, HotKeys::Action>> collected;
    QList<std::pair<KeyCombo, ShortcutAction>> actions;
    const DesktopSettings::Shortcuts& shortcuts = m_settings->shortcuts();
    for (const auto& [action, binding] : bindings) {
        const auto found = shortcuts.find(action);
        if (found == shortcuts.end()) continue;
        collected.append({found->second, binding});
        actions.append({found->second, action});
    }
    // By position: of two actions with one combination only the later one
    // was refused; the first one works.
    QList<qsizetype> refusedAt;
    m_boundShortcuts = actions;
    hotKeys().register_(collected, &refusedAt);
    QList<ShortcutAction> refused;
    for (const qsizetype position : refusedAt) refused.append(actions[position].second);
    setRefusedShortcuts(std::move(refused));
}

void Desktop::announceProposals(qint64 count, const std::optional<QString>& agent)
{
    const QString text = agent.value_or(QStringLiteral("An agent")) + QStringLiteral(" proposed ")
        + (count == 1 ? QStringLiteral("a change") : QString::number(count) + QStringLiteral(" changes"))
        + QStringLiteral(" to your time.");
    m_model->notices()->show(text, Notice::Kind::success);
    if (m_services.activation->isActive()) return;
    const QString kind = Notifier::name(Notifier::Kind::proposals);
    notifier().center().add({kind, text, QStringLiteral("Nothing is saved until you add it. Review them in Quorvel."),
                             true, kind});
}

bool Desktop::betaFeaturesOn() const { return m_settings->betaFeatures(); }

QString Desktop::clockTime(Instant at, const QuorvelKit::UserTime& time)
{
    return clockText(at, time);
}

// ---- The concerns' members ----

const std::optional<QuorvelAPI::Instant>& Desktop::awaySince() const { return m_timeAway->awaySince(); }
const std::optional<QuorvelAPI::Instant>& Desktop::asleepSince() const { return m_timeAway->asleepSince(); }
bool Desktop::asking() const { return m_timeAway->asking(); }
void Desktop::checkIdle(const std::optional<TimeEntryResponse>& running, Instant now, double idle)
{
    m_timeAway->checkIdle(running, now, idle);
}
void Desktop::willSleep() { m_timeAway->willSleep(); }
void Desktop::didWake()
{
    m_timeAway->didWake();
    emit woke();
}
void Desktop::askAboutTimeAway(Instant since, const TimeEntryResponse& entry) { m_timeAway->ask(since, entry); }
void Desktop::answerTimeAway(TimeAwayPrompt::Answer answer) { m_timeAway->carryOut(answer); }

const std::optional<QuorvelAPI::Instant>& Desktop::lastReminder() const { return m_reminders->lastReminder(); }
const std::optional<Desktop::Reminded>& Desktop::remindedOf() const { return m_reminders->remindedOf(); }
void Desktop::setRemindedOf(std::optional<Reminded> reminded) { m_reminders->setRemindedOf(std::move(reminded)); }
const std::optional<QuorvelAPI::Instant>& Desktop::lastStop() const { return m_reminders->lastStop(); }
void Desktop::checkReminder(const std::optional<TimeEntryResponse>& running, Instant now, double idle)
{
    m_reminders->check(running, now, idle);
}
std::optional<Desktop::Reminded> Desktop::reminderSubject(const QuorvelKit::UntrackedActivity::Stretch& stretch)
{
    return DesktopReminders::subject(stretch);
}
void Desktop::startFrom() { m_reminders->startFrom(); }

const std::optional<QuorvelAPI::TimeEntryResponse>& Desktop::pausedEntry() const { return m_pomodoro->pausedEntry(); }
void Desktop::setPausedEntry(std::optional<TimeEntryResponse> entry) { m_pomodoro->setPausedEntry(std::move(entry)); }
void Desktop::checkPomodoro(const std::optional<TimeEntryResponse>& running, Instant now)
{
    m_pomodoro->check(running, now);
}
QString Desktop::continueText(const TimeEntryResponse& paused) { return DesktopPomodoro::continueText(paused); }
void Desktop::stopAtIntervalEnd(Instant intervalEnd, Instant now) { m_pomodoro->stopAtIntervalEnd(intervalEnd, now); }

void Desktop::checkChangeOffers(const std::optional<TimeEntryResponse>& running, Instant now)
{
    m_offers->check(running, now);
}
void Desktop::offerChange(QuorvelKit::Tracker& tracker) { m_offers->offerChange(tracker); }
void Desktop::offerAfterStop(const QString& entryId) { m_offers->offerAfterStop(entryId); }
const std::optional<ChangeOffer>& Desktop::changeOffer() const { return m_offers->changeOffer(); }
void Desktop::setChangeOffer(std::optional<ChangeOffer> offer) { m_offers->setChangeOffer(std::move(offer)); }
void Desktop::takeSplitOffer(const SplitOffer& offer) { m_offers->takeSplitOffer(offer); }
void Desktop::editSplitOffer(const SplitOffer& offer) { m_offers->editSplitOffer(offer); }
void Desktop::takeDriftOffer(const DriftOffer& offer) { m_offers->takeDriftOffer(offer); }
void Desktop::editDriftOffer(const DriftOffer& offer) { m_offers->editDriftOffer(offer); }
void Desktop::takeEarlierStart(const EarlierStart& offer) { m_offers->takeEarlierStart(offer); }

const std::optional<Desktop::Take>& Desktop::lastTake() const { return m_undo->lastTake(); }
void Desktop::announceSaved(std::vector<TakenChange> changes, const QString& title)
{
    m_undo->announceSaved(std::move(changes), title);
}
void Desktop::announceSaved(const std::vector<SavedChange>& changes, const QString& title)
{
    m_undo->announceSaved(changes, title);
}
void Desktop::undoLastTake() { m_undo->undoLastTake(); }
QCoro::Task<void> Desktop::undoTakenItem(QString itemId, SavedChange change)
{
    return m_undo->undoTakenItem(std::move(itemId), std::move(change));
}
QString Desktop::takenItemTitle(const ReviewItem& item, const QuorvelKit::Catalog& catalog,
                                const QuorvelKit::UserTime& time)
{
    return DesktopUndo::takenItemTitle(item, catalog, time);
}
void Desktop::announceQuickEntry(const QString& summary) { m_undo->announceQuickEntry(summary); }
QString Desktop::quickEntryBody() { return DesktopUndo::quickEntryBody(); }

QCoro::Task<void> Desktop::loadDays(std::vector<QuorvelKit::DayKey> days, QPointer<QuorvelKit::Tracker> tracker)
{
    return m_review->loadDays(std::move(days), std::move(tracker));
}
std::vector<ReviewItem> Desktop::reviewItems(const std::vector<QuorvelKit::DayKey>& days,
                                             const QuorvelKit::Tracker& tracker) const
{
    return m_review->items(days, tracker);
}
void Desktop::openDayReview(const std::vector<QuorvelKit::DayKey>& days) { m_review->open(days); }
QCoro::Task<std::optional<Desktop::Saved>> Desktop::saveReviewItem(ReviewItem item)
{
    return m_review->save(std::move(item));
}
QCoro::Task<void> Desktop::takeReviewItem(ReviewItem item) { return m_review->take(std::move(item)); }
QCoro::Task<qint64> Desktop::takeAllReviewItems(std::vector<ReviewItem> items)
{
    return m_review->takeAll(std::move(items));
}
void Desktop::changeInEditor(const ReviewItem& item) { m_review->changeInEditor(item); }
void Desktop::putOffReviewItem(const ReviewItem& item) { m_review->putOff(item); }
void Desktop::undoReviewOutcome(const QString& itemId) { m_review->undoOutcome(itemId); }
void Desktop::ignoreRepository(const QuorvelKit::ActivityRepository& repository)
{
    m_review->ignoreRepository(repository);
}
void Desktop::unlinkRepository(const QuorvelKit::ActivityRepository& repository)
{
    m_review->unlinkRepository(repository);
}
void Desktop::checkDayReview(Instant now) { m_review->check(now); }
const std::optional<QuorvelKit::DayKey>& Desktop::dayReviewOffered() const { return m_review->offered(); }

} // namespace Quorvel

#include "moc_Desktop.cpp"
