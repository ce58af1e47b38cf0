#pragma once

#include <QString>

namespace QuorvelKit {

// Focus-interval arithmetic. A focus length of 0 minutes or less, or an
// elapsed time that is not finite, has no intervals and no time left.
namespace Pomodoro {

// Whole intervals of `minutes` in `elapsed` seconds; 0 when negative.
qint64 completedIntervals(qint64 minutes, double elapsed);

// Seconds left in the current interval, in (0, minutes × 60]: at the exact end
// of an interval the next one begins.
double secondsLeft(qint64 minutes, double elapsed);

// "m:ss" of the seconds rounded up ("25:00", "62:05"); "0:00" when negative.
QString timeLeftText(double seconds);

} // namespace Pomodoro
} // namespace QuorvelKit
