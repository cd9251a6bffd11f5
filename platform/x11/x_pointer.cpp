/*
 * Reads the pointer through a question kept in flight, copying the position out and keeping the
 * button mask for Buttons. A failed reading leaves both as they were.
 */
#include "platform/x11/x_pointer.h"

#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/hot.h"

namespace kalupa {

XPointer::XPointer(const XConnection& connection) : connection_(connection.get()), root_(connection.Root()) {
    // A null connection_ is the one sign of unavailability the other methods check, so a missing
    // root is turned into it.
    if (root_ == 0) connection_ = nullptr;
}

XPointer::~XPointer() {
    // Uses the connection, so the XConnection has to outlive this object.
    if (connection_) question_.Discard(connection_);
}

KALUPA_HOT bool XPointer::Read(Point& position) {
    if (!connection_) return false;
    auto* reply = static_cast<xcb_query_pointer_reply_t*>(
        question_.Ask(connection_, [this] { return xcb_query_pointer(connection_, root_).sequence; }));
    if (!reply) return false;
    position = {reply->root_x, reply->root_y};
    buttons_ = reply->mask;
    std::free(reply);
    return true;
}

}  // namespace kalupa
