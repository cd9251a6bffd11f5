#pragma once

#include "platform/gauge_services.h"
#include "platform/x11/x_connection.h"

struct xcb_connection_t;

namespace kalupa {

// The pointer's position in device pixels of the whole X screen (the root
// window), so the seam between two monitors is not an edge. It is read every
// tick, with its question kept in flight (see QuestionInFlight): the position
// is 10 ms old.
class XPointer {
public:
    explicit XPointer(const XConnection& connection);
    ~XPointer();
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    // False without a connection to the X server.
    bool Available() const { return connection_ != nullptr; }
    // The next question goes out with the connection's next flush, which
    // the tick's end makes (see XImageWriter::Flush). False when the server
    // gave no answer.
    bool Read(Point& position);
    // The buttons and modifier keys held at the last reading (the X
    // server's key-and-button mask), as old as its position.
    unsigned Buttons() const { return buttons_; }

private:
    xcb_connection_t* connection_;
    unsigned root_;
    QuestionInFlight question_;
    unsigned buttons_ = 0;
};

}  // namespace kalupa
