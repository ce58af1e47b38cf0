#include "Timer/TimerBarModel.h"

#include "Kit/ActionModel.h"

#include "Kit/Notices/Notices.h"
#include "Kit/Ticker.h"
#include "Records/TimeEntrySuggestion.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"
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

QCoro::Task<void> nothing() { co_return; }

} // namespace

TimerBarModel::TimerBarModel(QObject* parent)
    : QObject(parent), m_pomodoro(new PomodoroStatusModel(this)), m_minuteTicker(new Ticker(this)),
      m_actions(new ActionRunner(this))
{
    m_pomodoro->setClock([this] { return localNow(); });
    // The field buttons are never null while the view binds them; a new
    // tracker makes them again over it.
    m_fields = new EntryFieldButtonsModel(nullptr, this);
    m_minuteTicker->setIntervals(std::chrono::minutes(1), std::chrono::minutes(1));
    m_minuteTicker->setFast(true);
    connect(m_minuteTicker, &Ticker::ticked, this, [this] {
        const auto before = m_earlierStart;
        refreshEarlierStart();
        if (before != m_earlierStart) emit drawn();
    });
    recompute();
}

TimerBarModel::~TimerBarModel()
{
    m_appConnections.reset();
    m_desktopConnections.reset();
    m_trackerConnections.reset();
}

AppModel* TimerBarModel::app() const { return m_app; }

void TimerBarModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_app = app;
    m_appConnections.reset();
    const auto redraw = [this] { recompute(); };
    m_appConnections.track(app, &AppModel::meChanged, this, redraw);
    m_appConnections.track(app, &AppModel::wantsDescriptionFocusChanged, this, &TimerBarModel::takeFocusRequest);
    // The stored mode is the app's user defaults'.
    if (app && app->defaults()) m_mode = EntryModes::read(*app->defaults());
    dropManualTimes();
    emit inputsChanged();
    emit modeChanged();
    recompute();
    takeFocusRequest();
}

Desktop* TimerBarModel::desktop() const { return m_desktop; }

void TimerBarModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    m_desktopConnections.reset();
    const auto redraw = [this] { recompute(); };
    m_desktopConnections.track(desktop, &Desktop::breakEndsChanged, this, redraw);
    if (SplitAdvisor* advisor = desktop ? desktop->splits() : nullptr) {
        // Its answers too: an answered drift is offered no more.
        for (auto signal : {&SplitAdvisor::inputsChanged, &SplitAdvisor::enabledChanged, &SplitAdvisor::dismissedChanged,
                            &SplitAdvisor::answersChanged, &SplitAdvisor::keptDaysChanged})
            m_desktopConnections.track(advisor, signal, this, redraw);
    }
    dropManualTimes();
    emit inputsChanged();
    recompute();
}

void TimerBarModel::setTracker(Tracker* tracker)
{
    if (m_tracker == tracker) return;
    m_tracker = tracker;
    m_trackerConnections.reset();
    const auto redraw = [this] { recompute(); };
    if (tracker) {
        m_trackerConnections.track(tracker, &Tracker::visibleChanged, this, redraw);
        m_trackerConnections.track(tracker, &Tracker::settingsChanged, this, redraw);
        m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this, redraw);
        m_trackerConnections.track(&tracker->catalog(), &QuorvelKit::Catalog::tagsChanged, this, redraw);
    }
    // What was made over the old tracker is made again over the new one.
    m_fields->deleteLater();
    m_fields = new EntryFieldButtonsModel(tracker, this);
    if (m_runningDuration) m_runningDuration->deleteLater();
    m_runningDuration = nullptr;
    dropManualTimes();
    emit inputsChanged();
    recompute();
}

void TimerBarModel::setClock(Clock deviceClock)
{
    m_deviceClock = std::move(deviceClock);
    recompute();
}

void TimerBarModel::dropManualTimes()
{
    if (m_manualTimes) m_manualTimes->deleteLater();
    m_manualTimes = nullptr;
}

Notices* TimerBarModel::notices() const { return m_app ? m_app->notices() : nullptr; }

Instant TimerBarModel::now() const { return m_app ? m_app->now() : QuorvelKit::AppClock::now(); }

Instant TimerBarModel::localNow() const { return m_deviceClock ? m_deviceClock() : deviceNow(); }

// ---- State ----

