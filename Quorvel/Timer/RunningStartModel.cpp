/*
 * Reads a typed start time for the running entry, previews what it means and saves it through the
 * owner's callback. The text here and the clock field mirror one another, and refresh() derives
 * the summary, warnings and quick start from the text, the tracker and the clock. save() reads the
 * text again with a fresh now, then refuses, asks for confirmation, closes or starts runSave().
 * That coroutine works on a shared Saving, calls onDone on success and reports back through
 * finish.
 */
#include "Timer/RunningStartModel.h"
#include "Kit/ClockText.h"

#include "Connection/normalizeError.h"
#include "Kit/ActionModel.h"
#include "Kit/ClockFieldModel.h"
#include "Kit/Ticker.h"
#include "Support/Assign.h"
#include "Time/AppClock.h"
#include "Time/ClockTime.h"
#include "Time/Durations.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;

namespace {

// What a save holds: the owner's operations, never the editor itself.
struct Saving {
    QPointer<RunningStartModel> editor;
    RunningStartModel::OnSave onSave;
    RunningStartModel::OnDone onDone;
    Instant start;
    std::function<void(std::optional<QString>)> finish;
};

// The coroutine takes its shared pointer by value, so its frame keeps the Saving alive while
// onSave is suspended.
QCoro::Task<void> runSave(std::shared_ptr<Saving> s)
{
    std::optional<QString> error;
    try {
        co_await s->onSave(s->start);
    } catch (...) {
        error = QuorvelKit::errorDescription(QuorvelKit::normalizeError(std::current_exception()));
    }
    // Only a successful save closes the editor; after an error it stays open and finish shows the
    // message.
    if (!error && s->onDone) s->onDone();
    s->finish(std::move(error));
}

Instant wholeMinute(Instant instant)
{
    constexpr qint64 minute = 60'000'000;
    qint64 micros = instant.micros;
    qint64 rest = micros % minute;
    // The remainder of a negative number is negative in C++, so it is shifted up to round down: -1
    // gives rest -1, then 59,999,999, and the result is -60,000,000.
    if (rest < 0) rest += minute;
    return Instant::fromMicros(micros - rest);
}

} // namespace

RunningStartModel::RunningStartModel(QuorvelKit::Tracker* tracker, TimeEntryResponse entry, OnSave onSave,
                                     OnDone onDone, QObject* parent)
    : QObject(parent)
    , m_tracker(tracker)
    , m_entry(std::move(entry))
    , m_onSave(std::move(onSave))
    , m_onDone(std::move(onDone))
    , m_clock([] { return QuorvelKit::AppClock::now(); })
    , m_clockField(new ClockFieldModel(this))
    , m_ticker(new Ticker(this))
{
    m_actions = new ActionRunner(this);
    if (m_tracker) {
        const QuorvelKit::UserTime& time = m_tracker->time();
        m_clockField->setTime(time);
        m_text = QuorvelKit::ClockTime::format(time.hourAndMinute(m_entry.start), time.hour12());
        connect(m_tracker, &QuorvelKit::Tracker::visibleChanged, this, &RunningStartModel::refresh);
        connect(m_tracker, &QuorvelKit::Tracker::settingsChanged, this, &RunningStartModel::refresh);
    }
    m_clockField->setClock(m_clock);
    // Filled before textChanged is connected, so the initial text does not pass through setText().
    m_clockField->setText(m_text);
    connect(m_clockField, &ClockFieldModel::textChanged, this, [this] { setText(m_clockField->text()); });
    // Return in the clock field saves, whatever the button's state.
    connect(m_clockField, &ClockFieldModel::submitted, this, &RunningStartModel::save);
    connect(m_ticker, &Ticker::ticked, this, &RunningStartModel::refresh);
    m_ticker->setFast(true);
    refresh();
}

RunningStartModel::~RunningStartModel() = default;

void RunningStartModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_clockField->setClock(m_clock);
    refresh();
}

void RunningStartModel::setText(const QString& text)
{
    // This check ends the echo between the two texts: the field's textChanged calls back here, and
    // by then m_text already holds the new text.
    if (text == m_text) return;
    m_text = text;
    m_clockField->setText(text);
    emit textChanged();
    m_error.reset();
    emit errorChanged();
    setConfirmingLong(false);
    refresh();
}

