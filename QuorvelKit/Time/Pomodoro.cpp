/*
 * Splits elapsed seconds into equal focus intervals, counting the finished ones and the time left
 * in the current one.
 */
#include "Time/Pomodoro.h"

#include <cmath>
#include <limits>

namespace QuorvelKit::Pomodoro {

namespace {

// 2^63: the first double beyond qint64.
constexpr double kBeyondInt64 = 9.2233720368547758e18;

qint64 clampedWhole(double whole)
{
    // Written as a negation so that NaN gives 0 as well.
    if (!(whole > 0)) return 0;
    if (whole >= kBeyondInt64) return std::numeric_limits<qint64>::max();
    return qint64(whole);
}

} // namespace

qint64 completedIntervals(qint64 minutes, double elapsed)
{
    if (minutes <= 0 || !std::isfinite(elapsed)) return 0;
    return clampedWhole(std::floor(elapsed / (double(minutes) * 60)));
}

double secondsLeft(qint64 minutes, double elapsed)
{
    if (minutes <= 0 || !std::isfinite(elapsed)) return 0;
    const double length = double(minutes) * 60;
    // At an exact end fmod gives 0, so 1500 elapsed seconds at 25 minutes leave the full 1500.
    return length - std::fmod(std::max(elapsed, 0.0), length);
}

QString timeLeftText(double seconds)
{
    const qint64 s = clampedWhole(std::ceil(seconds));
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

} // namespace QuorvelKit::Pomodoro
