// From a reading's time phrase to a start and a stop.
#include "QuickEntry/EntrySentence.h"

#include "Time/UserTime.h"

#include <unicode/calendar.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace QuorvelKit::EntrySentence {

namespace {

// Turns a time phrase into instants by way of the user's calendar. span() handles each kind of
// phrase: "ago" and "since" give a running timer, ranges and durations give a stop as well. Clock
// times go through startOn, which uses resolveDay for a typed day and recentClock without one. An
// hour below 12 with no settled half of the day may also mean the afternoon for users of the
// 12-hour clock. The current time is passed in as `now`, and no state is kept between calls.
constexpr qint64 microsPerSecond = 1'000'000;
constexpr qint64 microsPerMinute = 60 * microsPerSecond;
constexpr qint64 minMicros = std::numeric_limits<qint64>::min();
constexpr qint64 maxMicros = std::numeric_limits<qint64>::max();

// Durations reach 2^63 − 1 seconds, so instant arithmetic saturates.
Instant minusSeconds(Instant instant, qint64 seconds)
{
    qint64 delta = 0;
    qint64 result = 0;
    // Once either step overflows, the sign of `seconds` tells which end of the range was passed.
    if (__builtin_mul_overflow(seconds, microsPerSecond, &delta)
        || __builtin_sub_overflow(instant.micros, delta, &result))
        return Instant::fromMicros(seconds > 0 ? minMicros : maxMicros);
    return Instant::fromMicros(result);
}

Instant plusSeconds(Instant instant, qint64 seconds)
{
    qint64 delta = 0;
    qint64 result = 0;
    if (__builtin_mul_overflow(seconds, microsPerSecond, &delta)
        || __builtin_add_overflow(instant.micros, delta, &result))
        return Instant::fromMicros(seconds > 0 ? maxMicros : minMicros);
    return Instant::fromMicros(result);
}

Instant floorToMinute(Instant instant)
{
    // Division cuts toward zero, so a negative remainder has to step one minute down: -1
    // microsecond floors to -60,000,000.
    qint64 q = instant.micros / microsPerMinute;
    if (instant.micros % microsPerMinute < 0) --q;
    qint64 result = 0;
    // Close to the smallest value the floored minute does not fit, so the next minute up is
    // returned.
    if (__builtin_mul_overflow(q, microsPerMinute, &result)) return Instant::fromMicros((q + 1) * microsPerMinute);
    return Instant::fromMicros(result);
}

// 0 for Sunday … 6 for Saturday, of the day at 12:00 in the user's calendar.
qint64 weekdayOf(const DayKey& day, const UserTime& userTime)
{
    // Works on a clone because setTime would change the user's own calendar.
    std::unique_ptr<icu::Calendar> calendar(userTime.calendar().clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(userTime.dateAtTime(day, 12, 0).toUDate(), status);
    const int32_t weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    // ICU counts Sunday as 1, hence the subtraction. A failed lookup counts as Sunday.
    return U_FAILURE(status) ? 0 : weekday - UCAL_SUNDAY;
}

Instant startOn(const std::optional<DayRef>& day, const TypedClock& clock, Instant now, const UserTime& userTime)
{
    if (!day) return recentClock(clock.hours, clock.minutes, clock.meridiem, now, userTime);
    const DayKey d = resolveDay(*day, userTime.dayKey(now), userTime);
    const Instant start = userTime.dateAtTime(d, clock.hours, clock.minutes);
    if (clock.hours < 12 && userTime.hour12() && !clock.meridiem) {
        const Instant evening = userTime.dateAtTime(d, clock.hours + 12, clock.minutes);
        // The later reading wins once it has been reached: "mon 3:00" is 15:00 if that is not
        // after now, and otherwise 3:00.
        if (evening <= now) return evening;
    }
    return start;
}

} // namespace

Span span(const std::optional<Time>& time, Instant now, const UserTime& userTime, const StopsOnDay& stopsOnDay)
{
    // With no phrase the timer starts at the exact instant, not floored to the minute.
    if (!time) return Span{now, std::nullopt};

    // At 10:00:30, "45m ago" gives 9:15:30, floored to 9:15:00.
    if (const auto* ago = std::get_if<Ago>(&*time)) return Span{floorToMinute(minusSeconds(now, ago->seconds)), std::nullopt};

    if (const auto* since = std::get_if<Since>(&*time)) return Span{startOn(since->day, since->at, now, userTime), std::nullopt};

    if (const auto* range = std::get_if<Range>(&*time)) {
        const Instant start = startOn(range->day, range->from, now, userTime);
        // The end is looked for on the day the start fell on, which may be yesterday even when no
        // day was typed.
        const DayKey s = userTime.dayKey(start);
        const qint64 h2 = range->to.hours;
        const qint64 m2 = range->to.minutes;
        if (const Instant end = userTime.dateAtTime(s, h2, m2); end > start) return Span{start, end};
        if (h2 < 12 && userTime.hour12() && !range->to.meridiem) {
            // With a start at 10:30 and an unmarked end of 2:00, the same morning is too early, so
            // 14:00 is taken.
            if (const Instant evening = userTime.dateAtTime(s, h2 + 12, m2); evening > start) return Span{start, evening};
        }
        // What still does not come after the start runs past midnight: "22:00-1:00" ends on the
        // next day.
        return Span{start, userTime.dateAtTime(userTime.addingDays(1, s), h2, m2)};
    }

    const auto& duration = std::get<Duration>(*time);
    const DayKey today = userTime.dayKey(now);
    const std::optional<DayKey> day =
        duration.day ? std::optional(resolveDay(*duration.day, today, userTime)) : std::nullopt;
    if (!day || *day == today) {
        // For today the duration ends at the current minute: "1h" at 10:20:40 covers 9:20 to
        // 10:20.
        const Instant nowMinute = floorToMinute(now);
        return Span{minusSeconds(nowMinute, duration.seconds), nowMinute};
    }
    // After the day's last recorded entry (9:00 at the earliest), moved
    // earlier when it would run past midnight.
    Instant anchor = userTime.dateAtTime(*day, 9, 0);
    // The callback may be empty; the anchor then stays at 9:00.
    if (stopsOnDay)
        for (const Instant stop : stopsOnDay(*day)) anchor = std::max(anchor, stop);
    // The latest start that still ends by midnight. If the last stop is 23:30 and the duration one
    // hour, the start moves back to 23:00. A duration longer than the day starts before that day.
    const Instant cap = minusSeconds(userTime.startOfDay(userTime.addingDays(1, *day)), duration.seconds);
    const Instant start = std::min(anchor, cap);
    return Span{start, plusSeconds(start, duration.seconds)};
}

DayKey resolveDay(const DayRef& day, const DayKey& today, const UserTime& userTime)
{
    if (std::holds_alternative<Today>(day)) return today;
    if (std::holds_alternative<Yesterday>(day)) return userTime.addingDays(-1, today);
    if (const auto* weekday = std::get_if<Weekday>(&day)) {
        const qint64 t = weekdayOf(today, userTime);
        // Goes back 0 to 6 days, so today's own weekday means today. The second remainder is
        // needed because C++ keeps the sign: on a Tuesday, "fri" gives 2 - 5 = -3, which becomes 4
        // days back.
        return userTime.addingDays(-(((t - weekday->weekday) % 7 + 7) % 7), today);
    }
    const auto& date = std::get<Date>(day);
    if (date.year) return DayKey{*date.year, date.month, date.day};
    qint64 year = today.year;
    // A day still to come this year means last year's: on 3 March 2025, "24.12." is 24 December
    // 2024.
    if (std::pair(date.month, date.day) > std::pair(today.month, today.day)) year -= 1;
    // 29 February without a year: the latest one not after today.
    for (int i = 0; i < 8 && date.day > daysInMonth(year, date.month); ++i) --year;
    // On 1 March 2025, a 29 February without a year steps back once, to 2024. Eight steps are
    // enough even across a century year that has no leap day.
    return DayKey{year, date.month, date.day};
}

Instant recentClock(qint64 hours, qint64 minutes, bool settled, Instant now, const UserTime& userTime)
{
    const DayKey today = userTime.dayKey(now);
    const DayKey yesterday = userTime.addingDays(-1, today);
    Instant a = userTime.latestAtTime(today, hours, minutes, now);
    // A time still ahead today is taken from yesterday.
    if (a > now) a = userTime.latestAtTime(yesterday, hours, minutes, now);
    if (hours < 12 && userTime.hour12() && !settled) {
        Instant b = userTime.latestAtTime(today, hours + 12, minutes, now);
        if (b > now) b = userTime.latestAtTime(yesterday, hours + 12, minutes, now);
        // Of the two readings, the more recent wins. For 3:00 at 14:00, 15:00 falls to yesterday,
        // so today's 3:00 is chosen; at 16:00 it is today's 15:00.
        return b >= a ? b : a;
    }
    return a;
}

} // namespace QuorvelKit::EntrySentence
