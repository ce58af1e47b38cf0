#pragma once

#include "Coding/Instant.h"

#include <QHashFunctions>

#include <algorithm>
#include <optional>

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

    // The time both intervals share: none when they are disjoint, a
    // zero-length interval when they only touch.
    std::optional<DateInterval> intersection(const DateInterval& other) const
    {
        const QuorvelAPI::Instant from = std::max(start, other.start);
        const QuorvelAPI::Instant to = std::min(end, other.end);
        if (to < from) return std::nullopt;
        return DateInterval{from, to};
    }

    friend constexpr bool operator==(const DateInterval&, const DateInterval&) = default;
    friend size_t qHash(const DateInterval& i, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, i.start.micros, i.end.micros);
    }
};

} // namespace QuorvelKit
