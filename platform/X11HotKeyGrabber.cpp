/*
 * Grabs global hot keys on the X root window over a connection of its own. The constructor
 * connects, finds which modifier bits stand for Super, Alt and Num Lock, and watches the socket;
 * grab() and ungrab() keep m_grabs in step with the server. Key presses arrive in readEvents(),
 * which matches them against m_grabs and calls the handler with the id and the X time. If
 * connecting fails, m_connection is not set and grab() returns false.
 */
#include "X11HotKeyGrabber.h"

#include "X11Keyboard.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>

namespace QuorvelPlatform {

namespace {

constexpr quint32 kSuperL = 0xffeb;
constexpr quint32 kAltL = 0xffe9;
constexpr quint32 kNumLock = 0xff7f;

} // namespace

X11HotKeyGrabber::X11HotKeyGrabber(const QByteArray& display)
{
    if (display.isEmpty()) return;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect returns an object even on failure, and it has to be released the same way.
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the display's default screen; rem reaches 0 if the server has fewer screens than
    // that number.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
    m_superMask = X11Keyboard::modifierMaskOf(connection, kSuperL);
    if (!m_superMask) m_superMask = XCB_MOD_MASK_4;
    m_altMask = X11Keyboard::modifierMaskOf(connection, kAltL);
    if (!m_altMask) m_altMask = XCB_MOD_MASK_1;
    // Has no default like the two above: 0 means no Num Lock modifier, and grab() then needs fewer
    // variants.
    m_numLockMask = X11Keyboard::modifierMaskOf(connection, kNumLock);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { readEvents(); });
}

X11HotKeyGrabber::~X11HotKeyGrabber()
{
    // Goes before the connection, whose file descriptor it watches.
    delete m_notifier;
    if (m_connection) xcb_disconnect(m_connection); // the server drops our grabs with the connection
}

std::unique_ptr<HotKeyGrabber> X11HotKeyGrabber::fromEnvironment()
{
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    const QByteArray display = qgetenv("DISPLAY");
    // The session type is tested as well because a Wayland session commonly sets DISPLAY too, for
    // Xwayland.
    if (session == "wayland" || display.isEmpty()) return std::make_unique<NoHotKeyGrabber>();
    auto grabber = std::make_unique<X11HotKeyGrabber>(display);
    if (!grabber->connected()) return std::make_unique<NoHotKeyGrabber>();
    return grabber;
}

bool X11HotKeyGrabber::grab(unsigned id, int evdevCode, Modifiers modifiers)
{
    // X keycodes are evdev codes plus 8 and end at 255, so 247 is the highest code accepted; 57,
    // for example, becomes keycode 65.
    if (!m_connection || evdevCode < 0 || evdevCode + 8 > 255) return false;
    // An id holds one combination at a time. The old one is released before the new one is tried,
    // so after a refusal the id holds none.
    ungrab(id);
    Grab wanted{quint8(evdevCode + 8), 0};
    if (modifiers & Modifier::shift) wanted.mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Modifier::control) wanted.mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Modifier::alt) wanted.mask |= m_altMask;
    if (modifiers & Modifier::super) wanted.mask |= m_superMask;

    // A grab matches the exact modifier state, so with Caps Lock or Num Lock on the key would be
    // missed without a grab for each lock combination. With no Num Lock mask the last two entries
    // repeat the first two and are skipped.
    const quint16 locks[4] = {0, XCB_MOD_MASK_LOCK, m_numLockMask, quint16(XCB_MOD_MASK_LOCK | m_numLockMask)};
    const int variants = m_numLockMask ? 4 : 2;
    xcb_void_cookie_t cookies[4];
    for (int i = 0; i < variants; ++i)
        cookies[i] = xcb_grab_key_checked(m_connection, 1, m_root, wanted.mask | locks[i], wanted.keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool refused = false;
    for (int i = 0; i < variants; ++i) {
        // Checked requests: the refusal (BadAccess) comes back here, not as an event.
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookies[i])) {
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        // Some variants may have been granted, so a refusal gives them all back. The combination
        // is not in m_grabs yet for this id; if another id holds it, ungrabAll() leaves it alone.
        ungrabAll(wanted, variants);
        readQueuedEvents();
        return false;
    }
    m_grabs.insert(id, wanted);
    readQueuedEvents();
    return true;
}

void X11HotKeyGrabber::ungrab(unsigned id)
{
    const auto it = m_grabs.constFind(id);
    if (it == m_grabs.constEnd()) return;
    const Grab grab = *it;
    // Must precede ungrabAll(), which would otherwise find this very entry and take the
    // combination as still held.
    m_grabs.erase(it);
    ungrabAll(grab, m_numLockMask ? 4 : 2);
}

void X11HotKeyGrabber::ungrabAll(const Grab& grab, int variants)
{
    // Releasing a variant that another client holds, or that we never held,
    // changes nothing for that client.
    const quint16 locks[4] = {0, XCB_MOD_MASK_LOCK, m_numLockMask, quint16(XCB_MOD_MASK_LOCK | m_numLockMask)};
    for (const auto& [id, held] : m_grabs.asKeyValueRange())
        if (held.keycode == grab.keycode && held.mask == grab.mask) return; // still held under another id
    for (int i = 0; i < variants; ++i) xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.mask | locks[i]);
    // A round trip: once this returns the server has let go, so another
    // client (or connection) can grab the combination at once.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

// Queued, so the handler runs from the event loop and not inside grab().
void X11HotKeyGrabber::readQueuedEvents()
{
    // Waiting for a reply may have taken events off the socket into xcb's
    // queue, where the socket notifier does not see them.
    QMetaObject::invokeMethod(m_notifier, [this] { readEvents(); }, Qt::QueuedConnection);
}

void X11HotKeyGrabber::readEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client and is not part of the type.
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            // Drops lock and button bits so the state compares with the stored mask: Control (4)
            // with Caps Lock (2) arrives as 6 and is matched as 4.
            const quint16 mask = press->state & quint16(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_altMask | m_superMask);
            const unsigned long timestamp = press->time;
            std::optional<unsigned> matched;
            for (const auto& [id, held] : m_grabs.asKeyValueRange())
                if (held.keycode == press->detail && held.mask == mask) matched = id;
            std::free(event);
            // Called after the loop over m_grabs, so a handler may call grab() or ungrab(). The
            // time was copied out earlier because press points into the freed event.
            if (matched && m_handler) m_handler(*matched, timestamp);
            continue;
        }
        std::free(event);
    }
    // A broken connection can leave the socket readable for good, which would make the notifier
    // fire without end.
    if (xcb_connection_has_error(m_connection)) m_notifier->setEnabled(false);
}

} // namespace QuorvelPlatform
