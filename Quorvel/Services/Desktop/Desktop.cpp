#include "Services/Desktop/Desktop.h"
#include "Kit/ClockText.h"

#include "AppActivation.h"
#include "IdleSource.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/ActivitySync/ActivitySync.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/DesktopServices.h"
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
{
    Q_ASSERT(m_services.activityChanges && m_services.splits && m_services.activitySync && m_services.proposals);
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
    notifier().onAction = [self](std::optional<Notifier::Action> action, Notifier::Kind kind) {
        if (self) self->handleAction(action, kind);
    };
    notifier().activate = [self] {
        if (self) self->m_services.activation->activate(0);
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
    if (running && m_services.splits->isEnabled()) m_services.splits->checkRunningEntry(*running, now);
    checkChangeOffers(running, now);
    checkDayReview(now);
    const ActivityWatcherInterface* watcher = m_services.splits->watcher();
    m_services.activitySync->tick(watcher ? watcher->revision() : 0);
    m_services.proposals->refresh(currentTime());
    emit ticked();
}

void Desktop::updateWatching()
{
    m_services.splits->checkContextNow();
    const std::set<QuorvelKit::AgentSource> sources =
        m_services.splits->isEnabled() ? m_settings->activitySources() : std::set<QuorvelKit::AgentSource>{};
    m_services.activityChanges->watch(sources, m_services.home.isEmpty() ? QDir::homePath() : m_services.home);
}

void Desktop::followRunningEntry()
{
    const Instant now = currentTime();
    const std::optional<TimeEntryResponse> running = runningEntry();
    const std::optional<QString> runningId = running ? std::optional(running->id) : std::nullopt;
    const std::optional<QString> lastId = m_lastRunning ? std::optional(m_lastRunning->id) : std::nullopt;
    if (runningId != lastId) {
        if (m_lastRunning && !running) m_lastStop = now;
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
                m_pausedEntry.reset();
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

void Desktop::runTask(std::function<QCoro::Task<void>()> task, QString fallback)
{
    // Posted, so the signal follows whatever the runner shows of the end.
    struct Finished {
        QPointer<Desktop> desktop;
        ~Finished()
        {
            if (desktop) QMetaObject::invokeMethod(desktop, &Desktop::taskFinished, Qt::QueuedConnection);
        }
    };
    const QPointer<Desktop> self(this);
    m_actions->run(
        [self, task = std::move(task), fallback]() -> QCoro::Task<void> {
            const Finished finished{self};
            try {
                co_await task();
            } catch (const PartlySaved& partly) {
                // With the controller gone the runner's notice says it.
                if (!self) throw;
                self->keepPartlySaved(partly, fallback, std::nullopt);
            }
        },
        m_model->notices(), fallback);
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

} // namespace Quorvel

#include "moc_Desktop.cpp"
