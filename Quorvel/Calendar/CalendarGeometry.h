#pragma once

namespace Quorvel::CalendarGeometry {

// The calendar grid's scale: a 56-point hour gutter at the left, day columns
// of equal width after it, 48 points per hour.
inline constexpr double gutter = 56;
inline constexpr double hourHeight = 48;
inline constexpr double minuteHeight = hourHeight / 60; // 0.8
inline constexpr double dayHeight = hourHeight * 24;    // 1152

} // namespace Quorvel::CalendarGeometry
