#pragma once

namespace Quorvel::CalendarGeometry {

// The calendar grid's scale: the hour gutter at the left, day columns of
// equal width after it, and the points per hour.
inline constexpr double gutter = 56;
inline constexpr double hourHeight = 48;
inline constexpr double minuteHeight = hourHeight / 60;
inline constexpr double dayHeight = hourHeight * 24;

} // namespace Quorvel::CalendarGeometry
