#pragma once

// A notification server for tests on a private session bus: it answers
// every Notify with a new id (or the replaced one) and records what it was
// asked. Register it on a connection of its own at
// "/org/freedesktop/Notifications" under "org.freedesktop.Notifications".

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

namespace QuorvelTest {

// One Notify as the server received it.
struct Shown {
    uint replaces;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

// A notification server: answers every Notify with a new id (or the
// replaced one) and records what it was asked.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit FakeNotificationServer(QStringList capabilities) : m_capabilities(std::move(capabilities)) {}

    QList<Shown> notified;
    QList<uint> ids; // the id each Notify answered, in order
    QList<uint> closed;
    QSet<uint> open;

public slots:
    QStringList GetCapabilities() { return m_capabilities; }
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int)
    {
        notified.append({replaces, summary, body, actions, hints});
        const uint id = replaces && open.contains(replaces) ? replaces : m_next++;
        open.insert(id);
        ids.append(id);
        return id;
    }
    void CloseNotification(uint id)
    {
        closed.append(id);
        open.remove(id);
    }

private:
    QStringList m_capabilities;
    uint m_next = 1;
};

} // namespace QuorvelTest
