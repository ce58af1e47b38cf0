#pragma once

#include <QString>

#include <optional>

namespace Quorvel {

// Whether the calendar shows one day or a week; stored by its raw text.
enum class CalendarMode { day, week };

inline QString calendarModeText(CalendarMode mode)
{
    return mode == CalendarMode::day ? QStringLiteral("day") : QStringLiteral("week");
}

// Exactly "day" or "week"; none for anything else.
inline std::optional<CalendarMode> calendarModeFromText(const QString& text)
{
    if (text == QLatin1String("day")) return CalendarMode::day;
    if (text == QLatin1String("week")) return CalendarMode::week;
    return std::nullopt;
}

} // namespace Quorvel
