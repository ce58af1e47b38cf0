/*
 * Shows the app in the desktop's tray through a QSystemTrayIcon that is made late. The constructor
 * builds the menu and subscribes to the tray watcher on the session bus; item() probes that bus
 * and the X server and makes Qt's object the first time one of them reports a tray. Icon, tooltip
 * and menu are held here, so what the setters receive earlier is applied at that moment. A tray
 * change is just passed on as availableChanged(), and the owner is expected to call setVisible()
 * again.
 */
#include "SystemTrayIcon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>

#include <cstdlib>

namespace QuorvelPlatform {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// Whether a StatusNotifierWatcher runs on the session bus with a host (a
// panel that shows items) registered with it.
bool statusNotifierHostRuns()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The order matters: interface() is null without a connection, and the name check keeps the
    // call below from going to a name nobody owns.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcherService)) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks the calling thread for up to 2000 ms; a timeout or an error comes back as another
    // message type and counts as no host.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// Whether an XEmbed tray owns its selection on a screen of the app's X
// connection; false off X11.
bool xembedTrayRuns()
{
#if QT_CONFIG(xcb)
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        // Each X screen has a tray selection of its own: screen 0 is asked about as
        // _NET_SYSTEM_TRAY_S0, screen 1 as _NET_SYSTEM_TRAY_S1.
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
        if (!atom) continue;
        const xcb_atom_t selection = atom->atom;
        free(atom);
        if (selection == XCB_ATOM_NONE) continue; // nobody ever made the name
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        // A null reply counts as unowned, and free() accepts it.
        const bool owned = owner && owner->owner != XCB_NONE;
        free(owner);
        if (owned) return true;
    }
#endif
    return false;
}

} // namespace

SystemTrayIcon::SystemTrayIcon(const QIcon& icon, QObject* parent)
    : TrayIcon(parent)
    , m_menu(std::make_unique<QMenu>())
    , m_image(icon)
{
    connect(m_menu->addAction(tr("Open Quorvel")), &QAction::triggered, this, &TrayIcon::openRequested);
    connect(m_menu->addAction(tr("Quick Entry…")), &QAction::triggered, this, &TrayIcon::quickEntryRequested);
    m_menu->addSeparator();
    connect(m_menu->addAction(tr("Quit")), &QAction::triggered, this, &TrayIcon::quitRequested);

    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the menu is complete and item() can still find an XEmbed tray, but
    // nothing will call trayChanged().
    if (!bus.isConnected()) return;
    m_watcher = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &SystemTrayIcon::trayChanged);
    // The watcher may have its name before a host (the panel) registers with it.
    bus.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(trayChanged()));
}

SystemTrayIcon::~SystemTrayIcon()
{
    // The item is a child of this object, so it is deleted after the member m_menu; hiding it
    // first keeps it from showing while its menu is gone.
    if (m_icon) m_icon->hide();
}

QSystemTrayIcon* SystemTrayIcon::item() const
{
    // Once made, the item is kept even if the tray stops, and the probes below are not run again.
    if (m_icon) return m_icon;
    if (!statusNotifierHostRuns() && !xembedTrayRuns()) return nullptr;
    // The const isAvailable() may be what makes the item, while the parent and the emitted signal
    // need a non-const object.
    auto* self = const_cast<SystemTrayIcon*>(this);
    m_icon = new QSystemTrayIcon(m_image, self);
    m_icon->setToolTip(m_tip);
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, self, [self](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) emit self->clicked();
    });
    return m_icon;
}

void SystemTrayIcon::trayChanged() { emit availableChanged(); }

// item() must come first: its null result stops Qt from being asked while no tray runs.
bool SystemTrayIcon::isAvailable() const { return item() && QSystemTrayIcon::isSystemTrayAvailable(); }

// Hiding skips isAvailable() and so never makes the item, while showing may make it here. A
// request to show that finds no tray is not remembered, so it has to be repeated after
// availableChanged().
void SystemTrayIcon::setVisible(bool visible)
{
    // With no tray host nothing shows.
    const bool shown = visible && isAvailable();
    if (m_icon) m_icon->setVisible(shown);
}

bool SystemTrayIcon::isVisible() const { return m_icon && m_icon->isVisible(); }

void SystemTrayIcon::setToolTip(const QString& text)
{
    m_tip = text;
    if (m_icon) m_icon->setToolTip(text);
}

QString SystemTrayIcon::toolTip() const { return m_tip; }

void SystemTrayIcon::setIcon(const QIcon& icon)
{
    m_image = icon;
    if (m_icon) m_icon->setIcon(icon);
}

QRect SystemTrayIcon::geometry() const { return m_icon ? m_icon->geometry() : QRect(); }

} // namespace QuorvelPlatform

#include "moc_SystemTrayIcon.cpp"
