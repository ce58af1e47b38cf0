/*
 * Reads the system clock in microseconds and adds a mutex-guarded offset in seconds, falling back
 * to the unshifted time when the addition yields no instant.
 */
#include "Time/AppClock.h"

#include <QMutex>

#include <chrono>

namespace QuorvelKit::AppClock {

namespace {

struct OffsetBox {
    QMutex lock;
    double stored = 0; // seconds added to the system time
};

OffsetBox& offsetBox()
{
    static OffsetBox box;
    return box;
}

} // namespace

QuorvelAPI::Instant now()
{
    double offset = 0;
    {
        // Only the copy is made under the lock; the clock is read after its release.
        auto& box = offsetBox();
        QMutexLocker locker(&box.lock);
        offset = box.stored;
    }
    using namespace std::chrono;
    const auto system =
        QuorvelAPI::Instant::fromMicros(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
    if (offset == 0) return system;
    return system.addingSeconds(offset).value_or(system);
}

} // namespace QuorvelKit::AppClock
