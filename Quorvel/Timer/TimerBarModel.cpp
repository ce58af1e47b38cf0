#include "Timer/TimerBarModel.h"

#include "Kit/ActionModel.h"

#include "Kit/Notices/Notices.h"
#include "Kit/Ticker.h"
#include "Records/TimeEntrySuggestion.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/Assign.h"
#include "Support/Performance.h"
#include "Support/PerformanceNames.h"
#include "Support/UserDefaults.h"
#include "Time/AppClock.h"
#include "Timer/DescriptionFieldModel.h"
#include "Timer/EntryFieldButtonsModel.h"
#include "Timer/PomodoroStatusModel.h"
#include "Timer/RunningDescriptionModel.h"
#include "Timer/RunningDurationModel.h"
#include "Workspace/Catalog.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::Tracker;

namespace {

Instant deviceNow() { return Instant::fromMillis(QDateTime::currentMSecsSinceEpoch()); }

QCoro::Task<bool> startFromTimerBar(QPointer<AppModel> app, EntryDetails details)
{
    if (!app) co_return false;
    co_return co_await app->startTimer(std::move(details));
}

QCoro::Task<bool> stopFromTimerBar(QPointer<AppModel> app, Instant at)
{
    if (!app) co_return false;
    co_return co_await app->stopTimer(at);
}

QCoro::Task<void> nothing() { co_return; }

QCoro::Task<void> refreshVia(QPointer<SplitAdvisor> advisor, std::vector<QuorvelKit::DayKey> days,
                             QPointer<Tracker> tracker, QuorvelKit::CancelToken token)
{
    if (!advisor || !tracker) co_return;
    co_await advisor->refresh(std::move(days), tracker.data(), std::move(token));
}

} // namespace

TimerBarContext TimerBarContext::fromApp(AppModel& app, Desktop* desktop, Tracker* tracker)
{
    TimerBarContext context;
    QPointer<AppModel> weakApp(&app);
    QPointer<Tracker> weakTracker(tracker);
    context.tracker = tracker;
    context.notices = app.notices();
    context.defaults = app.defaults();
    context.app = &app;
    context.startTimer = [weakApp](EntryDetails details) { return startFromTimerBar(weakApp, std::move(details)); };
    context.stopTimer = [weakApp](Instant at) { return stopFromTimerBar(weakApp, at); };
    context.openEditor = [weakApp](EntryEditing editing) {
        if (weakApp) weakApp->setEditing(std::move(editing));
    };
    context.wantsFocus = [weakApp] { return weakApp && weakApp->wantsDescriptionFocus(); };
    context.consumeFocus = [weakApp] {
        if (weakApp) weakApp->setWantsDescriptionFocus(false);
    };
    context.now = [weakApp] { return weakApp ? weakApp->now() : QuorvelKit::AppClock::now(); };
    context.localNow = deviceNow;
    context.preferences = [weakApp]() -> std::optional<QuorvelAPI::PreferencesResponse> {
        if (!weakApp || !weakApp->me()) return std::nullopt;
        return weakApp->me()->preferences;
    };
    if (!desktop) return context;
    QPointer<Desktop> weakDesktop(desktop);
    context.desktop = desktop;
    context.advisor = desktop->splits();
    context.breakEnds = [weakDesktop]() -> std::optional<Instant> {
        return weakDesktop ? weakDesktop->breakEnds() : std::nullopt;
    };
    QPointer<SplitAdvisor> advisor = desktop->splits();
    context.suggestion = [advisor, weakTracker](const TimeEntryResponse& entry,
                                                Instant now) -> std::optional<QuorvelKit::SplitSuggestion> {
        if (!advisor || !weakTracker) return std::nullopt;
        return advisor->suggestion(entry, weakTracker->time(), weakTracker->catalog().projects(), now);
    };
    context.drift = [advisor, weakTracker](const TimeEntryResponse& entry, Instant now) -> std::optional<DriftOffer> {
        if (!advisor || !weakTracker) return std::nullopt;
        return advisor->drift(entry, weakTracker->time(), weakTracker->catalog().projects(), now);
    };
    context.earlierStart = [advisor, weakTracker](const TimeEntryResponse& entry,
                                                  Instant now) -> std::optional<EarlierStart> {
        if (!advisor || !weakTracker) return std::nullopt;
        QPointer<Tracker> lockTracker = weakTracker;
        return advisor->earlierStart(entry, weakTracker->entries(), weakTracker->time(),
                                     weakTracker->catalog().projects(),
                                     [lockTracker](Instant date) { return lockTracker && lockTracker->isDateLocked(date); },
                                     now);
    };
    context.editingForOffer = [advisor, weakTracker](const TimeEntryResponse& entry,
                                                     const std::optional<QuorvelKit::SplitSuggestion>& suggestion) {
        if (!advisor || !weakTracker) {
            EntryEditing editing;
            editing.entry = entry;
            return editing;
        }
        return advisor->editingForOffer(entry, suggestion, weakTracker->catalog());
    };
    context.manual.advisor = advisor;
    context.manual.suggestion = [advisor, weakTracker](Instant start, Instant end, const std::optional<QString>& projectId)
        -> std::optional<QuorvelKit::SplitSuggestion> {
        if (!advisor || !weakTracker) return std::nullopt;
        const QuorvelKit::UserTime time = weakTracker->time();
        advisor->checkContext(time);
        if (!advisor->isEnabled()) return std::nullopt;
        const auto& matcher = advisor->refreshInputs(time, weakTracker->catalog().projects());
        return advisor->computeSuggestion(start, end, projectId, time, matcher);
    };
    context.manual.request = [advisor, weakTracker](const std::vector<QuorvelKit::DayKey>& days) {
        if (!advisor || !weakTracker) return SplitAdvisorKeys::Request{};
        return advisor->request(days, weakTracker->time());
    };
    context.manual.refresh = [advisor, weakTracker](std::vector<QuorvelKit::DayKey> days,
                                                    QuorvelKit::CancelToken token) -> QCoro::Task<void> {
        if (!advisor || !weakTracker) return nothing();
        return refreshVia(advisor, std::move(days), weakTracker, std::move(token));
    };
    return context;
}

