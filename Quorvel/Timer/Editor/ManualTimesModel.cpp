/*
 * Backs a form that adds a finished time entry from a day, a start, an end and a duration. The two
 * clock texts are the source: interval() reads them with the selected day on each call, and the
 * shown duration, the day mark, the suggestion and the saving all start from its result. Edits
 * lead to refresh(), which works the suggestion out again and loads the days it needs. add()
 * checks and saves the range, while openSplitEditor() hands it to the app's editor. Until setDay()
 * picks a day, followToday() keeps the form on the current one.
 */
#include "Timer/Editor/ManualTimesModel.h"

#include "Kit/ActionModel.h"

#include "Kit/ClockFieldModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "Support/Assign.h"
#include "Time/AppClock.h"
#include "Time/ClockTime.h"
#include "Time/Durations.h"
#include "Timer/Editor/DayPickerModel.h"
#include "Timer/Editor/EntryTimeRules.h"
#include "Workspace/Catalog.h"
#include "Workspace/EntryRules.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"
#include "Workspace/TrackerChanges.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelKit::DayKey;
using QuorvelKit::EntryDetails;

namespace {

QuorvelKit::UserTime timeOf(const QPointer<QuorvelKit::Tracker>& tracker)
{
    // Without a tracker the system's time zone is used, so the form can still read and show times.
    if (tracker) return tracker->time();
    return QuorvelKit::UserTime(*QuorvelKit::UserTime::systemTimeZone(), 1, false, QuorvelKit::Durations::Format::hms);
}

QCoro::Task<void> loadManualDays(QPointer<SplitAdvisor> advisor, std::vector<DayKey> days,
                              QPointer<QuorvelKit::Tracker> tracker, QuorvelKit::CancelToken token)
{
    // Both are guarded pointers, as the form, the advisor or the tracker may go before the load
    // runs.
    if (!advisor || !tracker) co_return;
    co_await advisor->refresh(std::move(days), tracker.data(), std::move(token));
}

} // namespace

QuorvelKit::Tracker* ManualTimesModel::tracker() const { return m_tracker.data(); }

ManualTimesModel::ManualTimesModel(AppModel* app, Desktop* desktop, QuorvelKit::Tracker* tracker, EntryDetails draft,
                                   OnAdded onAdded, Clock deviceClock, QObject* parent)
    : QObject(parent), m_app(app), m_tracker(tracker), m_advisor(desktop ? desktop->splits() : nullptr),
      m_deviceClock(std::move(deviceClock)), m_draft(std::move(draft)), m_onAdded(std::move(onAdded))
{
    m_startField = new ClockFieldModel(this);
    m_endField = new ClockFieldModel(this);
    // The fields and the picker keep these callbacks, so they hold the model by a guarded pointer.
    QPointer<ManualTimesModel> self(this);
    for (ClockFieldModel* field : {m_startField, m_endField}) {
        field->setTime(timeOf(m_tracker));
        field->setClock([self] { return self ? self->now() : QuorvelKit::AppClock::now(); });
        connect(field, &ClockFieldModel::textChanged, this, [this] {
            // A new start or end settles a refused duration. Its message has to go, because
            // addNow() saves nothing while it stands.
            setDurationError(QString());
            refresh();
        });
    }
    m_dayPicker = new DayPickerModel(timeOf(m_tracker), today(),
                                     [self](DayKey day) {
                                         if (self) self->setDay(day);
                                     },
                                     this);
    m_dayPicker->setEarliest(earliest());
    if (tracker) {
        connect(tracker, &QuorvelKit::Tracker::settingsChanged, this, [this] {
            // The day before which entries are locked is one of the settings, so the picker's
            // limit is read again.
            m_dayPicker->setEarliest(earliest());
            emit changed();
        });
        connect(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this, &ManualTimesModel::refresh);
    }
    if (SplitAdvisor* advisor = m_advisor.data()) {
        connect(advisor, &SplitAdvisor::inputsChanged, this, &ManualTimesModel::refresh);
        // This is how a finished load gets into the suggestion: refresh() first answers from the
        // days at hand, and runs again when the kept days change.
        connect(advisor, &SplitAdvisor::keptDaysChanged, this, &ManualTimesModel::refresh);
        connect(advisor, &SplitAdvisor::enabledChanged, this, &ManualTimesModel::refresh);
    }
    m_midnight = new QTimer(this);
    m_midnight->setSingleShot(true);
    m_midnight->setTimerType(Qt::PreciseTimer);
    connect(m_midnight, &QTimer::timeout, this, &ManualTimesModel::followToday);
    // The timer stops while the computer sleeps: a wake looks at the day again.
    if (desktop) connect(desktop, &Desktop::woke, this, &ManualTimesModel::followToday);
    // These two come last. Filling in the texts can set off refresh(), which asks the day picker
    // for the day, and followToday() needs the midnight timer.
    fillDefaults();
    followToday();
}

