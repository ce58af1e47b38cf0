/*
 * Subscribes to logind's PrepareForSleep signal if the bus is connected, and turns each signal
 * into willSleep or didWake.
 */
#include "LogindSleepWatcher.h"

namespace QuorvelPlatform {

LogindSleepWatcher::LogindSleepWatcher(QDBusConnection bus, QObject* parent)
    : SleepWatcher(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) return;
    // The slot is named by its signature, whose bool must match the signal's argument for Qt to
    // deliver it.
    m_listening = m_bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                this, SLOT(prepareForSleep(bool)));
}

void LogindSleepWatcher::prepareForSleep(bool sleeping)
{
    if (sleeping)
        emit willSleep();
    else
        emit didWake();
}

} // namespace QuorvelPlatform

#include "moc_LogindSleepWatcher.cpp"
