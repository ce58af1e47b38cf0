#pragma once

#include "Time/DayKey.h"

namespace QuorvelKit {

// A run of whole days, both ends included. Nothing enforces from <= to.
struct DayRange {
    DayKey from;
    DayKey to;

    friend constexpr bool operator==(const DayRange&, const DayRange&) = default;
    friend size_t qHash(const DayRange& r, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, r.from.year, r.from.month, r.from.day, r.to.year, r.to.month, r.to.day);
    }
};

} // namespace QuorvelKit