ManualTimesModel::~ManualTimesModel() = default;

Notices* ManualTimesModel::notices() const { return m_app ? m_app->notices() : nullptr; }

// The app's time, used to read typed clock texts. Which day is today and the default texts come
// from deviceNow() instead.
Instant ManualTimesModel::now() const { return m_app ? m_app->now() : QuorvelKit::AppClock::now(); }

Instant ManualTimesModel::deviceNow() const
{
    // The clock passed to the constructor wins; the system's is read only when none was given.
    return m_deviceClock ? m_deviceClock() : Instant::fromMillis(QDateTime::currentMSecsSinceEpoch());
}

void ManualTimesModel::setDraft(EntryDetails draft)
{
    if (draft == m_draft) return;
    // The suggestion depends on no other part of the draft, so a new description, for one, doesn't
    // work it out again.
    const bool newProject = draft.projectId != m_draft.projectId;
    m_draft = std::move(draft);
    if (newProject) refresh();
}

// With no day picked, the picker holds the day that followToday() gave it.
DayKey ManualTimesModel::selectedDay() const { return m_day ? *m_day : m_dayPicker->day(); }

DayKey ManualTimesModel::today() const { return timeOf(m_tracker).dayKey(deviceNow()); }

void ManualTimesModel::setDay(DayKey day)
{
    m_day = day;
    // A picked day stays when midnight passes, so the timer is no longer needed.
    m_midnight->stop();
    m_dayPicker->setDay(day);
    refresh();
}

void ManualTimesModel::followToday()
{
    // Waking and addNow() call this as well as the timer, and none of them may replace a day the
    // user picked.
    if (m_day) return;
    const QuorvelKit::UserTime time = timeOf(m_tracker);
    const Instant now = deviceNow();
    const DayKey day = time.dayKey(now);
    m_dayPicker->setDay(day);
    refresh();
    // A little past the next midnight, so that the tick lands on the new day.
    const Instant midnight = time.dateAtTime(time.addingDays(1, day), 0, 0);
    // At 23:59:30 the wait is 30,050 ms. At 22:00 it would be 7,200,050 ms and is cut to an hour;
    // the next run then starts the timer again, so a changed clock or time zone is also noticed
    // within the hour.
    const qint64 millis = std::max<qint64>(0, (midnight.micros - now.micros) / 1000) + 50;
    m_midnight->start(int(std::min<qint64>(millis, 3600 * 1000)));
}

std::optional<DayKey> ManualTimesModel::earliest() const
{
    if (!m_tracker) return std::nullopt;
    const std::optional<QuorvelKit::EntryRules> rules = m_tracker->rules();
    // Admins may add entries to locked days, so they get no limit.
    if (!rules || rules->isAdmin || !rules->settings.lockedBefore) return std::nullopt;
    // The locked-before day itself is still open: addNow() refuses only days that come before it.
    return DayKey::parse(*rules->settings.lockedBefore);
}

QString ManualTimesModel::startText() const { return m_startField->text(); }

void ManualTimesModel::setStartText(const QString& text) { m_startField->setText(text); }

