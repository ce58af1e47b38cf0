#pragma once

#include <QObject>

namespace QuorvelPlatform {

// The computer going to sleep and waking up. Signals on the main thread.
class SleepWatcher : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void willSleep();
    void didWake();
};

} // namespace QuorvelPlatform
