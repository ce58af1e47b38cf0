/*
 * Cuts time entries into pieces per day, places overlapping pieces side by side, and converts
 * between instants and minutes of a day. segments() clips the entries to one day at a time and
 * hands that day's pieces to assignLanes, which sorts them, gives them lanes and appends them to
 * the result. Whether an entry touches a day is decided on real instants, but positions come from
 * clock fields, so the grid has 1440 minutes even on a day of 23 or 25 hours.
 */
#include "Time/CalendarLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace QuorvelKit::CalendarLayout {

namespace {

// Minutes beyond this reach far past Instant's range either way; dateAtTime
// saturates there.
constexpr double kMinuteLimit = 1e15;

// Sorts one day's segments and gives each its lane and the lane count of its
// overlap group. Equal keys keep their input order.
void assignLanes(std::vector<DaySegment>& day, std::vector<DaySegment>& result, double shortest)
{
    // The sweep below needs ascending starts. At the same start the longer segment comes first and
    // so takes the lower lane.
    std::stable_sort(day.begin(), day.end(), [](const DaySegment& a, const DaySegment& b) {
        if (a.startMinute != b.startMinute) return a.startMinute < b.startMinute;
        return a.endMinute > b.endMinute;
    });

    // laneEnds holds, per lane, the minute up to which it is taken; groupEnd is the furthest reach
    // in the group so far.
    std::vector<DaySegment> group;
    std::vector<double> laneEnds;
    double groupEnd = -1;
    // The lane count is known only once the group is complete, so segments wait in `group` until
    // then.
    auto closeGroup = [&] {
        for (DaySegment& segment : group) {
            segment.lanes = qint64(laneEnds.size());
            result.push_back(std::move(segment));
        }
        group.clear();
        laneEnds.clear();
    };

    // With shortest 1, segments 540–600, 540–570 and 570–630 get lanes 0, 1 and 1, and all three
    // get lanes = 2. One starting at 630 then opens a new group.
    for (DaySegment& segment : day) {
        const double s = segment.startMinute;
        const double e = segment.endMinute;
        // A segment occupies at least `shortest` minutes for overlap purposes.
        const double reach = e <= s + shortest ? s + shortest : e;
        if (s >= groupEnd && !group.empty()) closeGroup();

        // The lowest lane that has ended is used again; touching ends do not overlap. A new lane
        // opens only when all are still taken.
        const auto free = std::find_if(laneEnds.begin(), laneEnds.end(), [s](double end) { return end <= s; });
        if (free != laneEnds.end()) {
            segment.lane = qint64(free - laneEnds.begin());
            *free = reach;
        } else {
            segment.lane = qint64(laneEnds.size());
            laneEnds.push_back(reach);
        }
        group.push_back(std::move(segment));
        groupEnd = std::max(groupEnd, reach);
    }
    // No later segment comes to close the last group.
    if (!group.empty()) closeGroup();
}

} // namespace

double minuteOfDay(Instant date, const UserTime& time)
{
    // Setting the time changes a calendar, so the work is done on a clone and the one in `time`
    // stays as it was.
    std::unique_ptr<icu::Calendar> calendar(time.calendar().clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(date.toUDate(), status);
    const int32_t hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    const int32_t minute = calendar->get(UCAL_MINUTE, status);
    const int32_t second = calendar->get(UCAL_SECOND, status);
    return hour * 60.0 + minute + second / 60.0;
}

Instant dateAtMinute(DayKey day, double minute, const UserTime& time)
{
    if (minute >= minutesPerDay) return time.startOfDay(time.addingDays(1, day));
    // NaN fails the comparison above and has no integer value, so it counts as 00:00.
    if (std::isnan(minute)) minute = 0;
    // Floor first: integer division and % truncate towards zero.
    const auto m = qint64(std::floor(std::max(minute, -kMinuteLimit)));
    qint64 hour = m / 60;
    qint64 minuteOfHour = m % 60;
    // For −5 the division gives hour 0 and minute −5, which becomes hour −1 and minute 55.
    if (minuteOfHour < 0) {
        --hour;
        minuteOfHour += 60;
    }
    return time.dateAtTime(day, hour, minuteOfHour);
}

double snap(double minute, double step)
{
    // With step 15, 97 gives 90 and 98 gives 105. Clamping comes last because rounding can pass
    // the end: with step 50, 1430 rounds to 1450 and is cut to 1440.
    return std::clamp(std::round(minute / step) * step, 0.0, minutesPerDay);
}

std::vector<DaySegment> segments(const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                 const std::vector<DayKey>& days, const UserTime& time, Instant now, double shortest)
{
    std::vector<DaySegment> result;
    for (const DayKey& day : days) {
        const Instant dayStart = time.startOfDay(day);
        // From the next day's key, so a day of 23 or 25 hours ends at its real midnight.
        const Instant dayEnd = time.startOfDay(time.addingDays(1, day));

        std::vector<DaySegment> daySegments;
        for (const auto& entry : entries) {
            const Instant start = entry.start;
            const Instant end = entry.stop.value_or(now);
            // Both comparisons are strict, so an entry from 22:00 to 00:00 leaves no empty piece
            // on the next day.
            if (!(start < dayEnd && end > dayStart)) continue;
            // An entry from 23:00 to 01:00 gives 1380–1440 on the first day and 0–60 on the
            // second.
            const double startMinute = start <= dayStart ? 0 : minuteOfDay(start, time);
            const double endMinute = end >= dayEnd ? minutesPerDay : minuteOfDay(end, time);
            daySegments.emplace_back(entry, day, startMinute, endMinute, start < dayStart, end > dayEnd);
        }
        // The minimum of one minute lets a zero-length piece still take up its lane.
        assignLanes(daySegments, result, std::max(shortest, 1.0));
    }
    return result;
}

std::vector<DayKey> weekDays(DayKey day, const UserTime& time)
{
    // Noon keeps a daylight-saving change from moving a day across midnight.
    const DayKey first = time.startOfWeek(time.dateAtTime(day, 12, 0));
    std::vector<DayKey> week;
    week.reserve(7);
    for (qint64 i = 0; i < 7; ++i) week.push_back(time.addingDays(i, first));
    return week;
}

QString title(const std::vector<DayKey>& days, const UserTime& time)
{
    if (days.empty()) return QString();
    const DayKey first = days.front();
    const DayKey last = days.back();
    auto written = [&time](DayKey day, const char* pattern) {
        return time.formatDate(time.dateAtTime(day, 12, 0), QLatin1String(pattern));
    };
    if (first == last) return written(first, "EEEE d MMMM yyyy");
    // The year is compared too, so March of two different years does not count as one month. Only
    // the last day shows a year: "29 Dec – 4 Jan 2026".
    const bool sameMonth = first.year == last.year && first.month == last.month;
    return written(first, sameMonth ? "d" : "d MMM") + QStringLiteral(" \u2013 ") + written(last, "d MMM yyyy");
}

} // namespace QuorvelKit::CalendarLayout
