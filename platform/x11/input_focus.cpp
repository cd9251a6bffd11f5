/*
 * Asks the X server for the input focus and waits for the answer; a focus of None is already 0 and
 * passes through unchanged.
 */
#include "platform/x11/input_focus.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace kalupa {

unsigned InputFocus(xcb_connection_t* connection) {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply) return 0;
    unsigned focus = reply->focus;
    std::free(reply);
    // PointerRoot (1) names no window.
    return focus == XCB_INPUT_FOCUS_POINTER_ROOT ? 0 : focus;
}

}  // namespace kalupa
