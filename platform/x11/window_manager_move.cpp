#include "platform/x11/window_manager_move.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/x11/x_connection.h"

namespace kalupa {
namespace {

constexpr std::uint32_t kMoveResizeMove = 8;  // _NET_WM_MOVERESIZE_MOVE
constexpr std::uint32_t kSourceApplication = 1;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool Supported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t supported, xcb_atom_t wanted) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    if (!reply) return false;
    bool found = false;
    if (reply->format == 32) {
        auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    std::free(reply);
    return found;
}

}  // namespace

bool AskWindowManagerToMove(xcb_connection_t* connection, unsigned window, int pressX, int pressY) {
    if (!connection) return false;
    auto windowId = static_cast<xcb_window_t>(window);
    xcb_window_t root = RootOf(connection, windowId);
    if (root == 0) return false;

    xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
    xcb_atom_t moveResize = Atom(connection, "_NET_WM_MOVERESIZE");
    if (supported == XCB_ATOM_NONE || moveResize == XCB_ATOM_NONE ||
        !Supported(connection, root, supported, moveResize)) {
        return false;
    }
    // The pointer is ours while the button is down; the window manager can
    // only take the move once it is let go.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = windowId;
    message.type = moveResize;
    message.data.data32[0] = static_cast<std::uint32_t>(pressX);
    message.data.data32[1] = static_cast<std::uint32_t>(pressY);
    message.data.data32[2] = kMoveResizeMove;
    message.data.data32[3] = XCB_BUTTON_INDEX_1;
    message.data.data32[4] = kSourceApplication;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

}  // namespace kalupa
