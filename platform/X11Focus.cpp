/*
 * Reads and moves the X keyboard focus with blocking round trips to the server. restore() and
 * give() both look up whether the window is viewable first, since focusing one that is not is an X
 * error, and still check the request because the window can vanish in between. Replies and errors
 * from xcb belong to the caller and are freed here.
 */
#include "X11Focus.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace QuorvelPlatform::X11Focus {

std::uint32_t holder(xcb_connection_t* connection)
{
    if (!connection) return 0;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply) return 0;
    const std::uint32_t focus = reply->focus;
    std::free(reply);
    return focus;
}

void restore(xcb_connection_t* connection, std::uint32_t holder, std::uint32_t time)
{
    if (!connection) return;
    xcb_window_t target = XCB_INPUT_FOCUS_POINTER_ROOT;
    // Ids 0 and 1 are None and PointerRoot, not windows, so for them the target stays PointerRoot.
    if (holder > XCB_INPUT_FOCUS_POINTER_ROOT) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, holder), nullptr);
        // A window that no longer exists yields null attributes and also leaves PointerRoot.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) target = holder;
        std::free(attributes);
    }
    const xcb_void_cookie_t set =
        xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_POINTER_ROOT, target, time);
    // The window may go between the check and the request.
    if (xcb_generic_error_t* error = xcb_request_check(connection, set)) {
        std::free(error);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, time);
    }
    // The fallback request above is unchecked and could otherwise stay in xcb's output buffer.
    xcb_flush(connection);
}

bool give(xcb_connection_t* connection, std::uint32_t window, std::uint32_t time)
{
    if (!connection || window <= XCB_INPUT_FOCUS_POINTER_ROOT) return false;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable) return false;
    const xcb_void_cookie_t set = xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, time);
    if (xcb_generic_error_t* error = xcb_request_check(connection, set)) {
        std::free(error);
        return false;
    }
    // The server drops a request with an outdated time without reporting an error, so success
    // shows only in reading the focus back.
    return holder(connection) == window;
}

} // namespace QuorvelPlatform::X11Focus