QString ManualTimesModel::endText() const { return m_endField->text(); }

void ManualTimesModel::setEndText(const QString& text) { m_endField->setText(text); }

QString ManualTimesModel::shownDuration() const
{
    // While a duration is being typed, its text stands as it is; otherwise the field follows the
    // two times, and is empty if either can't be read.
    if (m_durationText) return *m_durationText;
    const auto range = interval();
    return range ? QuorvelKit::Durations::clock(range->duration()) : QString();
}

void ManualTimesModel::setDurationText(QString text)
{
    if (m_durationText == text) return;
    m_durationText = std::move(text);
    m_durationError.clear();
    emit changed();
}

void ManualTimesModel::setDurationError(QString text)
{
    if (m_durationError == text) return;
    m_durationError = std::move(text);
    emit changed();
}

void ManualTimesModel::setDurationFocused(bool focused)
{
    if (focused == m_durationFocused) return;
    m_durationFocused = focused;
    if (focused) {
        const auto range = interval();
        // Turns the calculated duration into editable text, which from here on no longer follows
        // the times. commitDuration() drops it when the focus leaves.
        m_durationText = range ? QuorvelKit::Durations::clock(range->duration()) : QString();
        emit changed();
    } else {
        commitDuration();
    }
}

QString ManualTimesModel::addTitle() const
{
    return m_adding ? QStringLiteral("Adding…") : QStringLiteral("Add");
}

int ManualTimesModel::clockWidth() const { return timeOf(m_tracker).hour12() ? 76 : 56; }

// Nothing is stored: the range is read from the texts each time, and there is none unless both can
// be read.
std::optional<QuorvelKit::DateInterval> ManualTimesModel::interval() const
{
    const QuorvelKit::UserTime time = timeOf(m_tracker);
    const Instant current = now();
    const auto start = time.parseClockTime(startText(), current);
    if (!start) return std::nullopt;
    const auto end = time.parseClockTime(endText(), current);
    if (!end) return std::nullopt;
    const DayKey day = selectedDay();
    const Instant from = time.dateAtTime(day, start->hour, start->minute);
    Instant to = time.dateAtTime(day, end->hour, end->minute);
    // An end before the start belongs to the next day, so 22:00 to 1:00 lasts three hours. Equal
    // times give an empty range, not 24 hours.
    if (to < from) to = time.dateAtTime(time.addingDays(1, day), end->hour, end->minute);
    return QuorvelKit::DateInterval{from, to};
}

QVariant ManualTimesModel::suggestionValue() const
{
    return m_suggestion ? QVariant::fromValue(*m_suggestion) : QVariant();
}

QVariant ManualTimesModel::intervalStart() const
{
    const auto range = interval();
    // Microseconds as a plain number; an invalid value means that the times can't be read.
    return range ? QVariant::fromValue(range->start.micros) : QVariant();
}

QVariant ManualTimesModel::intervalEnd() const
{
    const auto range = interval();
    return range ? QVariant::fromValue(range->end.micros) : QVariant();
}

QString ManualTimesModel::endDayMark() const
{
    const auto range = interval();
    return range ? EntryTimeRules::laterDayMark(timeOf(m_tracker), range->start, range->end) : QString();
}

QVariant ManualTimesModel::userTime() const
{
    return m_tracker ? QVariant::fromValue(m_tracker->time()) : QVariant();
}

QString ManualTimesModel::clockText(Instant instant) const
{
    const QuorvelKit::UserTime time = timeOf(m_tracker);
    return QuorvelKit::ClockTime::format(time.hourAndMinute(instant), time.hour12());
}

void ManualTimesModel::fillDefaults()
{
    // Texts that are already there are kept.
    if (!startText().isEmpty()) return;
    const Instant now = deviceNow();
    // At 10:20 this fills in 9:20 to 10:20.
    setStartText(clockText(now.addingSeconds(-3600).value_or(now)));
    setEndText(clockText(now));
}

