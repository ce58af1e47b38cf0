#pragma once

// The desktop portal's GlobalShortcuts service for tests on a private
// session bus, as xdg-desktop-portal offers it: CreateSession and
// BindShortcuts answer through a Request object's Response signal, a bound
// shortcut is pressed with `activate`, and Session.Close ends a session.
// Register it on a connection of its own (`registerOn`); it owns
// "org.freedesktop.portal.Desktop" there.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace QuorvelTest {

// One shortcut as BindShortcuts carries it: (s id, a{sv} details).
struct PortalShortcut {
    QString id;
    QVariantMap details;
};

inline QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.details;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.details;
    argument.endStructure();
    return argument;
}

} // namespace QuorvelTest

Q_DECLARE_METATYPE(QuorvelTest::PortalShortcut)

namespace QuorvelTest {

class FakeGlobalShortcutsPortal : public QDBusVirtualObject {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

    FakeGlobalShortcutsPortal()
    {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
    }

    // Registers the portal on `bus` (a connection of the test's own).
    bool registerOn(QDBusConnection bus)
    {
        m_bus = std::make_unique<QDBusConnection>(bus);
        return bus.registerVirtualObject(path, this, QDBusConnection::SubPath) && bus.registerService(service);
    }

    // What the portal does with a BindShortcuts: bind all but the triggers
    // in `refusedTriggers`, or answer `bindResponse` (1: the user declined).
    QSet<QString> refusedTriggers;
    uint bindResponse = 0;
    uint version = 1;

    // What it was asked: each binding's shortcuts (id → preferred trigger)
    // in order, the sessions made and the ones closed.
    QList<QMap<QString, QString>> bindings;
    QStringList sessions;
    QStringList closedSessions;
    // The shortcuts bound in the last session.
    QStringList bound;

    // Presses a bound shortcut of the last session (or any id).
    void activate(const QString& shortcutId, quint64 timestamp = 1234)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(sessions.value(sessions.size() - 1))) << shortcutId
               << QVariant::fromValue(timestamp) << QVariantMap();
        m_bus->send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")) {
            if (message.arguments().value(0).toString() != interface) {
                connection.send(message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("no such interface")));
                return true;
            }
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(version))));
            return true;
        }
        if (message.interface() == QLatin1String("org.freedesktop.portal.Session") && member == QLatin1String("Close")) {
            closedSessions.append(message.path());
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() != interface) return false;
        if (member == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(0));
            const QString session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                                        .arg(sender(message), options.value(QStringLiteral("session_handle_token")).toString());
            sessions.append(session);
            answer(message, connection, options, 0, {{QStringLiteral("session_handle"), session}});
            return true;
        }
        if (member == QLatin1String("BindShortcuts")) {
            const QList<QVariant> arguments = message.arguments();
            const QList<PortalShortcut> asked = qdbus_cast<QList<PortalShortcut>>(arguments.value(1));
            const QVariantMap options = qdbus_cast<QVariantMap>(arguments.value(3));
            QMap<QString, QString> binding;
            QList<PortalShortcut> given;
            for (const PortalShortcut& shortcut : asked) {
                const QString trigger = shortcut.details.value(QStringLiteral("preferred_trigger")).toString();
                binding.insert(shortcut.id, trigger);
                if (!refusedTriggers.contains(trigger))
                    given.append({shortcut.id, {{QStringLiteral("description"), shortcut.details.value(QStringLiteral("description"))},
                                                {QStringLiteral("trigger_description"), trigger}}});
            }
            bindings.append(binding);
            bound.clear();
            if (bindResponse == 0)
                for (const PortalShortcut& shortcut : given) bound.append(shortcut.id);
            answer(message, connection, options, bindResponse,
                   bindResponse == 0 ? QVariantMap{{QStringLiteral("shortcuts"), QVariant::fromValue(given)}} : QVariantMap());
            return true;
        }
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
        return true;
    }

private:
    static QString sender(const QDBusMessage& message)
    {
        QString name = message.service();
        return name.remove(0, 1).replace(u'.', u'_');
    }

    // Replies with the request's path, then sends its Response.
    void answer(const QDBusMessage& message, const QDBusConnection& connection, const QVariantMap& options,
                uint response, const QVariantMap& results)
    {
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender(message), options.value(QStringLiteral("handle_token")).toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusConnection bus = connection;
        QTimer::singleShot(0, [bus, request, response, results]() mutable {
            QDBusMessage signal =
                QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << response << results;
            bus.send(signal);
        });
    }

    std::unique_ptr<QDBusConnection> m_bus;
};

} // namespace QuorvelTest
