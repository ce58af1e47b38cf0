/*
 * Keeps the text of a time-of-day field and turns it into hours and minutes on request. Typed text
 * goes in through edit() unparsed; commit() and step() parse it with the user's time settings and
 * the clock's present instant, and write the result back through setText(). handleKey() maps keys
 * onto step() and submit().
 */
#include "Kit/ClockFieldModel.h"

#include "Support/Assign.h"
#include "Support/Trimming.h"
#include "Time/AppClock.h"
#include "Time/ClockTime.h"
#include "Time/UserTime.h"

namespace Quorvel {

using QuorvelKit::assign;

ClockFieldModel::ClockFieldModel(QObject* parent)
    : QObject(parent)
    , m_time(std::make_unique<QuorvelKit::UserTime>(*QuorvelKit::UserTime::systemTimeZone(), 1, false,
                                                    QuorvelKit::Durations::Format::hms))
    , m_clock(&QuorvelKit::AppClock::now)
{
}

// Defined here, where UserTime is complete: the header only forward-declares it, and unique_ptr
// needs the full type to delete it.
ClockFieldModel::~ClockFieldModel() = default;

void ClockFieldModel::setText(const QString& text) { assign(this, m_text, text, &ClockFieldModel::textChanged); }

void ClockFieldModel::setUnreadable(bool unreadable)
{
    assign(this, m_unreadable, unreadable, &ClockFieldModel::unreadableChanged);
}

QString ClockFieldModel::placeholder() const
{
    return m_time->hour12() ? QStringLiteral("9:30 am") : QStringLiteral("9:30");
}

// Leaves the text alone; the new settings reach it at the next commit or step.
void ClockFieldModel::setTime(const QuorvelKit::UserTime& time)
{
    if (time == *m_time) return;
    *m_time = time;
    emit timeChanged();
}

void ClockFieldModel::edit(const QString& text)
{
    setUnreadable(false);
    setText(text);
}

void ClockFieldModel::commit()
{
    const std::optional<QuorvelKit::HourMinute> time = m_time->parseClockTime(m_text, m_clock());
    if (time) {
        setText(QuorvelKit::ClockTime::format(*time, m_time->hour12()));
        setUnreadable(false);
    } else {
        // Blank text fails to give a time too, but counts as an empty field, not as an error.
        setUnreadable(!QuorvelKit::trimmingWhitespace(m_text).isEmpty());
    }
    // Sent after the text is rewritten, so a listener reads the final text. Without a time both
    // numbers are 0, which also means midnight: hasTime must be checked first.
    emit committed(time.has_value(), time ? int(time->hour) : 0, time ? int(time->minute) : 0);
}

void ClockFieldModel::submit()
{
    commit();
    emit submitted();
}

bool ClockFieldModel::step(int minutes)
{
    const std::optional<QuorvelKit::HourMinute> time = m_time->parseClockTime(m_text, m_clock());
    if (!time) return false;
    constexpr qint64 day = 24 * 60;
    // The remainder of a negative number is negative in C++, hence the added day: 00:10 less 15 is
    // -5, then 1435, which is 23:55.
    const qint64 moved = ((time->hour * 60 + time->minute + minutes) % day + day) % day;
    setText(QuorvelKit::ClockTime::format(moved / 60, moved % 60, m_time->hour12()));
    emit stepped();
    return true;
}

bool ClockFieldModel::handleKey(int key, int modifiers)
{
    const int size = (modifiers & Qt::ShiftModifier) ? 15 : 1;
    switch (key) {
    case Qt::Key_Up:
        // The result is dropped on purpose of the key contract: Up is taken even when there is no
        // time to step.
        step(size);
        return true;
    case Qt::Key_Down:
        step(-size);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        submit();
        return true;
    default:
        return false;
    }
}

} // namespace Quorvel

#include "moc_ClockFieldModel.cpp"
