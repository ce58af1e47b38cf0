#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// How a shared report writes hours: as hours and minutes, or as decimal hours.
enum class HourFormat { clock, decimal };

template<>
inline constexpr EnumTable<HourFormat> enumTable<HourFormat>{
    {HourFormat::clock, u"clock"},
    {HourFormat::decimal, u"decimal"},
};

} // namespace QuorvelAPI
