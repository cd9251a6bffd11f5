#include "platform/x11/window_manager_move.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/x11/window_manager.h"
#include "platform/x11/x_connection.h"

namespace kalupa {
namespace {

constexpr std::uint32_t kMoveResizeMove = 8;  // _NET_WM_MOVERESIZE_MOVE
constexpr std::uint32_t kSourceApplication = 1;

}  // namespace

bool AskWindowManagerToMove(xcb_connection_t* connection, unsigned window, int pressX, int pressY) {
    if (!connection) return false;
    auto windowId = static_cast<xcb_window_t>(window);
    xcb_window_t root = RootOf(connection, windowId);
    if (root == 0) return false;

    xcb_atom_t supported = InternAtom(connection, "_NET_SUPPORTED");
    xcb_atom_t moveResize = InternAtom(connection, "_NET_WM_MOVERESIZE");
    if (supported == XCB_ATOM_NONE || moveResize == XCB_ATOM_NONE) return false;
    std::vector<unsigned> offered = AtomsOf(connection, root, supported);
    if (std::find(offered.begin(), offered.end(), moveResize) == offered.end()) return false;
    // A window manager takes no move of a window it does not manage (fvwm
    // leaves notifications alone), nor of one whose allowed actions, where it
    // lists them, leave moving out.
    if (!Managed(connection, windowId)) return false;
    const xcb_atom_t allowedActions = InternAtom(connection, "_NET_WM_ALLOWED_ACTIONS");
    const xcb_atom_t moving = InternAtom(connection, "_NET_WM_ACTION_MOVE");
    std::vector<unsigned> allowed = AtomsOf(connection, windowId, allowedActions);
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), moving) == allowed.end()) return false;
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
