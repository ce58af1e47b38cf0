#pragma once

#include <QByteArray>

#include <memory>

class QWindow;

namespace QuorvelPlatform {

class XdgActivationProtocol;

// Brings a window of the app forward on a Wayland compositor with an
// activation token (xdg_activation_v1, bound on the toolkit's own
// connection): the token that a launch or a notification's click carried,
// which the compositor handed to whatever the user acted on. Made before the
// event loop's first turn, it is bound once Qt's registry announces the
// protocol. Main thread only.
class WaylandActivation {
public:
    WaylandActivation();
    ~WaylandActivation();

    // Whether the app draws through Qt's Wayland platform.
    static bool isWayland();
    // Asks the compositor to activate `window` with `token`; false when it
    // cannot be asked (not Wayland, no such protocol, no surface yet, an
    // empty token).
    bool activate(QWindow* window, const QByteArray& token);

private:
    std::unique_ptr<XdgActivationProtocol> m_protocol;
};

} // namespace QuorvelPlatform
