/*
 * Maps a report period to its days, counted from the given today. Each named period returns inside
 * the switch; `custom` leaves it for the check below.
 */
#include "Reporting/ReportPeriod.h"

namespace QuorvelKit::ReportPeriods {

DayRange range(ReportPeriod period, const std::optional<DayRange>& custom, const DayKey& today, qint64 weekStart)
{
    switch (period) {
    case ReportPeriod::today: return DayRange{today, today};
    case ReportPeriod::yesterday: {
        const DayKey day = today.plusDays(-1);
        return DayRange{day, day};
    }
    case ReportPeriod::thisWeek: return DayRange::week(today, weekStart);
    case ReportPeriod::lastWeek: return DayRange::week(today.plusDays(-7), weekStart);
    case ReportPeriod::thisMonth: return DayRange::month(today.year, today.month);
    case ReportPeriod::lastMonth: {
        // Stepping back from the 1st crosses the year edge without a special case: any day in
        // January 2026 gives 31 Dec 2025, hence December 2025.
        const DayKey before = DayKey{today.year, today.month, 1}.plusDays(-1);
        return DayRange::month(before.year, before.month);
    }
    case ReportPeriod::thisYear: return DayRange{DayKey{today.year, 1, 1}, DayKey{today.year, 12, 31}};
    case ReportPeriod::lastYear: return DayRange{DayKey{today.year - 1, 1, 1}, DayKey{today.year - 1, 12, 31}};
    case ReportPeriod::custom: break;
    }
    // Only `custom` gets here, so a stored range has no effect on the other periods.
    if (custom && !(custom->to < custom->from)) return *custom;
    return DayRange::week(today, weekStart);
}

} // namespace QuorvelKit::ReportPeriods