TimerBarModel::TimerBarModel(QObject* parent)
    : QObject(parent), m_pomodoro(new PomodoroStatusModel(this)), m_minuteTicker(new Ticker(this)),
      m_actions(new ActionRunner(this))
{
    m_minuteTicker->setIntervals(std::chrono::minutes(1), std::chrono::minutes(1));
    m_minuteTicker->setFast(true);
    connect(m_minuteTicker, &Ticker::ticked, this, [this] {
        const auto before = m_earlierStart;
        refreshEarlierStart();
        if (before != m_earlierStart) emit drawn();
    });
}

TimerBarModel::~TimerBarModel()
{
    m_connections.reset();
}

AppModel* TimerBarModel::app() const { return m_app; }

void TimerBarModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_app = app;
    rebuildFromApp();
}

Desktop* TimerBarModel::desktop() const { return m_desktop; }

void TimerBarModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    rebuildFromApp();
}

Tracker* TimerBarModel::tracker() const { return m_context.tracker ? m_context.tracker.data() : m_trackerInput.data(); }

void TimerBarModel::setTracker(Tracker* tracker)
{
    if (m_trackerInput == tracker) return;
    m_trackerInput = tracker;
    rebuildFromApp();
}

void TimerBarModel::rebuildFromApp()
{
    if (!m_app || !m_trackerInput) return;
    setContext(TimerBarContext::fromApp(*m_app, m_desktop, m_trackerInput));
}

void TimerBarModel::setContext(TimerBarContext context)
{
    m_context = std::move(context);
    if (!m_context.now) m_context.now = [] { return QuorvelKit::AppClock::now(); };
    if (!m_context.localNow) m_context.localNow = deviceNow;
    if (m_context.defaults) m_mode = EntryModes::read(*m_context.defaults);
    m_pomodoro->setClock(m_context.localNow);
    if (m_fields) m_fields->deleteLater();
    m_fields = new EntryFieldButtonsModel(m_context.tracker, this);
    connectInputs();
    emit inputsChanged();
    emit modeChanged();
    recompute();
    takeFocusRequest();
}

