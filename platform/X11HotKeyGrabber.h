#pragma once

#include "HotKeyGrabber.h"

#include <QByteArray>
#include <QHash>

#include <memory>

struct xcb_connection_t;
class QSocketNotifier;

namespace QuorvelPlatform {

// Key grabs on the root window of an X display, over a connection of its own
// (so it also works when the app draws offscreen or through another
// platform plugin). Each combination is grabbed in the four variants of Caps
// Lock and Num Lock; a refusal of any variant (BadAccess: another client
// holds it) releases the others and refuses the whole combination. Presses
// arrive through a socket notifier on the main thread.
class X11HotKeyGrabber final : public HotKeyGrabber {
public:
    // Connects to `display` (the DISPLAY variable's form); a grabber that
    // refuses every grab when that fails.
    explicit X11HotKeyGrabber(const QByteArray& display);
    ~X11HotKeyGrabber() override;

    // The display of DISPLAY, unless the session is Wayland or there is none:
    // then a grabber that refuses everything.
    static std::unique_ptr<HotKeyGrabber> fromEnvironment();

    bool connected() const { return m_connection != nullptr; }

    bool grab(unsigned id, int evdevCode, Modifiers modifiers) override;
    void ungrab(unsigned id) override;
    void setPressHandler(PressHandler handler) override { m_handler = std::move(handler); }

private:
    struct Grab {
        quint8 keycode;
        quint16 mask;
    };

    void readEvents();
    void readQueuedEvents();
    void ungrabAll(const Grab& grab, int variants);

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint16 m_superMask = 0;
    quint16 m_altMask = 0;
    quint16 m_numLockMask = 0;
    QSocketNotifier* m_notifier = nullptr;
    QHash<unsigned, Grab> m_grabs;
    PressHandler m_handler;
};

// Refuses every grab: no display to grab on.
class NoHotKeyGrabber final : public HotKeyGrabber {
public:
    bool grab(unsigned, int, Modifiers) override { return false; }
    void ungrab(unsigned) override {}
    void setPressHandler(PressHandler) override {}
    bool isGlobal() const override { return false; }
};

} // namespace QuorvelPlatform
