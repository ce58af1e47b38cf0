/*
 * Makes Qt's shared session and system bus connections on a global pool thread.
 */
#include "Buses.h"

#include <QDBusConnection>
#include <QThreadPool>

namespace QuorvelPlatform {

void connectBusesAhead()
{
    QThreadPool::globalInstance()->start([] {
        QDBusConnection::sessionBus();
        QDBusConnection::systemBus();
    });
}

} // namespace QuorvelPlatform
