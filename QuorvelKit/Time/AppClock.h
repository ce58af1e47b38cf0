#pragma once

#include "Coding/Instant.h"

namespace QuorvelKit::AppClock {

// The app's present moment: the system clock plus an offset that is 0 for
// the life of the process. Any thread.
QuorvelAPI::Instant now();

} // namespace QuorvelKit::AppClock
