#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace QuorvelPlatform::X11Focus {

// The window that has the keyboard focus on the connection's display: an X
// window id, or 0 (None) or 1 (PointerRoot) as the server answers.
std::uint32_t holder(xcb_connection_t* connection);

// Gives the keyboard focus back to `holder` while it is still viewable, else
// to the window under the pointer (PointerRoot); a later unmap of that window
// reverts to the pointer too. Keys then reach a window again, and the hot
// keys grabbed on the root window with them: a focus left on None (where an
// unmapped window's focus goes) takes every key away. `time` is the X time
// of the input that closed the panel (0: now): a later focus request that
// carries an older time, as the toolkit's may, would be ignored.
void restore(xcb_connection_t* connection, std::uint32_t holder, std::uint32_t time = 0);

// Gives the keyboard focus to `window` with the X time `time` of the user's
// input that asked for it (a hot key's press). The toolkit's own request
// carries the time of the last event it saw, which is older than another
// client's focus change since, and the server then ignores it; the input's
// own time is not. False when the window is not viewable yet (the window
// manager has not mapped it) or the server refused: ask again once it shows.
bool give(xcb_connection_t* connection, std::uint32_t window, std::uint32_t time);

} // namespace QuorvelPlatform::X11Focus