void TimerBarModel::connectInputs()
{
    m_connections.reset();
    const auto redraw = [this] { recompute(); };
    if (auto* tracker = m_context.tracker.data()) {
        m_connections.track(tracker, &Tracker::visibleChanged, this, redraw);
        m_connections.track(tracker, &Tracker::settingsChanged, this, redraw);
        m_connections.track(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this, redraw);
        m_connections.track(&tracker->catalog(), &QuorvelKit::Catalog::tagsChanged, this, redraw);
    }
    if (auto* advisor = m_context.advisor.data()) {
        m_connections.track(advisor, &SplitAdvisor::inputsChanged, this, redraw);
        m_connections.track(advisor, &SplitAdvisor::enabledChanged, this, redraw);
        m_connections.track(advisor, &SplitAdvisor::dismissedChanged, this, redraw);
        m_connections.track(advisor, &SplitAdvisor::keptDaysChanged, this, redraw);
    }
    if (AppModel* app = m_context.app) {
        m_connections.track(app, &AppModel::meChanged, this, redraw);
        m_connections.track(app, &AppModel::wantsDescriptionFocusChanged, this, &TimerBarModel::takeFocusRequest);
    }
    if (Desktop* desktop = m_context.desktop)
        m_connections.track(desktop, &Desktop::breakEndsChanged, this, redraw);
}

Instant TimerBarModel::now() const { return m_context.now ? m_context.now() : QuorvelKit::AppClock::now(); }

Instant TimerBarModel::localNow() const { return m_context.localNow ? m_context.localNow() : deviceNow(); }

// ---- State ----

void TimerBarModel::setMode(EntryMode mode)
{
    if (mode == m_mode) return;
    m_mode = mode;
    if (m_context.defaults) EntryModes::write(*m_context.defaults, mode);
    emit modeChanged();
    recompute();
}

QString TimerBarModel::modeName() const { return EntryModes::rawValue(m_mode); }

void TimerBarModel::setModeName(const QString& name)
{
    if (const auto mode = EntryModes::fromRawValue(name)) setMode(*mode);
}

void TimerBarModel::setDraft(EntryDetails draft)
{
    if (draft == m_draft) return;
    m_draft = std::move(draft);
    emit draftChanged();
    recompute();
}

void TimerBarModel::setDraftDescription(const QString& description)
{
    EntryDetails draft = m_draft;
    draft.description = description;
    setDraft(std::move(draft));
}

void TimerBarModel::setDescriptionFocused(bool focused)
{
    QuorvelKit::assign(this, m_descriptionFocused, focused, &TimerBarModel::descriptionFocusedChanged);
    // While a timer runs the description shown is the running entry's.
    if (m_runningDescription) m_runningDescription->setFocused(focused);
}

// ---- What shows ----

QString TimerBarModel::chip() const
{
    if (m_suggestion) return QStringLiteral("split");
    if (m_drift) return QStringLiteral("drift");
    return {};
}

QVariant TimerBarModel::chipSuggestion() const
{
    return m_suggestion ? QVariant::fromValue(*m_suggestion) : QVariant();
}

QVariant TimerBarModel::driftOfferValue() const { return m_drift ? QVariant::fromValue(*m_drift) : QVariant(); }

QVariant TimerBarModel::earlierStartValue() const
{
    return m_earlierStart ? QVariant::fromValue(*m_earlierStart) : QVariant();
}

QVariant TimerBarModel::userTime() const
{
    return m_context.tracker ? QVariant::fromValue(m_context.tracker->time()) : QVariant();
}

QString TimerBarModel::subtitleFor(const std::optional<TimeEntryResponse>& running)
{
    if (!running) return {};
    if (running->description.isEmpty()) return QStringLiteral("Running");
    return QStringLiteral("Running: ") + running->description;
}

void TimerBarModel::refreshEarlierStart()
{
    m_earlierStart.reset();
    if (!m_running || !m_context.earlierStart) return;
    const Instant local = localNow();
    if (!(local.secondsSince(m_running->start) < earlierStartWindow)) return;
    m_earlierStart = m_context.earlierStart(*m_running, local);
}