void RunningStartModel::setFocused(bool focused)
{
    QuorvelKit::assign(this, m_focused, focused, &RunningStartModel::focusedChanged);
}

void RunningStartModel::setError(std::optional<QString> error)
{
    if (m_error == error) return;
    m_error = std::move(error);
    emit errorChanged();
    // The summary is hidden while an error is set, so the derived values must be computed again.
    refresh();
}

void RunningStartModel::setConfirmingLong(bool confirming)
{
    if (QuorvelKit::assign(this, m_confirmingLong, confirming, &RunningStartModel::confirmingLongChanged)) refresh();
}

void RunningStartModel::setSaving(bool saving)
{
    // refresh() compares saveEnabled() only around its own work and would miss a change of
    // m_saving, so the signal is sent here.
    if (QuorvelKit::assign(this, m_saving, saving, &RunningStartModel::savingChanged)) emit saveEnabledChanged();
}

QString RunningStartModel::saveTitle() const
{
    return m_confirmingLong ? QStringLiteral("Save Anyway") : QStringLiteral("Save");
}

QString RunningStartModel::hint() const
{
    return QStringLiteral("Type 930, 9:30 or -15 for 15 min ago. ↑ ↓ change it by a minute, with ⇧ by 15.");
}

QString RunningStartModel::sentenceTime(Instant instant) const
{
    if (!m_tracker) return QString();
    const QuorvelKit::UserTime& time = m_tracker->time();
    // The qualifier picks the free function, which the member clockText() would hide.
    return Quorvel::clockText(instant, time);
}

QString RunningStartModel::clockText(Instant instant) const
{
    const QuorvelKit::UserTime& time = m_tracker->time();
    return QuorvelKit::ClockTime::format(time.hourAndMinute(instant), time.hour12());
}

QString RunningStartModel::lockSentence() const
{
    const auto rules = m_tracker ? m_tracker->rules() : std::nullopt;
    return rules ? rules->lockMessage(m_tracker->time()) : QString();
}

std::optional<Instant> RunningStartModel::proposedStart(Instant now) const
{
    if (!m_tracker) return std::nullopt;
    const std::optional<Instant> parsed = m_tracker->time().parseStartTime(m_text, now);
    if (!parsed) return std::nullopt;
    // For an entry started at 9:30:42, a text read as 9:30:00 gives back 9:30:42, so save() sees
    // an unchanged start and the seconds are not lost.
    if (*parsed == wholeMinute(m_entry.start)) return m_entry.start;
    return parsed;
}

std::optional<TimeEntryResponse> RunningStartModel::previousEntry(Instant now) const
{
    if (!m_tracker) return std::nullopt;
    std::optional<TimeEntryResponse> latest;
    for (const TimeEntryResponse& entry : m_tracker->entries()) {
        // Entries without a stop are dropped before the stop is read.
        if (entry.id == m_entry.id || !entry.stop || *entry.stop > now) continue;
        if (!latest || *entry.stop > *latest->stop) latest = entry;
    }
    return latest;
}

