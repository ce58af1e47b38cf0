/*
 * Asks a Wayland compositor to bring a window forward, through xdg_activation_v1 bound by Qt's
 * client extension template. The protocol object is made on Wayland alone and becomes active some
 * time after construction, so activate() checks both conditions on each call.
 */
#include "WaylandActivation.h"

#include "qwayland-xdg-activation-v1.h"

#include <QGuiApplication>
#include <QWaylandClientExtensionTemplate>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

namespace QuorvelPlatform {

class XdgActivationProtocol final : public QWaylandClientExtensionTemplate<XdgActivationProtocol>,
                                    public QtWayland::xdg_activation_v1 {
public:
    XdgActivationProtocol() : QWaylandClientExtensionTemplate<XdgActivationProtocol>(1) {}
    ~XdgActivationProtocol() override
    {
        // Without a bound object there is nothing to send the destroy request on.
        if (isActive()) destroy();
    }
};

WaylandActivation::WaylandActivation()
{
    if (isWayland()) m_protocol = std::make_unique<XdgActivationProtocol>();
}

WaylandActivation::~WaylandActivation() = default;

bool WaylandActivation::isWayland()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool WaylandActivation::activate(QWindow* window, const QByteArray& token)
{
    if (!window || token.isEmpty() || !m_protocol || !m_protocol->isActive() || !window->handle()) return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* surface = native ? static_cast<::wl_surface*>(native->nativeResourceForWindow("surface", window)) : nullptr;
    if (!surface) return false;
    m_protocol->activate(QString::fromLatin1(token), surface);
    // True means the request was made, not that the window came forward: the protocol sends no
    // answer to it.
    return true;
}

} // namespace QuorvelPlatform
