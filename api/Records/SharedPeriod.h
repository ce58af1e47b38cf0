#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The period a shared report shows; "fixed" is the report's own from/to range.
enum class SharedPeriod { thisWeek, lastWeek, thisMonth, lastMonth, fixed };

template<>
inline constexpr EnumTable<SharedPeriod> enumTable<SharedPeriod>{
    {SharedPeriod::thisWeek, u"thisWeek"},
    {SharedPeriod::lastWeek, u"lastWeek"},
    {SharedPeriod::thisMonth, u"thisMonth"},
    {SharedPeriod::lastMonth, u"lastMonth"},
    {SharedPeriod::fixed, u"fixed"},
};

} // namespace QuorvelAPI
