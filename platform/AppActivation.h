#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

class QWindow;
struct xcb_connection_t;

namespace QuorvelPlatform {

class WaylandActivation;

// The app's active state and its windows: `activated` each time the app
// becomes the active one (it was in the background, or no window of it had
// the focus); `activate` and `raise` bring the app or one window to the
// front. The base answers from Qt alone and activates nothing beyond asking
// Qt; the app's is QtAppActivation. Tests derive from it or emit the signal
// themselves. Main thread only.
class AppActivation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AppActivation() override;

    // Whether the app is the active one: one of its windows has the focus.
    virtual bool isActive() const;
    // The desktop's activation token of the launch or notification that
    // asks for the app (empty for none), spent by the next raise: a Wayland
    // compositor gives the focus only to a request that carries one, and on
    // X11 a startup id's "_TIME" stamp stands in for the user's time stamp.
    void useActivationToken(const QByteArray& token) { m_activationToken = token; }
    const QByteArray& activationToken() const { return m_activationToken; }
    // The time stamp in an X11 startup id ("…_TIME<stamp>"), 0 when none.
    static unsigned long startupTimestamp(QByteArrayView token);

    // Brings the app to the front: its first visible window, when it has
    // one. `timestamp` is the time stamp of the user's input that asked for
    // it (a hot key's), 0 when there is none.
    virtual void activate(unsigned long timestamp = 0);
    // The app's top-level windows, in Qt's order (none without a GUI).
    virtual QList<QWindow*> windows() const;
    // Makes the window the key window and orders it to the front.
    virtual void raise(QWindow* window, unsigned long timestamp = 0);
    // The window that has the keyboard focus now, to hand it back with
    // restoreFocus once a panel that took it goes (0 when unknown).
    virtual quintptr focusHolder() const;
    // Gives the keyboard focus back to what focusHolder named, or to the
    // window under the pointer when that is gone; `timestamp` is the time
    // stamp of the input that closed the panel (0: now).
    virtual void restoreFocus(quintptr holder, unsigned long timestamp = 0);
    // Gives the window the keyboard focus now, whatever took it since the
    // input that raised it: for a panel whose focus the window manager moved
    // on as it mapped the panel under the pointer.
    virtual void focusNow(QWindow* window);

signals:
    void activated();

protected:
    // The token, now spent.
    QByteArray takeActivationToken() { return std::exchange(m_activationToken, {}); }

private:
    QByteArray m_activationToken;
};

// Qt's application state (Qt::ApplicationActive from the GUI application);
// on Wayland a raise with an activation token asks the compositor with it
// (xdg_activation_v1); on X11 a raise also asks the window manager through _NET_ACTIVE_WINDOW
// with the user's time stamp, since window managers refuse focus to a
// request without one, and the focus a panel took is handed back through the
// X server itself.
class QtAppActivation final : public AppActivation {
    Q_OBJECT
public:
    explicit QtAppActivation(QObject* parent = nullptr);
    ~QtAppActivation() override;

    void raise(QWindow* window, unsigned long timestamp = 0) override;
    quintptr focusHolder() const override;
    void restoreFocus(quintptr holder, unsigned long timestamp = 0) override;
    void focusNow(QWindow* window) override;

private:
    void giveFocus(QWindow* window, unsigned long timestamp);
    xcb_connection_t* focusConnection() const;
    mutable xcb_connection_t* m_focusConnection = nullptr;
    std::unique_ptr<WaylandActivation> m_wayland;
    // Gives the focus at the raised window's first exposure, until then.
    QPointer<QObject> m_focusOnExposure;
};

} // namespace QuorvelPlatform
