#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

struct xcb_connection_t;

namespace QuorvelPlatform::X11Keyboard {

// The keysyms of one keycode in the server's current keyboard mapping (a
// round trip: a remapped key reads as it is now).
std::vector<quint32> keysyms(xcb_connection_t* connection, quint8 keycode);
// The modifier mask (Mod1 … Mod5 as bits) that holds a key with this keysym,
// or 0.
quint16 modifierMaskOf(xcb_connection_t* connection, quint32 keysym);
// The character a keysym stands for, where it names one (Latin-1 and the
// Unicode keysyms); none for keysyms of functions.
std::optional<char32_t> characterOf(quint32 keysym);

} // namespace QuorvelPlatform::X11Keyboard
