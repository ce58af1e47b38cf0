#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The order of day, month and year in an imported file's dates; "auto" lets the
// server choose.
enum class DateOrder { auto_, yearMonthDay, monthDayYear, dayMonthYear };

template<>
inline constexpr EnumTable<DateOrder> enumTable<DateOrder>{
    {DateOrder::auto_, u"auto"},
    {DateOrder::yearMonthDay, u"yearMonthDay"},
    {DateOrder::monthDayYear, u"monthDayYear"},
    {DateOrder::dayMonthYear, u"dayMonthYear"},
};

} // namespace QuorvelAPI
