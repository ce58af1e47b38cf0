// The entry editor's clock texts: writing the start and end into the Start
// and End fields, reading typed times back, and the commits of the three
// time fields.
#include "Timer/Editor/EntryEditorModel.h"

#include "Time/ClockTime.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Timer/Editor/DayPickerModel.h"
#include "Timer/Editor/EntryErrorKeys.h"
#include "Timer/Editor/EntryTimeRules.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

using QuorvelAPI::Instant;

namespace {

// Falls back to the editor's own time settings once the tracker is gone, so the texts can still be
// written and read.
const QuorvelKit::UserTime& trackerTime(const QPointer<QuorvelKit::Tracker>& tracker)
{
    return tracker ? tracker->time() : EntryEditorModel::fallbackTime();
}

} // namespace

QString EntryEditorModel::clockText(Instant instant) const
{
    const auto& time = trackerTime(m_tracker);
    return QuorvelKit::ClockTime::format(time.hourAndMinute(instant), time.hour12());
}

// Writes the instants and their texts together, so parseStart() and parseEnd() recognise an
// untouched text and give back the exact instant.
void EntryEditorModel::setTimes(Instant start, std::optional<Instant> end)
{
    m_start = start;
    m_end = end;
    m_startText = clockText(start);
    m_endText = end ? clockText(*end) : QString();
    if (m_dayPicker)
        m_dayPicker->setDay(trackerTime(m_tracker).dayKey(start));
    emit changed();
}

std::optional<Instant> EntryEditorModel::parseStart(const QString& text) const
{
    // The text holds only hour and minute. Reading an untouched 9:00 again would turn a start at
    // 9:00:42 into 9:00:00.
    if (text == clockText(m_start))
        return m_start;
    const auto& time = trackerTime(m_tracker);
    const auto read = time.parseClockTime(text, now());
    if (!read)
        return std::nullopt;
    return time.dateAtTime(time.dayKey(m_start), read->hour, read->minute);
}

std::optional<Instant> EntryEditorModel::parseEnd(const QString& text, Instant start) const
{
    // An untouched end also keeps its day, which the code below could place no later than the day
    // after the start's.
    if (m_end && text == clockText(*m_end))
        return m_end;
    const auto& time = trackerTime(m_tracker);
    const auto read = time.parseClockTime(text, now());
    if (!read)
        return std::nullopt;
    const auto day = time.dayKey(m_start);
    const Instant candidate = time.dateAtTime(day, read->hour, read->minute);
    // With a start at 22:00, a typed 1:30 is earlier on the same day and so moves to the next. An
    // end equal to the start stays, as an entry of no length.
    if (candidate < start)
        return time.dateAtTime(time.addingDays(1, day), read->hour, read->minute);
    return candidate;
}

// Moves the clock times, not the elapsed seconds, and keeps the number of days between start and
// end. Monday 22:00 to Tuesday 1:00 moved to Thursday gives days = 3, so Thursday 22:00 to Friday
// 1:00, even over a change to summer time.
void EntryEditorModel::moveToDay(QuorvelKit::DayKey day)
{
    const auto& time = trackerTime(m_tracker);
    const qint64 days = time.daysBetween(time.dayKey(m_start), day);
    const auto startClock = time.hourAndMinute(m_start);
    const Instant start = time.dateAtTime(day, startClock.hour, startClock.minute);
    std::optional<Instant> end;
    if (m_end) {
        const auto endClock = time.hourAndMinute(*m_end);
        end = time.dateAtTime(time.addingDays(days, time.dayKey(*m_end)), endClock.hour, endClock.minute);
    }
    setTimes(start, end);
}

void EntryEditorModel::commitStart()
{
    const auto parsed = parseStart(m_startText);
    if (!parsed) {
        // The unreadable text stays in the field beside its message, and m_start keeps the last
        // good value.
        m_errors.fields[EntryErrorKeys::start] = timeMessage;
    } else {
        m_errors.fields.erase(EntryErrorKeys::start);
        m_start = *parsed;
        m_startText = clockText(*parsed);
    }
    emit changed();
}

void EntryEditorModel::commitEnd()
{
    // A running entry has no end to commit.
    if (running())
        return;
    const auto parsed = parseEnd(m_endText, m_start);
    if (!parsed) {
        m_errors.fields[EntryErrorKeys::stop] = timeMessage;
    } else {
        m_errors.fields.erase(EntryErrorKeys::stop);
        m_end = *parsed;
        m_endText = clockText(*parsed);
    }
    emit changed();
}

QString EntryEditorModel::endDayMark() const
{
    return m_end && !running() ? EntryTimeRules::laterDayMark(trackerTime(m_tracker), m_start, *m_end) : QString();
}

void EntryEditorModel::commitDuration()
{
    if (m_durationText && !running()) {
        if (const auto seconds = QuorvelKit::Durations::parse(*m_durationText)) {
            // 86399 seconds pass and 86400 are refused; a refusal leaves the end as it was.
            if (const auto refusal = EntryTimeRules::durationRefusal(*seconds)) {
                m_errors.fields[EntryErrorKeys::duration] = *refusal;
            } else if (const auto end = m_start.addingSeconds(double(*seconds))) {
                m_errors.fields.erase(EntryErrorKeys::duration);
                m_end = *end;
                m_endText = clockText(*end);
            }
        }
    }
    // Dropped in every case: after an unreadable or refused text too, the typed duration doesn't
    // stay.
    m_durationText.reset();
    emit changed();
}

} // namespace Quorvel
