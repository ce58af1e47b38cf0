#include "AppActivation.h"

#include "WaylandActivation.h"
#include "X11Focus.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace QuorvelPlatform {

namespace {

// The app's own X connection, or none off X11.
xcb_connection_t* appConnection()
{
#if QT_CONFIG(xcb)
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
#else
    return nullptr;
#endif
}

// Asks the window manager to activate the window (EWMH _NET_ACTIVE_WINDOW,
// source "application", with the user's time stamp). Nothing off X11.
void requestActiveWindow(QWindow* window, unsigned long timestamp)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* connection = appConnection();
    if (!connection) return;
    static constexpr char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom) return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom->atom;
    event.data.data32[0] = 1; // source: an application
    event.data.data32[1] = uint32_t(timestamp);
    event.data.data32[2] = 0;
    free(atom);
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
#else
    Q_UNUSED(window);
    Q_UNUSED(timestamp);
#endif
}

} // namespace

AppActivation::~AppActivation() = default;

unsigned long AppActivation::startupTimestamp(QByteArrayView token)
{
    const qsizetype at = token.lastIndexOf(QByteArrayView("_TIME"));
    if (at < 0) return 0;
    bool ok = false;
    const unsigned long stamp = token.sliced(at + 5).toULong(&ok);
    return ok ? stamp : 0;
}

bool AppActivation::isActive() const
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void AppActivation::activate(unsigned long timestamp)
{
    for (QWindow* window : windows())
        if (window->isVisible()) {
            raise(window, timestamp);
            return;
        }
}

QList<QWindow*> AppActivation::windows() const
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    return QGuiApplication::topLevelWindows();
}

quintptr AppActivation::focusHolder() const { return 0; }

void AppActivation::restoreFocus(quintptr, unsigned long) {}

void AppActivation::focusNow(QWindow* window)
{
    if (window) window->requestActivate();
}

void AppActivation::raise(QWindow* window, unsigned long)
{
    if (!window) return;
    window->raise();
    window->requestActivate();
}

QtAppActivation::QtAppActivation(QObject* parent)
    : AppActivation(parent)
{
    if (WaylandActivation::isWayland()) m_wayland = std::make_unique<WaylandActivation>();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) emit activated();
        });
}

void QtAppActivation::raise(QWindow* window, unsigned long timestamp)
{
    if (!window) return;
    const QByteArray token = takeActivationToken();
    // A compositor gives the focus only to a request with the token the
    // user's action produced; without one Qt asks for a token of its own,
    // which it gets only while the app has the focus already.
    if (m_wayland && m_wayland->activate(window, token)) {
        window->raise();
        return;
    }
    if (!timestamp) timestamp = startupTimestamp(token);
    AppActivation::raise(window, timestamp);
    requestActiveWindow(window, timestamp);
    if (timestamp) giveFocus(window, timestamp);
}

// A window manager without _NET_ACTIVE_WINDOW leaves the focus to the
// toolkit's own request, which the server ignores when another client took
// the focus after the last event the app saw. So the focus is also given
// with the input's own time, once the window is viewable: now, or at its
// first exposure after the raise.
void QtAppActivation::giveFocus(QWindow* window, unsigned long timestamp)
{
    if (X11Focus::give(focusConnection(), std::uint32_t(window->winId()), std::uint32_t(timestamp))) return;
    if (!focusConnection()) return;

    class OnExposure : public QObject {
    public:
        OnExposure(QtAppActivation* activation, QWindow* window, unsigned long timestamp)
            : QObject(window), m_activation(activation), m_timestamp(timestamp)
        {
            window->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* window = static_cast<QWindow*>(watched);
            if (event->type() == QEvent::Expose && window->isExposed()) {
                if (m_activation && !window->isActive())
                    X11Focus::give(m_activation->focusConnection(), std::uint32_t(window->winId()), std::uint32_t(m_timestamp));
                deleteLater();
            } else if (event->type() == QEvent::Hide) {
                deleteLater();
            }
            return false;
        }

    private:
        QPointer<QtAppActivation> m_activation;
        unsigned long m_timestamp;
    };
    delete m_focusOnExposure;
    m_focusOnExposure = new OnExposure(this, window, timestamp);
}

QtAppActivation::~QtAppActivation()
{
    if (m_focusConnection) xcb_disconnect(m_focusConnection);
}

xcb_connection_t* QtAppActivation::focusConnection() const
{
    // A connection of its own, as the hot keys have: the toolkit's stays the
    // toolkit's.
    if (!m_focusConnection && appConnection()) {
        m_focusConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_focusConnection)) {
            xcb_disconnect(m_focusConnection);
            m_focusConnection = nullptr;
        }
    }
    return m_focusConnection;
}

quintptr QtAppActivation::focusHolder() const { return X11Focus::holder(focusConnection()); }

void QtAppActivation::restoreFocus(quintptr holder, unsigned long timestamp)
{
    X11Focus::restore(focusConnection(), std::uint32_t(holder), std::uint32_t(timestamp));
}

void QtAppActivation::focusNow(QWindow* window)
{
    if (!window) return;
    // The server's current time: any focus change since loses to it.
    if (!X11Focus::give(focusConnection(), std::uint32_t(window->winId()), XCB_CURRENT_TIME)) window->requestActivate();
}

} // namespace QuorvelPlatform

#include "moc_AppActivation.cpp"
