#pragma once

// An instant the record cases write and read back.

#include "Coding/Instant.h"

namespace QuorvelTest {

// 5 March 2024, 09:30 UTC.
inline constexpr QuorvelAPI::Instant nineThirty = QuorvelAPI::Instant::fromMillis(1709631000000);

} // namespace QuorvelTest