void ManualTimesModel::commitDuration()
{
    // Only a typed duration is judged: the loss of focus after a refusal
    // keeps its message.
    if (m_durationText) {
        QString refusal;
        const std::optional<qint64> seconds = QuorvelKit::Durations::parse(*m_durationText);
        const auto range = interval();
        // A readable duration of 24 hours or more is refused and leaves the end alone. An
        // unreadable one gives no message and is simply dropped.
        if (const std::optional<QString> refused = seconds ? EntryTimeRules::durationRefusal(*seconds) : std::nullopt) {
            refusal = *refused;
        } else if (seconds && range) {
            // The end follows the typed length: from 9:00, 5400 seconds give 10:30. This needs a
            // readable range, so both times must already be valid.
            if (const auto end = range->start.addingSeconds(double(*seconds))) setEndText(clockText(*end));
        }
        // Set after setEndText(), whose change handler clears the message. Without a refusal this
        // also removes an older one.
        m_durationError = refusal;
    }
    m_durationText.reset();
    refresh();
}

std::optional<QuorvelKit::SplitSuggestion> ManualTimesModel::computeSuggestion(const QuorvelKit::DateInterval& range) const
{
    // The tracker supplies both the user's time and the projects, so without it there is nothing
    // to ask the advisor with.
    if (!m_advisor || !m_tracker) return std::nullopt;
    const QuorvelKit::UserTime time = m_tracker->time();
    // Comes first, as a new context drops the kept days that the calls below work from.
    m_advisor->checkContext(time);
    if (!m_advisor->isEnabled()) return std::nullopt;
    const auto& matcher = m_advisor->refreshInputs(time, m_tracker->catalog().projects());
    return m_advisor->computeSuggestion(range.start, range.end, m_draft.projectId, time, matcher);
}

void ManualTimesModel::refresh()
{
    // The advisor tells of new inputs while the suggestion is worked out
    // (a new context drops its kept days); this refresh already reads them,
    // and answering each would never end.
    if (m_refreshing) return;
    m_refreshing = true;
    const auto range = interval();
    m_suggestion = range ? computeSuggestion(*range) : std::nullopt;
    // Cleared before the load starts, so signals that come with loaded days are answered again.
    m_refreshing = false;
    if (m_advisor) {
        std::vector<DayKey> days;
        const QuorvelKit::UserTime time = timeOf(m_tracker);
        if (range) days = {time.dayKey(range->start), time.dayKey(range->end)};
        const SplitAdvisorKeys::Request key = m_tracker ? m_advisor->request(days, time) : SplitAdvisorKeys::Request{};
        // The lambda is not a coroutine itself: it passes its captures on as arguments, which the
        // coroutine keeps in its own frame after the lambda is gone.
        m_loading.run(key, [advisor = m_advisor, tracker = m_tracker, days,
                            load = range.has_value()](QuorvelKit::CancelToken token) -> QCoro::Task<void> {
            // Without a range there are no days to load, so the job ends at once.
            if (!load) return []() -> QCoro::Task<void> { co_return; }();
            return loadManualDays(advisor, days, tracker, std::move(token));
        });
    }
    emit changed();
}

EntryDetails ManualTimesModel::resolvedDetails(const EntryDetails& draft) const
{
    EntryDetails details = draft;
    // Only fills a gap: a draft already marked billable stays so, and without a tracker or a known
    // project nothing changes.
    if (!details.isBillable && m_tracker)
        if (const auto* project = m_tracker->catalog().project(details.projectId))
            details.isBillable = project->isBillable;
    return details;
}

void ManualTimesModel::showError(const QString& text)
{
    if (Notices* shown = notices()) shown->show(text, Notice::Kind::error);
}

