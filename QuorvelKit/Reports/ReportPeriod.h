/*
 * Defines the periods a report can cover together with their text form, their listing order and
 * their English titles. The enum, the text table, the list of cases and the title switch each
 * spell out the same values, so a new period has to be added to all four.
 */
#pragma once

#include "Coding/Record.h"

#include <QString>

#include <array>

namespace QuorvelKit {

// The periods a report can cover; the text form is the name.
enum class ReportPeriod { today, yesterday, thisWeek, lastWeek, thisMonth, lastMonth, thisYear, lastYear, custom };

} // namespace QuorvelKit

namespace QuorvelAPI {

// ReportSettings::jsonText writes these texts under "period", so changing a spelling here changes
// that JSON too.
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

// The size is written by hand: with fewer than nine entries this would still compile, and the
// spare slots would hold `today`, the enumerator with value 0.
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
    // Reached only by a value outside the enumerators, such as a cast integer; the result is then
    // a null string.
    return {};
}

} // namespace QuorvelKit::ReportPeriods
