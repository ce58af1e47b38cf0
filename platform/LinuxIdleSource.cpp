/*
 * Tells how many seconds the user has been away, from X11's screen-saver extension or from a
 * session-bus service. IdleSource::system tries X11 first outside Wayland, then prepares the D-Bus
 * source, which it hands to the Wayland source or returns itself; a memory source is the last
 * resort. The X11 source answers within the call, while the D-Bus source returns the last stored
 * reply and sends a question for the next reading. Its callbacks reach their shared State through
 * weak pointers, so a late reply does nothing once the source is gone.
 */
#include "LinuxIdleSource.h"

#include "WaylandActivation.h"
#include "WaylandIdleSource.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace QuorvelPlatform {

X11IdleSource::X11IdleSource(const QByteArray& display)
{
    if (display.isEmpty()) return;
    Display* connection = XOpenDisplay(display.constData());
    if (!connection) return;
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(connection, &eventBase, &errorBase)) {
        XCloseDisplay(connection);
        return;
    }
    // Set only once both the display and its extension are there, so a non-null m_display means
    // that queries can be made and that the destructor has a connection to close.
    m_display = connection;
}

X11IdleSource::~X11IdleSource()
{
    if (m_display) XCloseDisplay(m_display);
}

std::optional<double> X11IdleSource::idleSeconds()
{
    if (!m_display) return std::nullopt;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return std::nullopt;
    std::optional<double> seconds;
    // X counts idle time in milliseconds: 2500 becomes 2.5 seconds. A failed query leaves the
    // value empty.
    if (XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), info)) seconds = info->idle / 1000.0;
    XFree(info);
    return seconds;
}

// Shared by the source and its D-Bus callbacks. last holds the newest good reading in seconds;
// asking is true while a question is out, which keeps it to one at a time.
struct DBusIdleSource::State {
    std::optional<double> last;
    bool asking = false;
    // Which of the two names have an owner on the bus.
    bool mutter = false;
    bool screenSaver = false;
};

DBusIdleSource::DBusIdleSource(QDBusConnection bus)
    : m_state(std::make_shared<State>()), m_bus(std::move(bus)), m_questions(std::make_unique<QObject>())
{
    if (!m_bus.isConnected()) return;
    std::weak_ptr<State> state = m_state;
    const auto follow = [state](const QString& name, bool present) {
        const std::shared_ptr<State> alive = state.lock();
        if (!alive) return;
        (name == mutterService ? alive->mutter : alive->screenSaver) = present;
        // With neither service left nothing would renew the stored reading, so it is dropped.
        if (!alive->mutter && !alive->screenSaver) alive->last.reset();
    };
    // The watch is set up before the owners are asked for, so a service that appears in between is
    // still noticed.
    auto* watch = new QDBusServiceWatcher(m_questions.get());
    watch->setConnection(m_bus);
    watch->setWatchedServices({mutterService, screenSaverService});
    QObject::connect(watch, &QDBusServiceWatcher::serviceRegistered, watch,
                     [follow](const QString& name) { follow(name, true); });
    QObject::connect(watch, &QDBusServiceWatcher::serviceUnregistered, watch,
                     [follow](const QString& name) { follow(name, false); });
    // Found once: each name asked for its owner.
    for (const QString& name : {mutterService, screenSaverService}) {
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("NameHasOwner"));
        ask << name;
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), m_questions.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [follow, name](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<bool> reply = *w;
            // Only a yes is taken over: a no could undo a registration that the watch has already
            // reported.
            if (!reply.isError() && reply.value()) follow(name, true);
        });
    }
}

DBusIdleSource::~DBusIdleSource() = default;

QString DBusIdleSource::service() const
{
    if (m_state->mutter) return mutterService;
    if (m_state->screenSaver) return screenSaverService;
    return {};
}

std::optional<double> DBusIdleSource::idleSeconds()
{
    // Readings lag by one reply: the first call returns nothing, and while a question is out no
    // second one is sent.
    if (!m_bus.isConnected() || m_state->asking) return m_state->last;
    const QString name = service();
    if (name.isEmpty()) return std::nullopt;
    const bool mutter = name == mutterService;
    const QDBusMessage question =
        mutter ? QDBusMessage::createMethodCall(mutterService, QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                                mutterService, QStringLiteral("GetIdletime"))
               : QDBusMessage::createMethodCall(screenSaverService, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                screenSaverService, QStringLiteral("GetSessionIdleTime"));
    const double scale = mutter ? 1000 : 1; // milliseconds, or seconds
    m_state->asking = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(question), m_questions.get());
    std::weak_ptr<State> state = m_state;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [state, scale, mutter](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const std::shared_ptr<State> alive = state.lock();
        if (!alive) return;
        // Cleared before the reply is looked at, so that an error doesn't block later questions.
        alive->asking = false;
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // A service that has the name but not the call (a screen saver
            // without idle times): the other one, if there is one, next time.
            (mutter ? alive->mutter : alive->screenSaver) = false;
            return;
        }
        bool ok = false;
        const double value = reply.arguments().constFirst().toDouble(&ok);
        // 42000 from Mutter becomes 42 seconds, 42 from the screen saver stays 42. A negative
        // value or one that isn't a number leaves the last reading as it was.
        if (ok && value >= 0) alive->last = value / scale;
    });
    return m_state->last;
}

std::unique_ptr<IdleSource> IdleSource::system()
{
    // XWayland's screen saver hears only the input of X11 apps: in a
    // Wayland session it would count typing in any other app as time away.
    const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland"
        || (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (!wayland) {
        // Kept only if the display opened and has the extension; otherwise the search goes on to
        // the session bus.
        auto x11 = std::make_unique<X11IdleSource>(qgetenv("DISPLAY"));
        if (x11->available()) return x11;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    std::unique_ptr<IdleSource> monitor;
    if (bus.isConnected()) monitor = std::make_unique<DBusIdleSource>(bus);
    // Drawn natively on Wayland: the compositor's own notices where it has
    // them, the desktop's monitor where not.
    if (WaylandActivation::isWayland()) return std::make_unique<WaylandIdleSource>(std::move(monitor));
    if (monitor) return monitor;
    return std::make_unique<MemoryIdleSource>();
}

} // namespace QuorvelPlatform