void ManualTimesModel::openSplitEditor()
{
    const auto range = interval();
    if (!range || !m_suggestion || !m_app) return;
    EntryEditing editing;
    editing.newRange = *range;
    editing.details = resolvedDetails(m_draft);
    if (m_tracker) {
        const auto& catalog = m_tracker->catalog();
        // Separate stretches of time are preferred; when the suggestion can't be given that way,
        // the editor gets it as shares in percent.
        if (auto stretches = SplitApplier::stretches(*m_suggestion, catalog))
            editing.stretches = std::move(stretches);
        else
            editing.split = SplitApplier::shares(*m_suggestion, catalog);
    }
    QPointer<ManualTimesModel> self(this);
    // The end and the draft are copied now, because the form can change while the editor is open
    // and onSaved must go by what was handed over.
    const QString keptEnd = endText();
    const EntryDetails keptDraft = m_draft;
    editing.onSaved = [self, keptEnd, keptDraft] {
        if (!self) return;
        // The next entry starts where this one ended: after 9:00 to 10:30 the start reads 10:30.
        self->setStartText(keptEnd);
        if (self->m_onAdded) self->m_onAdded(keptDraft);
    };
    m_app->setEditing(std::move(editing));
}

void ManualTimesModel::add()
{
    m_actions->run([this] { return addNow(); }, notices(), QStringLiteral("Couldn't add the time entry."));
}

QCoro::Task<void> ManualTimesModel::addNow()
{
    // A second press during a save does nothing, so the entry isn't added twice.
    if (m_adding) co_return;
    // Today may have ended while the computer slept.
    followToday();
    const auto range = interval();
    if (!range) {
        showError(QStringLiteral("Enter a start and an end time, such as 9:00 and 10:30."));
        co_return;
    }
    // A refused duration stands beside its field until a time is typed again.
    if (!m_durationError.isEmpty()) co_return;
    QPointer<QuorvelKit::Tracker> tracker = m_tracker;
    if (!tracker) co_return;
    if (const std::optional<QuorvelKit::EntryRules> rules = tracker->rules()) {
        if (!rules->isAdmin && rules->settings.lockedBefore) {
            const std::optional<DayKey> lockedBefore = DayKey::parse(*rules->settings.lockedBefore);
            // Only the day the entry starts on is compared, and the locked-before day itself
            // passes.
            if (lockedBefore && selectedDay() < *lockedBefore) {
                showError(rules->lockMessage(tracker->time()));
                co_return;
            }
        }
        const auto missing = rules->missingFields(m_draft, tracker->catalog().project(m_draft.projectId));
        if (!missing.empty()) {
            // One notice at a time: the first missing field is named, and the next one on another
            // try.
            showError(missing.front().message);
            co_return;
        }
    }
    const EntryDetails details = resolvedDetails(m_draft);
    // Copies from before the save, since the user can go on typing while it runs.
    const QString keptStart = startText();
    const QString keptEnd = endText();
    const EntryDetails keptDraft = m_draft;
    // Set only after the last check, so no early return can leave the form stuck on adding.
    m_adding = true;
    emit changed();

    // The form may be closed during the save, so after the co_await members are reached only
    // through `self`. The notices are held apart from it, so a failure is still shown when the
    // form is gone.
    QPointer<ManualTimesModel> self(this);
    QPointer<Notices> notices = this->notices();
    QuorvelKit::EntryRequest request{details, range->start, range->end, std::nullopt};
    std::exception_ptr failure;
    try {
        co_await tracker->save(std::nullopt, std::move(request), QuorvelKit::TrackerChanges::newEntryId());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QString text = QuorvelKit::errorDescription(failure);
        if (text.isEmpty()) text = QStringLiteral("Couldn't add the time entry.");
        if (notices) notices->show(text, Notice::Kind::error);
        if (self) {
            // The times and the draft stay as they are, so the user can try again.
            self->m_adding = false;
            emit self->changed();
        }
        co_return;
    }
    if (!self) co_return;
    // Moves the start on only if it still reads as it did before the save; a start typed in the
    // meantime is kept.
    if (self->startText() == keptStart) self->setStartText(keptEnd);
    self->m_adding = false;
    emit self->changed();
    // Called last, with the form ready for another entry, and given the draft that was saved
    // rather than the current one.
    if (self->m_onAdded) self->m_onAdded(keptDraft);
}

} // namespace Quorvel

#include "moc_ManualTimesModel.cpp"
