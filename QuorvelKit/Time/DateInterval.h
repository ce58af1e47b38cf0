#pragma once

#include "Coding/Instant.h"

#include <QHashFunctions>

namespace QuorvelKit {

// A stretch of time from `start` to `end` (end ≥ start where the timeline
// makes one).
struct DateInterval {
    QuorvelAPI::Instant start;
    QuorvelAPI::Instant end;

    // Seconds, from the exact microsecond difference.
    double duration() const
    {
        qint64 micros = 0;
        if (__builtin_sub_overflow(end.micros, start.micros, &micros)) return end.secondsSince(start);
        return static_cast<double>(micros) / 1e6;
    }

    friend constexpr bool operator==(const DateInterval&, const DateInterval&) = default;
    friend size_t qHash(const DateInterval& i, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, i.start.micros, i.end.micros);
    }
};

} // namespace QuorvelKit
