#include "platform/x11/map_request.h"

#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/x11/x_connection.h"

namespace kalupa {

bool MapAgainIfUnanswered(xcb_connection_t* connection, unsigned window) {
    xcb_atom_t managedState = InternAtom(connection, "WM_STATE");
    if (managedState == XCB_ATOM_NONE) return false;
    // Both questions go out together: one wait for the two answers.
    xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, window);
    xcb_get_property_cookie_t stateAsked = xcb_get_property(connection, 0, window, managedState, XCB_ATOM_ANY, 0, 0);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, attributesAsked, nullptr);
    xcb_get_property_reply_t* state = xcb_get_property_reply(connection, stateAsked, nullptr);
    // A window manager writes WM_STATE on every window it manages, mapped or
    // not (a window on another desktop, or minimised, is unmapped on purpose).
    const bool unanswered = attributes && state && attributes->map_state == XCB_MAP_STATE_UNMAPPED &&
                            state->type == XCB_ATOM_NONE;
    std::free(attributes);
    std::free(state);
    if (!unanswered) return false;
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return true;
}

}  // namespace kalupa
