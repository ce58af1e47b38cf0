#pragma once

// Running the event loop until a condition holds.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace QuorvelTest {

// Processes events until `done` holds; false when `timeoutMs` pass first.
inline bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace QuorvelTest
