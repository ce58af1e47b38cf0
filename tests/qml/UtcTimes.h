#pragma once

#include "Coding/Instant.h"
#include "Time/UserTime.h"
#include "support/TimeEntries.h"

#include <QString>

namespace QuorvelTest {

// UTC, weeks from Monday, a 24-hour clock and durations in hours and
// minutes: the time the screens' fixtures are drawn in.
inline QuorvelKit::UserTime utcHoursMinutes()
{
    return QuorvelKit::UserTime(*QuorvelKit::UserTime::timeZoneNamed(QStringLiteral("UTC")), 1, false,
                                QuorvelKit::Durations::Format::hm);
}

// 2026-03-05 at h:m UTC.
inline QuorvelAPI::Instant march5At(int h, int m = 0) { return at(2026, 3, 5, h, m, 0, "UTC"); }

} // namespace QuorvelTest
