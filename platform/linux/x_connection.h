#pragma once

struct xcb_connection_t;

namespace kalupa {

// The reply to a request sent earlier, by its sequence number: taken as it is
// when it has come in, waited for when it has not. Null when the request
// failed or the connection is gone; the caller frees it with std::free.
void* TakeReply(xcb_connection_t* connection, unsigned int sequence);

// The gauge's own connection to the X server named by $DISPLAY, for the
// figures it asks of the server every tick. Apart from the toolkit's, so that
// the answers never wake the toolkit's event reader. Null where there is no
// X server.
class XConnection {
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    // The root window and its size in pixels of the screen $DISPLAY names; 0 without a connection.
    unsigned Root() const { return root_; }
    int RootWidth() const { return rootWidth_; }
    int RootHeight() const { return rootHeight_; }

private:
    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
    int rootWidth_ = 0;
    int rootHeight_ = 0;
};

}  // namespace kalupa
