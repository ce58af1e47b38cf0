#pragma once

#include "Coding/Instant.h"

namespace QuorvelKit {

// The moment rounded to the nearest whole minute counted from 2001-01-01
// 00:00:00 UTC, halves away from zero, on exact microseconds: 10:14:30 becomes
// 10:15 and 10:14:29.9 becomes 10:14.
inline QuorvelAPI::Instant nearestMinute(QuorvelAPI::Instant moment)
{
    constexpr qint64 reference = 978307200LL * 1000000; // 2001-01-01 in µs since 1970
    constexpr qint64 minute = 60LL * 1000000;
    const qint64 since = moment.micros - reference;
    qint64 minutes = since / minute; // towards zero
    const qint64 rest = since % minute;
    if (rest >= minute / 2) ++minutes;
    else if (rest <= -minute / 2) --minutes;
    return QuorvelAPI::Instant::fromMicros(reference + minutes * minute);
}

// The moment moved down to the whole minute it lies in, on exact microseconds
// with floor division, so moments before 1970 also move to the earlier minute:
// 09:58:40 becomes 09:58.
inline QuorvelAPI::Instant flooredMinute(QuorvelAPI::Instant moment)
{
    constexpr qint64 minute = 60LL * 1000000;
    qint64 minutes = moment.micros / minute;
    if (moment.micros % minute < 0) --minutes;
    return QuorvelAPI::Instant::fromMicros(minutes * minute);
}

// The moment moved down, or up, to a whole second, on exact microseconds:
// 18:00:00.142 becomes 18:00:00, or 18:00:01.
inline QuorvelAPI::Instant flooredSecond(QuorvelAPI::Instant moment)
{
    constexpr qint64 second = 1000000;
    qint64 seconds = moment.micros / second;
    if (moment.micros % second < 0) --seconds;
    return QuorvelAPI::Instant::fromMicros(seconds * second);
}

inline QuorvelAPI::Instant raisedSecond(QuorvelAPI::Instant moment)
{
    const QuorvelAPI::Instant floored = flooredSecond(moment);
    return floored.micros == moment.micros ? floored : QuorvelAPI::Instant::fromMicros(floored.micros + 1000000);
}

} // namespace QuorvelKit
