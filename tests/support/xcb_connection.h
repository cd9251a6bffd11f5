#pragma once

#include <xcb/xcb.h>

#include <memory>

namespace kalupa::testing {

// A test's own connection to an X server, closed when it goes away.
struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

}  // namespace kalupa::testing
