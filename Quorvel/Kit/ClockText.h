#pragma once

#include "Time/UserTime.h"

#include <QString>

namespace Quorvel {

// A time of day in the user's clock: "h:mm a" on the 12-hour clock (the
// en_GB formatter writes "2:05 pm"), "HH:mm" otherwise.
inline QString clockPattern(const QuorvelKit::UserTime& time)
{
    return time.hour12() ? QStringLiteral("h:mm a") : QStringLiteral("HH:mm");
}

inline QString clockText(QuorvelAPI::Instant instant, const QuorvelKit::UserTime& time)
{
    return time.formatDate(instant, clockPattern(time));
}

} // namespace Quorvel