void TimerBarModel::recompute()
{
    if (m_computing) {
        m_again = true;
        return;
    }
    m_computing = true;
    int passes = 0;
    do {
        m_again = false;
        QuorvelKit::Performance::event(QuorvelKit::PerformanceNames::timerBarDrawn);
        Tracker* tracker = m_context.tracker.data();
        m_running = tracker ? tracker->running() : std::nullopt;

        if (m_running) {
            if (!m_runningDescription) {
                QPointer<TimerBarModel> self(this);
                m_runningDescription = new RunningDescriptionModel(
                    [self](QString text) {
                        if (self)
                            self->saveRunningSoon(
                                [text](EntryRequest& request) { request.details.description = text; });
                    },
                    this);
                // The running description's focus is the bar's one flag.
                connect(m_runningDescription, &RunningDescriptionModel::isFocusedChanged, this,
                        [this, shown = m_runningDescription] {
                            if (shown == m_runningDescription) setDescriptionFocused(shown->isFocused());
                        });
                m_runningDescription->setFocused(m_descriptionFocused);
            }
            m_runningDescription->setEntry(*m_running);
            if (!m_runningDuration) {
                QPointer<TimerBarModel> self(this);
                m_runningDuration = new RunningDurationModel(
                    tracker,
                    [self](Instant start) -> QCoro::Task<void> {
                        if (!self) return nothing();
                        return self->changeStart(start);
                    },
                    this);
                m_runningDuration->setClock(m_context.now);
            }
            m_runningDuration->setEntry(*m_running);
        } else {
            if (m_runningDescription) m_runningDescription->deleteLater();
            if (m_runningDuration) m_runningDuration->deleteLater();
            m_runningDescription = nullptr;
            m_runningDuration = nullptr;
        }

        if (!m_running && m_mode == EntryMode::manual) {
            if (!m_manualTimes) {
                QPointer<TimerBarModel> self(this);
                m_manualTimes = new ManualTimesModel(
                    manualContext(), m_draft,
                    [self](EntryDetails details) {
                        if (self) self->added(details);
                    },
                    this);
            } else {
                m_manualTimes->setDraft(m_draft);
            }
        } else if (m_manualTimes) {
            m_manualTimes->deleteLater();
            m_manualTimes = nullptr;
        }

        if (m_fields) m_fields->setFields(m_running ? runningFields(*m_running) : draftFields());

        m_suggestion.reset();
        m_drift.reset();
        if (m_running) {
            const Instant local = localNow();
            if (m_context.suggestion) m_suggestion = m_context.suggestion(*m_running, local);
            if (!m_suggestion && m_context.drift) m_drift = m_context.drift(*m_running, local);
        }
        refreshEarlierStart();

        PomodoroStatusModel::Inputs pomodoro;
        if (const auto preferences = m_context.preferences ? m_context.preferences() : std::nullopt) {
            pomodoro.enabled = preferences->pomodoroEnabled;
            pomodoro.focusMinutes = preferences->pomodoroMinutes;
        }
        if (m_running) pomodoro.runningStart = m_running->start;
        if (m_context.breakEnds) pomodoro.breakEnds = m_context.breakEnds();
        m_pomodoro->setInputs(pomodoro);

        m_subtitle = subtitleFor(m_running);

        QStringList items;
        items << (m_running ? QStringLiteral("runningDescription") : QStringLiteral("description"))
              << QStringLiteral("fields");
        if (m_running) {
            if (m_earlierStart) items << QStringLiteral("earlierStart");
            if (m_suggestion)
                items << QStringLiteral("splitChip");
            else if (m_drift)
                items << QStringLiteral("driftChip");
        }
        items << QStringLiteral("pomodoro");
        if (m_running)
            items << QStringLiteral("runningDuration") << QStringLiteral("stop");
        else if (m_mode == EntryMode::manual)
            items << QStringLiteral("manualTimes");
        else
            items << QStringLiteral("idleDuration") << QStringLiteral("start");
        if (!m_running) items << QStringLiteral("modePicker");
        m_items = items;
    } while (m_again && ++passes < 3);
    m_computing = false;
    if (m_again) {
        m_again = false;
        QMetaObject::invokeMethod(this, &TimerBarModel::recompute, Qt::QueuedConnection);
    }
    emit drawn();
}

