#pragma once

// Readable GoogleTest output for the time values.

#include "Time/ClockTime.h"
#include "Time/DayKey.h"

#include <ostream>

namespace QuorvelKit {

inline void PrintTo(const DayKey& day, std::ostream* os)
{
    *os << "(" << day.year << ", " << day.month << ", " << day.day << ")";
}

inline void PrintTo(const HourMinute& time, std::ostream* os)
{
    *os << "(" << time.hour << ", " << time.minute << ")";
}

} // namespace QuorvelKit
