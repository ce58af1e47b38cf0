#pragma once

#include "Time/DateInterval.h"

namespace Quorvel {

// One item of the day review: a split offer, a drift offer or a stretch of
// agent work with no entry. Here only the span it covers: a split offer's
// suggested range, a drift's entry up to its stop (or now), an untracked
// stretch's range.
struct ReviewItem {
    QuorvelKit::DateInterval range;

    friend bool operator==(const ReviewItem&, const ReviewItem&) = default;
};

} // namespace Quorvel
