/*
 * Loads and saves the reminder hours and decides when a reminder or the day review is due. Both
 * decisions place the instant in the user's zone through weekMinuteOf(), as a weekday and a minute
 * of the day. A stored schedule is range-checked on loading, and one that fails is replaced as a
 * whole by defaults().
 */
#include "Time/ReminderSchedule.h"

#include "Coding/Codec.h"

#include <memory>

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(QuorvelKit::ReminderSchedule)

} // namespace QuorvelAPI

namespace QuorvelKit {

namespace {

// An idle user gets no reminder.
constexpr double kIdleLimit = 300;
constexpr qint64 kMinutesPerDay = 1440;

struct WeekMinute {
    int weekday; // 0 = Sunday … 6 = Saturday
    qint64 minute; // hour × 60 + minute
};

WeekMinute weekMinuteOf(Instant date, const UserTime& time)
{
    // Setting a time changes a calendar, so this works on a clone and leaves the one in `time` as
    // it was.
    std::unique_ptr<icu::Calendar> calendar(time.calendar().clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(date.toUDate(), status);
    const int32_t weekday = calendar->get(UCAL_DAY_OF_WEEK, status); // 1 = Sunday
    const int32_t hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    const int32_t minute = calendar->get(UCAL_MINUTE, status);
    return WeekMinute{weekday - 1, qint64(hour) * 60 + minute};
}

} // namespace

ReminderSchedule ReminderSchedule::defaults()
{
    return ReminderSchedule{{1, 2, 3, 4, 5}, 540, 1020, 30};
}

ReminderSchedule ReminderSchedule::fromStored(const std::optional<QByteArray>& json)
{
    if (!json) return defaults();
    try {
        const auto stored =
            QuorvelAPI::json::decodeBody<ReminderSchedule>(*json, QuorvelAPI::CodingOptions::localDocument());
        // A store edited by hand could ask for a reminder every few seconds or
        // for minutes whose seconds overflow: such a schedule is unreadable.
        const auto minuteOfDay = [](qint64 minute) { return minute >= 0 && minute <= kMinutesPerDay; };
        if (stored.everyMinutes < 1 || stored.everyMinutes > kMinutesPerDay) return defaults();
        // 1440 is allowed because `to` is excluded: it lets reminders run until midnight.
        if (!minuteOfDay(stored.from) || !minuteOfDay(stored.to)) return defaults();
        return stored;
    } catch (const QuorvelAPI::DecodingError&) {
        return defaults();
    }
}

QByteArray ReminderSchedule::toStored() const
{
    return QuorvelAPI::json::encodeBody(*this, QuorvelAPI::CodingOptions::localDocument());
}

bool ReminderSchedule::contains(Instant date, const UserTime& time) const
{
    const WeekMinute at = weekMinuteOf(date, time);
    // The hours do not wrap past midnight: with `from` at 1320 and `to` at 360 no minute passes
    // both tests.
    return days.contains(at.weekday) && from <= at.minute && at.minute < to;
}

std::optional<DayKey> ReminderSchedule::reviewDay(Instant now, const UserTime& time) const
{
    const WeekMinute at = weekMinuteOf(now, time);
    // With `to` at 1020 the review is offered from 17:00 to 18:59: minute 1139 lies 7140 seconds
    // after it, minute 1140 lies 7200 and is out.
    if (!days.contains(at.weekday) || at.minute < to) return std::nullopt;
    // In doubles: `to` may be any 64-bit value.
    if ((double(at.minute) - double(to)) * 60 >= reviewWindow) return std::nullopt;
    return time.dayKey(now);
}

bool reminderDue(Instant now, const UserTime& time, bool running, std::optional<Instant> last,
                 const ReminderSchedule& schedule, double idle)
{
    if (running) return false;
    if (!schedule.contains(now, time)) return false;
    if (idle >= kIdleLimit) return false;
    if (!last) return true;
    // The exact interval counts as due: at 30 minutes, 1800 seconds are enough.
    return now.secondsSince(*last) >= double(schedule.everyMinutes) * 60;
}

} // namespace QuorvelKit
