#pragma once

// A tray for tests on a private session bus: the StatusNotifierWatcher a
// panel runs, with a host registered, recording the items that register with
// it. `start` takes the watcher's name on a connection of its own (the tray
// starts); `stop` gives it up (the tray goes). It answers on a thread of its
// own, as a panel answers from its process, so the app's blocking calls to
// it (Qt reads the watcher's properties synchronously) get their answers.
// It sends no signals: the app follows the watcher's name.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <memory>

namespace QuorvelTest {

// What the watcher saw, shared with the test's thread.
struct StatusNotifierRegistrations {
    mutable QMutex mutex;
    QStringList current; // the items registered with the running watcher
    QStringList all;     // every registration, across starts, in order
};

// The watcher's object on the bus; it lives on the fake's thread.
class StatusNotifierWatcherObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    explicit StatusNotifierWatcherObject(std::shared_ptr<StatusNotifierRegistrations> seen) : m_seen(std::move(seen)) {}

    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const
    {
        QMutexLocker lock(&m_seen->mutex);
        return m_seen->current;
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        // An item names its service, or its object path on the caller's name.
        const QString item = service.startsWith(u'/') ? message().service() + service : service;
        {
            QMutexLocker lock(&m_seen->mutex);
            m_seen->current.append(item);
            m_seen->all.append(item);
        }
    }
    void RegisterStatusNotifierHost(const QString&) {}

private:
    std::shared_ptr<StatusNotifierRegistrations> m_seen;
};

class FakeStatusNotifierWatcher {
public:
    FakeStatusNotifierWatcher() { m_thread.start(); }
    ~FakeStatusNotifierWatcher()
    {
        stop();
        m_thread.quit();
        m_thread.wait();
    }

    // Takes the name on a new connection; false when the bus is unreachable or the name is taken.
    bool start(const QString& connectionName)
    {
        stop();
        m_name = connectionName;
        m_object = std::make_unique<StatusNotifierWatcherObject>(m_seen);
        m_object->moveToThread(&m_thread);
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name);
        if (!bus.isConnected()) return false;
        if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_object.get(),
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties))
            return false;
        return bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

    void stop()
    {
        if (m_name.isEmpty()) return;
        {
            QDBusConnection bus(m_name);
            bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
            bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        }
        QDBusConnection::disconnectFromBus(m_name);
        m_name.clear();
        if (m_object) {
            // Deleted on its own thread, after any call it is answering.
            StatusNotifierWatcherObject* object = m_object.release();
            QMetaObject::invokeMethod(object, [object] { delete object; }, Qt::BlockingQueuedConnection);
        }
        QMutexLocker lock(&m_seen->mutex);
        m_seen->current.clear();
    }

    // The items registered with the running watcher.
    QStringList registeredItems() const
    {
        QMutexLocker lock(&m_seen->mutex);
        return m_seen->current;
    }
    // Every item that registered, across starts, in order.
    QStringList registrations() const
    {
        QMutexLocker lock(&m_seen->mutex);
        return m_seen->all;
    }

private:
    QThread m_thread;
    std::shared_ptr<StatusNotifierRegistrations> m_seen = std::make_shared<StatusNotifierRegistrations>();
    std::unique_ptr<StatusNotifierWatcherObject> m_object;
    QString m_name;
};

} // namespace QuorvelTest