ManualTimesContext TimerBarModel::manualContext() const
{
    ManualTimesContext context = m_context.manual;
    if (!context.tracker) context.tracker = m_context.tracker;
    if (!context.notices) context.notices = m_context.notices;
    if (!context.openEditor) context.openEditor = m_context.openEditor;
    if (!context.now) context.now = m_context.now;
    if (!context.deviceNow) context.deviceNow = m_context.localNow;
    return context;
}

EntryFieldButtons::Fields TimerBarModel::draftFields()
{
    EntryFieldButtons::Fields fields;
    fields.projectId = m_draft.projectId;
    fields.taskId = m_draft.taskId;
    fields.tagIds = m_draft.tagIds;
    if (m_draft.isBillable) {
        fields.isBillable = *m_draft.isBillable;
    } else if (m_context.tracker) {
        const auto* project = m_context.tracker->catalog().project(m_draft.projectId);
        fields.isBillable = project && project->isBillable;
    }
    QPointer<TimerBarModel> self(this);
    fields.setProject = [self](std::optional<QString> projectId, std::optional<QString> taskId) {
        if (!self) return;
        EntryDetails draft = self->m_draft;
        draft.projectId = std::move(projectId);
        draft.taskId = std::move(taskId);
        draft.isBillable.reset();
        self->setDraft(std::move(draft));
    };
    fields.setTags = [self](std::vector<QString> tagIds) {
        if (!self) return;
        EntryDetails draft = self->m_draft;
        draft.tagIds = std::move(tagIds);
        self->setDraft(std::move(draft));
    };
    fields.setBillable = [self](bool flag) {
        if (!self) return;
        EntryDetails draft = self->m_draft;
        draft.isBillable = flag;
        self->setDraft(std::move(draft));
    };
    return fields;
}

EntryFieldButtons::Fields TimerBarModel::runningFields(const TimeEntryResponse& entry)
{
    EntryFieldButtons::Fields fields;
    fields.projectId = entry.projectId;
    fields.taskId = entry.taskId;
    fields.tagIds = entry.tagIds;
    const std::vector<QuorvelKit::SplitPart> parts = QuorvelKit::splitParts(entry);
    fields.isBillable = std::any_of(parts.begin(), parts.end(), [](const auto& part) { return part.isBillable; });
    QPointer<TimerBarModel> self(this);
    QPointer<Tracker> tracker = m_context.tracker;
    fields.setProject = [self, tracker](std::optional<QString> projectId, std::optional<QString> taskId) {
        if (!self) return;
        std::optional<bool> billable;
        if (tracker)
            if (const auto* project = tracker->catalog().project(projectId)) billable = project->isBillable;
        self->saveRunningSoon([projectId, taskId, billable](EntryRequest& request) {
            request.details.projectId = projectId;
            request.details.taskId = taskId;
            if (billable) request.details.isBillable = *billable;
            request.details.shares.clear();
        });
    };
    fields.setTags = [self](std::vector<QString> tagIds) {
        if (self) self->saveRunningSoon([tagIds](EntryRequest& request) { request.details.tagIds = tagIds; });
    };
    fields.setBillable = [self](bool flag) {
        if (!self) return;
        self->saveRunningSoon([flag](EntryRequest& request) {
            request.details.isBillable = flag;
            for (auto& share : request.details.shares) share.isBillable = flag;
        });
    };
    if (QuorvelKit::isSplit(entry)) fields.parts = parts;
    fields.onEditSplit = [self] {
        if (self) self->openEditorOnRunning(false);
    };
    fields.onSplit = [self] {
        if (self) self->openEditorOnRunning(true);
    };
    return fields;
}

// ---- Actions ----

void TimerBarModel::openEditorOnRunning(bool startSplit)
{
    if (!m_running || !m_context.openEditor) return;
    EntryEditing editing;
    editing.entry = *m_running;
    editing.startSplit = startSplit;
    m_context.openEditor(std::move(editing));
}

