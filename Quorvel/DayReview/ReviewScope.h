#pragma once

#include "Time/DayKey.h"

#include <vector>

namespace Quorvel {

// The days a day review covers. The main window only holds it and hands it
// to the review screen.
struct ReviewScope {
    std::vector<QuorvelKit::DayKey> days;
    friend bool operator==(const ReviewScope&, const ReviewScope&) = default;
};

} // namespace Quorvel
