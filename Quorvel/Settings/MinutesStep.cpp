#include "Settings/MinutesStep.h"

namespace Quorvel::MinutesStep {

qint64 up(qint64 value, qint64 lower, qint64 upper, qint64 step)
{
    if (!canStepUp(value, upper) || lower > upper) return value; // an empty range never steps
    // Compared before adding, so a value near the integer's end cannot overflow.
    return upper - value <= step ? upper : value + step;
}

qint64 down(qint64 value, qint64 lower, qint64 upper, qint64 step)
{
    if (!canStepDown(value, lower) || lower > upper) return value;
    return value - lower <= step ? lower : value - step;
}

bool canStepUp(qint64 value, qint64 upper) { return value < upper; }

bool canStepDown(qint64 value, qint64 lower) { return value > lower; }

QString text(qint64 minutes)
{
    if (minutes == 1) return QStringLiteral("1 minute");
    return QString::asprintf("%lld minutes", static_cast<long long>(minutes));
}

} // namespace Quorvel::MinutesStep

#include "moc_MinutesStep.cpp"
