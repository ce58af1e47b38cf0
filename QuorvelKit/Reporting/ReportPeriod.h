#pragma once

#include "Coding/Record.h"
#include "Reporting/DayRange.h"

#include <QString>

#include <array>
#include <optional>

namespace QuorvelKit {

// The periods a report can cover; the text form is the name.
enum class ReportPeriod { today, yesterday, thisWeek, lastWeek, thisMonth, lastMonth, thisYear, lastYear, custom };

} // namespace QuorvelKit

namespace QuorvelAPI {

template<>
inline constexpr EnumTable<QuorvelKit::ReportPeriod> enumTable<QuorvelKit::ReportPeriod>{
    {QuorvelKit::ReportPeriod::today, u"today"},
    {QuorvelKit::ReportPeriod::yesterday, u"yesterday"},
    {QuorvelKit::ReportPeriod::thisWeek, u"thisWeek"},
    {QuorvelKit::ReportPeriod::lastWeek, u"lastWeek"},
    {QuorvelKit::ReportPeriod::thisMonth, u"thisMonth"},
    {QuorvelKit::ReportPeriod::lastMonth, u"lastMonth"},
    {QuorvelKit::ReportPeriod::thisYear, u"thisYear"},
    {QuorvelKit::ReportPeriod::lastYear, u"lastYear"},
    {QuorvelKit::ReportPeriod::custom, u"custom"},
};

} // namespace QuorvelAPI

namespace QuorvelKit::ReportPeriods {

inline constexpr std::array<ReportPeriod, 9> allCases{
    ReportPeriod::today,     ReportPeriod::yesterday, ReportPeriod::thisWeek, ReportPeriod::lastWeek,
    ReportPeriod::thisMonth, ReportPeriod::lastMonth, ReportPeriod::thisYear, ReportPeriod::lastYear,
    ReportPeriod::custom};

inline QString name(ReportPeriod period) { return QuorvelAPI::enumText(period); }

inline QString title(ReportPeriod period)
{
    switch (period) {
    case ReportPeriod::today: return QStringLiteral("Today");
    case ReportPeriod::yesterday: return QStringLiteral("Yesterday");
    case ReportPeriod::thisWeek: return QStringLiteral("This week");
    case ReportPeriod::lastWeek: return QStringLiteral("Last week");
    case ReportPeriod::thisMonth: return QStringLiteral("This month");
    case ReportPeriod::lastMonth: return QStringLiteral("Last month");
    case ReportPeriod::thisYear: return QStringLiteral("This year");
    case ReportPeriod::lastYear: return QStringLiteral("Last year");
    case ReportPeriod::custom: return QStringLiteral("Custom");
    }
    return {};
}

// The days of a period for today's day and the first day of the week
// (0 = Sunday … 6 = Saturday). `custom` counts only for `custom`, and only
// when its end is not before its start; otherwise `custom` is the week of
// today.
DayRange range(ReportPeriod period, const std::optional<DayRange>& custom, const DayKey& today, qint64 weekStart);

} // namespace QuorvelKit::ReportPeriods
