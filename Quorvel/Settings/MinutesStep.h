#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Quorvel::MinutesStep {

// A minutes stepper's arithmetic over the closed range lower…upper. A value
// that arrives outside the range or off the step is shown as it is; one
// click moves it by `step` and never past an end: 3 in 5…180 steps up to 8,
// 27 steps to 32 or 22.
qint64 up(qint64 value, qint64 lower, qint64 upper, qint64 step);
qint64 down(qint64 value, qint64 lower, qint64 upper, qint64 step);
// Up is disabled at or above the upper end, down at or below the lower one.
bool canStepUp(qint64 value, qint64 upper);
bool canStepDown(qint64 value, qint64 lower);
// "1 minute", else the number and " minutes" (0 and negatives too).
QString text(qint64 minutes);

} // namespace Quorvel::MinutesStep

namespace Quorvel {

// The stepper arithmetic for QML.
class MinutesStepping : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE qint64 up(qint64 value, qint64 lower, qint64 upper, qint64 step) const
    {
        return MinutesStep::up(value, lower, upper, step);
    }
    Q_INVOKABLE qint64 down(qint64 value, qint64 lower, qint64 upper, qint64 step) const
    {
        return MinutesStep::down(value, lower, upper, step);
    }
    Q_INVOKABLE bool canStepUp(qint64 value, qint64 upper) const { return MinutesStep::canStepUp(value, upper); }
    Q_INVOKABLE bool canStepDown(qint64 value, qint64 lower) const { return MinutesStep::canStepDown(value, lower); }
    Q_INVOKABLE QString text(qint64 minutes) const { return MinutesStep::text(minutes); }
};

} // namespace Quorvel
