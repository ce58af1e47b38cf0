#pragma once

#include "Time/UserTime.h"

#include <QString>

#include <optional>

// The rules the entry editor and the manual form share for typed times: the
// longest duration either takes, and the mark that tells an end on a later
// day than its start. Both forms show a time of day only, so 30 hours typed
// into the duration would come back as 6, and an end before the start means
// the next day; these keep what the fields show honest.
namespace Quorvel::EntryTimeRules {

// The longest typed duration: under a day.
inline constexpr qint64 longestDuration = 24 * 3600 - 1;
inline const QString durationMessage = QStringLiteral("Enter a duration under 24 hours.");

// The message that refuses a typed duration of these seconds; none when the
// forms take it.
inline std::optional<QString> durationRefusal(qint64 seconds)
{
    if (seconds > longestDuration) return durationMessage;
    return std::nullopt;
}

// "+1 day" ("+2 days", ...) beside an end on a later day than its start, in
// the user's time; empty on the same day.
inline QString laterDayMark(const QuorvelKit::UserTime& time, QuorvelAPI::Instant start, QuorvelAPI::Instant end)
{
    const qint64 days = time.daysBetween(time.dayKey(start), time.dayKey(end));
    if (days <= 0) return {};
    return days == 1 ? QStringLiteral("+1 day") : QStringLiteral("+%1 days").arg(days);
}

} // namespace Quorvel::EntryTimeRules
