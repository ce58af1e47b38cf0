#pragma once

// Whether the keychain's secure store can answer in this run.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QString>

namespace QuorvelTest {

// A Secret Service answers only when one owns its name on the session bus.
inline bool secretServiceRuns()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

} // namespace QuorvelTest
