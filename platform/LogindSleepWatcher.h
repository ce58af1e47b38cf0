#pragma once

#include "SleepWatcher.h"

#include <QDBusConnection>

namespace QuorvelPlatform {

// logind's PrepareForSleep(bool) on the given bus (the system bus in the
// app): true is the way to sleep, false the wake. Without a bus or logind
// nothing is heard and nothing fails.
class LogindSleepWatcher final : public SleepWatcher {
    Q_OBJECT

public:
    explicit LogindSleepWatcher(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    // Whether the subscription was made (a bus was reached).
    bool listening() const { return m_listening; }

private slots:
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection m_bus;
    bool m_listening = false;
};

} // namespace QuorvelPlatform