void TimerBarModel::setMode(EntryMode mode)
{
    if (mode == m_mode) return;
    m_mode = mode;
    if (m_app && m_app->defaults()) EntryModes::write(*m_app->defaults(), mode);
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
    return m_tracker ? QVariant::fromValue(m_tracker->time()) : QVariant();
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
    SplitAdvisor* advisor = m_desktop ? m_desktop->splits() : nullptr;
    Tracker* tracker = m_tracker.data();
    if (!m_running || !advisor || !tracker) return;
    const Instant local = localNow();
    if (!(local.secondsSince(m_running->start) < earlierStartWindow)) return;
    QPointer<Tracker> locks(tracker);
    m_earlierStart = advisor->earlierStart(
        *m_running, tracker->entries(), tracker->time(), tracker->catalog().projects(),
        [locks](Instant date) { return locks && locks->isDateLocked(date); }, local);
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
        Tracker* tracker = m_tracker.data();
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
                m_runningDuration->setClock([self] { return self ? self->now() : QuorvelKit::AppClock::now(); });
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
                    m_app, m_desktop, tracker, m_draft,
                    [self](EntryDetails details) {
                        if (self) self->added(details);
                    },
                    [self] { return self ? self->localNow() : deviceNow(); }, this);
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
        if (m_running && m_desktop && tracker) {
            // The desktop's advisor answers from its caches.
            SplitAdvisor& advisor = *m_desktop->splits();
            const Instant local = localNow();
            const auto& projects = tracker->catalog().projects();
            m_suggestion = advisor.suggestion(*m_running, tracker->time(), projects, local);
            if (!m_suggestion) m_drift = advisor.drift(*m_running, tracker->time(), projects, local);
        }
        refreshEarlierStart();

        PomodoroStatusModel::Inputs pomodoro;
        if (m_app && m_app->me()) {
            pomodoro.enabled = m_app->me()->preferences.pomodoroEnabled;
            pomodoro.focusMinutes = m_app->me()->preferences.pomodoroMinutes;
        }
        if (m_running) pomodoro.runningStart = m_running->start;
        if (m_desktop) pomodoro.breakEnds = m_desktop->breakEnds();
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

EntryFieldButtons::Fields TimerBarModel::draftFields()
{
    EntryFieldButtons::Fields fields;
    fields.projectId = m_draft.projectId;
    fields.taskId = m_draft.taskId;
    fields.tagIds = m_draft.tagIds;
    if (m_draft.isBillable) {
        fields.isBillable = *m_draft.isBillable;
    } else if (m_tracker) {
        const auto* project = m_tracker->catalog().project(m_draft.projectId);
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
    QPointer<Tracker> tracker = m_tracker;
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

void TimerBarModel::openEditor(EntryEditing editing)
{
    if (m_app) m_app->setEditing(std::move(editing));
}

void TimerBarModel::openEditorOnRunning(bool startSplit)
{
    if (!m_running) return;
    EntryEditing editing;
    editing.entry = *m_running;
    editing.startSplit = startSplit;
    openEditor(std::move(editing));
}

void TimerBarModel::openSplitOffer()
{
    if (!m_running || !m_suggestion) return;
    SplitAdvisor* advisor = m_desktop ? m_desktop->splits() : nullptr;
    if (!advisor || !m_tracker) {
        EntryEditing editing;
        editing.entry = *m_running;
        openEditor(std::move(editing));
        return;
    }
    openEditor(advisor->editingForOffer(*m_running, m_suggestion, m_tracker->catalog()));
}

// A start copies the draft and a snapshot of it; the draft empties only when
// it still equals the snapshot once the timer runs. The app model shows a
// refused start as its notice and answers false.
void TimerBarModel::startSoon(EntryDetails details, EntryDetails snapshot)
{
    m_actions->run(
        [self = QPointer<TimerBarModel>(this), app = m_app, details = std::move(details),
         snapshot = std::move(snapshot)]() -> QCoro::Task<void> {
            if (!app) co_return;
            auto starting = app->startTimer(details);
            const bool started = co_await std::move(starting);
            if (self && started && self->m_draft == snapshot) self->setDraft(EntryDetails{});
        },
        notices(), QStringLiteral("Couldn't start the timer."));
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

// Stops at the app model's clock.
void TimerBarModel::stop()
{
    m_actions->run(
        [app = m_app]() -> QCoro::Task<void> {
            if (!app) co_return;
            auto stopping = app->stopTimer(app->now());
            co_await std::move(stopping);
        },
        notices(), QStringLiteral("Couldn't stop the timer."));
}

void TimerBarModel::saveRunningSoon(std::function<void(EntryRequest&)> edit)
{
    m_actions->run(
        [tracker = m_tracker, edit = std::move(edit)]() -> QCoro::Task<void> {
            if (!tracker) co_return;
            auto saving = tracker->updateRunning(edit);
            co_await std::move(saving);
        },
        notices(), QStringLiteral("Couldn't save the running entry."));
}

QCoro::Task<void> TimerBarModel::changeStart(Instant start)
{
    QPointer<Tracker> tracker = m_tracker;
    if (!tracker) co_return;
    std::function<void(EntryRequest&)> edit = [start](EntryRequest& request) { request.start = start; };
    auto saving = tracker->updateRunning(std::move(edit));
    co_await std::move(saving);
}

void TimerBarModel::added(const EntryDetails& details)
{
    if (m_draft == details) setDraft(EntryDetails{});
}

void TimerBarModel::takeFocusRequest()
{
    if (!m_app || !m_app->wantsDescriptionFocus()) return;
    setDescriptionFocused(true);
    m_app->setWantsDescriptionFocus(false);
}

} // namespace Quorvel

#include "moc_TimerBarModel.cpp"