void TimerBarModel::openSplitOffer()
{
    if (!m_running || !m_suggestion || !m_context.openEditor || !m_context.editingForOffer) return;
    m_context.openEditor(m_context.editingForOffer(*m_running, m_suggestion));
}

void TimerBarModel::startSoon(EntryDetails details, EntryDetails snapshot)
{
    m_actions->run(
        [self = QPointer<TimerBarModel>(this), details = std::move(details),
         snapshot = std::move(snapshot)]() mutable -> QCoro::Task<void> {
            if (self) co_await self->startWith(std::move(details), std::move(snapshot));
        },
        m_context.notices, QStringLiteral("Couldn't start the timer."));
}

void TimerBarModel::start() { startSoon(m_draft, m_draft); }

void TimerBarModel::submit()
{
    if (m_mode == EntryMode::timer) startSoon(m_draft, m_draft);
}

void TimerBarModel::pick(const QuorvelAPI::TimeEntrySuggestion& suggestion)
{
    startSoon(QuorvelKit::details(suggestion), m_draft);
}

void TimerBarModel::attachDescriptionField(DescriptionFieldModel* field)
{
    if (!field) return;
    QPointer<TimerBarModel> self(this);
    field->setOnPick([self](QuorvelAPI::TimeEntrySuggestion suggestion) {
        if (self) self->pick(suggestion);
    });
    field->setOnSubmit([self] {
        if (self) self->submit();
    });
}

QCoro::Task<void> TimerBarModel::startWith(EntryDetails details, EntryDetails snapshot)
{
    if (!m_context.startTimer) co_return;
    QPointer<TimerBarModel> self(this);
    const bool started = co_await m_context.startTimer(std::move(details));
    if (!self || !started) co_return;
    if (self->m_draft == snapshot) self->setDraft(EntryDetails{});
}

void TimerBarModel::stop()
{
    m_actions->run(
        [self = QPointer<TimerBarModel>(this)]() -> QCoro::Task<void> {
            if (self) co_await self->stopNow();
        },
        m_context.notices, QStringLiteral("Couldn't stop the timer."));
}

QCoro::Task<void> TimerBarModel::stopNow()
{
    if (!m_context.stopTimer) co_return;
    co_await m_context.stopTimer(now());
}

void TimerBarModel::saveRunningSoon(std::function<void(EntryRequest&)> edit)
{
    m_actions->run(
        [self = QPointer<TimerBarModel>(this), edit = std::move(edit)]() mutable -> QCoro::Task<void> {
            if (self) co_await self->saveRunning(std::move(edit));
        },
        m_context.notices, QStringLiteral("Couldn't save the running entry."));
}

QCoro::Task<void> TimerBarModel::saveRunning(std::function<void(EntryRequest&)> edit)
{
    QPointer<Tracker> tracker = m_context.tracker;
    QPointer<Notices> notices = m_context.notices;
    const auto update = m_context.updateRunning;
    if (!tracker && !update) co_return;
    std::exception_ptr failure;
    try {
        if (update)
            co_await update(std::move(edit));
        else
            co_await tracker->updateRunning(std::move(edit));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    showFailure(notices, failure, QStringLiteral("Couldn't save the running entry."));
}

QCoro::Task<void> TimerBarModel::changeStart(Instant start)
{
    QPointer<Tracker> tracker = m_context.tracker;
    const auto update = m_context.updateRunning;
    const auto edit = [start](EntryRequest& request) { request.start = start; };
    if (update)
        co_await update(edit);
    else if (tracker)
        co_await tracker->updateRunning(edit);
}

void TimerBarModel::added(const EntryDetails& details)
{
    if (m_draft == details) setDraft(EntryDetails{});
}

void TimerBarModel::takeFocusRequest()
{
    if (!m_context.wantsFocus || !m_context.wantsFocus()) return;
    setDescriptionFocused(true);
    if (m_context.consumeFocus) m_context.consumeFocus();
}

} // namespace Quorvel

#include "moc_TimerBarModel.cpp"