void RunningStartModel::refresh()
{
    const Instant now = m_clock();
    const std::optional<Instant> proposed = proposedStart(now);
    const double elapsed = proposed ? now.secondsSince(*proposed) : 0;
    // Taken before m_locked changes, to tell at the end whether the button's state did.
    const bool wasEnabled = saveEnabled();
    // Without a readable time elapsed is 0, so nothing counts as long.
    m_isLong = elapsed >= longSeconds;
    m_locked = proposed && m_tracker && m_tracker->isDateLocked(*proposed);
    const std::optional<TimeEntryResponse> previous = previousEntry(now);
    // Positive when the proposed start lies before the previous stop: a stop at 10:00:00 and a
    // start at 9:58:30 give 90, which can warn; 9:59:30 gives 30, which does not.
    const double overlap = previous && proposed ? previous->stop->secondsSince(*proposed) : 0;

    m_hasSummary = proposed && !m_error;
    m_summaryLead.clear();
    m_elapsedText.clear();
    m_warningKind.clear();
    m_warningText.clear();
    // A proposed start exists only with a live tracker, so m_tracker can be used in this block.
    if (m_hasSummary) {
        const QuorvelKit::UserTime& time = m_tracker->time();
        m_summaryLead = time.dayTitle(time.dayKey(*proposed), now) + QStringLiteral(", ") + sentenceTime(*proposed)
                        + QStringLiteral(" · ");
        m_elapsedText = QuorvelKit::Durations::clock(elapsed);
        // At most one warning shows: the lock comes first, then the length, then the overlap.
        if (m_locked && m_tracker->rules()) {
            m_warningKind = QStringLiteral("lock");
            m_warningText = lockSentence();
        } else if (m_isLong) {
            m_warningKind = QStringLiteral("long");
            m_warningText = QStringLiteral("The timer would have been running for over 12 hours.");
            if (m_confirmingLong) m_warningText += QStringLiteral(" Save anyway to keep it.");
        } else if (previous && overlap >= overlapSeconds) {
            m_warningKind = QStringLiteral("overlap");
            const QString who = previous->description.isEmpty()
                                    ? QStringLiteral("the previous entry")
                                    : QuorvelKit::ShownText::quoted(previous->description);
            m_warningText = QStringLiteral("Overlaps ") + who + QStringLiteral(", which ended at ")
                            + sentenceTime(*previous->stop) + QStringLiteral(".");
        }
    }

    // The stop must be less than 24 hours old; at exactly 86400 seconds the quick start is gone.
    m_showsPreviousEntry = previous && now.secondsSince(*previous->stop) < previousEntryHorizon;
    m_previousStop = m_showsPreviousEntry ? previous->stop : std::nullopt;
    m_previousEntryTitle = m_showsPreviousEntry ? QStringLiteral("Last entry ended · ") + sentenceTime(*previous->stop)
                                                : QString();
    m_previousEntryHelp.clear();
    if (m_showsPreviousEntry)
        m_previousEntryHelp = previous->description.isEmpty()
                                  ? QStringLiteral("When the previous entry ended")
                                  : QStringLiteral("When ") + QuorvelKit::ShownText::quoted(previous->description) + QStringLiteral(" ended");
    emit derivedChanged();
    if (wasEnabled != saveEnabled()) emit saveEnabledChanged();
}

void RunningStartModel::usePreviousEntry()
{
    if (!m_previousStop) return;
    setText(clockText(*m_previousStop));
    setFocused(true);
}

void RunningStartModel::useMinutesAgo(int minutes)
{
    // The relative text is read again at each refresh: -15 means 9:45 at 10:00 and 9:46 at 10:01.
    setText(QStringLiteral("-") + QString::number(minutes));
    setFocused(true);
}

void RunningStartModel::save()
{
    const Instant now = m_clock();
    const std::optional<Instant> proposed = proposedStart(now);
    if (!proposed) {
        setError(QStringLiteral("Enter a time such as 930, 9:30 or -15 for 15 minutes ago."));
        return;
    }
    if (m_tracker && m_tracker->isDateLocked(*proposed)) {
        const QString sentence = lockSentence();
        // Without rules to word the message no error is set, but the save is still refused.
        setError(sentence.isEmpty() ? std::nullopt : std::optional(sentence));
        return;
    }
    // The first call only asks; a second one with the same text passes. setText() takes the
    // confirmation back when the text changes.
    if (now.secondsSince(*proposed) >= longSeconds && !m_confirmingLong) {
        setConfirmingLong(true);
        return;
    }
    // An unchanged start closes the editor without calling onSave.
    if (*proposed == m_entry.start) {
        if (m_onDone) m_onDone();
        return;
    }
    if (!m_onSave) return;
    setSaving(true);
    QPointer self(this);
    // The Saving copies the callbacks, so runSave() does not reach into the editor; finish checks
    // the pointer because the editor may be deleted before the save ends.
    auto saving = std::make_shared<Saving>(Saving{self, m_onSave, m_onDone, *proposed, [self](std::optional<QString> error) {
                                                      if (!self) return;
                                                      if (error) self->setError(std::move(error));
                                                      self->setSaving(false);
                                                  }});
    m_actions->run([saving]() { return runSave(saving); }, [this](std::exception_ptr failure) {
        setError(QuorvelKit::errorDescription(QuorvelKit::normalizeError(failure)));
        setSaving(false);
    });
}

} // namespace Quorvel

#include "moc_RunningStartModel.cpp"
