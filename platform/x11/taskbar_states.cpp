#include "platform/x11/taskbar_states.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>

#include "platform/x11/x_connection.h"

namespace kalupa {

void KeepOffTaskbarAndPager(xcb_connection_t* connection, unsigned window) {
    xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
    if (state == XCB_ATOM_NONE) return;
    // Qt adds its own states (above, modal) to what it finds when it maps the window.
    std::vector<unsigned> states = AtomsOf(connection, window, state);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        xcb_atom_t skip = InternAtom(connection, name);
        if (skip != XCB_ATOM_NONE && std::find(states.begin(), states.end(), skip) == states.end())
            states.push_back(skip);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
}

}  // namespace kalupa
