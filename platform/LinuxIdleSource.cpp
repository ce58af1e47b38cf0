#include "LinuxIdleSource.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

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
    if (XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), info)) seconds = info->idle / 1000.0;
    XFree(info);
    return seconds;
}

struct DBusIdleSource::State {
    std::optional<double> last;
    bool asking = false;
    // Which service to ask: GNOME's monitor first; a service that does not
    // answer hands over to the other one for the next reading.
    bool screenSaver = false;
};

DBusIdleSource::DBusIdleSource(QDBusConnection bus)
    : m_state(std::make_shared<State>()), m_bus(std::move(bus)), m_questions(std::make_unique<QObject>())
{
}

DBusIdleSource::~DBusIdleSource() = default;

std::optional<double> DBusIdleSource::idleSeconds()
{
    if (!m_bus.isConnected() || m_state->asking) return m_state->last;
    const bool screenSaver = m_state->screenSaver;
    const QDBusMessage question =
        screenSaver ? QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                     QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                     QStringLiteral("org.freedesktop.ScreenSaver"),
                                                     QStringLiteral("GetSessionIdleTime"))
                    : QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                     QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                                     QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                     QStringLiteral("GetIdletime"));
    const double scale = screenSaver ? 1 : 1000; // seconds, or milliseconds
    m_state->asking = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(question), m_questions.get());
    std::weak_ptr<State> state = m_state;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [state, scale](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const std::shared_ptr<State> alive = state.lock();
        if (!alive) return;
        alive->asking = false;
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            alive->screenSaver = !alive->screenSaver;
            return;
        }
        bool ok = false;
        const double value = reply.arguments().constFirst().toDouble(&ok);
        if (ok && value >= 0) alive->last = value / scale;
    });
    return m_state->last;
}

std::unique_ptr<IdleSource> IdleSource::system()
{
    auto x11 = std::make_unique<X11IdleSource>(qgetenv("DISPLAY"));
    if (x11->available()) return x11;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) return std::make_unique<DBusIdleSource>(bus);
    return std::make_unique<MemoryIdleSource>();
}

} // namespace QuorvelPlatform
