#pragma once

#include "Records/TimeEntryResponse.h"
#include "Time/DayKey.h"
#include "Time/DaySegment.h"
#include "Time/UserTime.h"

#include <QString>

#include <vector>

namespace QuorvelKit {

// The calendar's day layout: entries cut into day segments with overlap
// lanes, the days of a week, the title of a span of days, and minutes of a
// day. All in the user's calendar and zone; nothing here reads the clock.
namespace CalendarLayout {

inline constexpr double minutesPerDay = 1440;

// Hour × 60 + minute + second / 60 of the date in the user's calendar; parts
// of a second are dropped.
double minuteOfDay(Instant date, const UserTime& time);

// The date at a minute of a day: 1440 or more is the next day's 00:00,
// anything else is floored to a whole minute. A negative minute carries back
// into the day before (−5 is 23:55 of the previous day).
Instant dateAtMinute(DayKey day, double minute, const UserTime& time);

// minute / step rounded half away from zero, times step, clamped to 0 … 1440.
double snap(double minute, double step);

// The segments of the entries on the days, day by day in the order given,
// with lanes. `now` is the end of a running entry. For overlap a segment
// reaches at least `shortest` minutes past its start (one by default; a
// view whose blocks have a smallest height passes the minutes it covers, so
// that blocks which overlap on screen stand side by side).
std::vector<DaySegment> segments(const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                 const std::vector<DayKey>& days, const UserTime& time, Instant now,
                                 double shortest = 1);

// The seven days of the week that holds `day`, first weekday first.
std::vector<DayKey> weekDays(DayKey day, const UserTime& time);

// "3 – 9 Mar 2025", "28 Apr – 4 May 2025", "Friday 7 March 2025" for one day,
// "" for none. Only the first and last day count.
QString title(const std::vector<DayKey>& days, const UserTime& time);

} // namespace CalendarLayout
} // namespace QuorvelKit
