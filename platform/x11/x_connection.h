#pragma once

#include <string>
#include <vector>

struct xcb_connection_t;

namespace kalupa {

// The reply to a request sent earlier, by its sequence number: taken as it is
// when it has come in, waited for when it has not. Null when the request
// failed or the connection is gone; the caller frees it with std::free.
void* TakeReply(xcb_connection_t* connection, unsigned int sequence);

// The root window of the screen a window is on; 0 when the server cannot say.
unsigned RootOf(xcb_connection_t* connection, unsigned window);

// Where the top-left of a window's inside is on its root window, in device
// pixels, as the X server has it: a window manager that frames the window may
// have moved it without the toolkit knowing. False when the server cannot say.
bool PositionOnRoot(xcb_connection_t* connection, unsigned window, int& x, int& y);

// The atom of a name, made when the server has none yet; 0 when it cannot say.
unsigned InternAtom(xcb_connection_t* connection, const char* name);

// The atoms a window's property of type ATOM holds (such as _NET_WM_STATE);
// none when it has no such property.
std::vector<unsigned> AtomsOf(xcb_connection_t* connection, unsigned window, unsigned property);

// A question put to the X server every tick. Waiting for each answer would
// cost more than the rest of the tick, so every call puts the question afresh
// and takes the answer to the one put at the previous call, which has come in
// meanwhile; only the first call waits. An answer is one call (10 ms) old.
class QuestionInFlight {
public:
    // send queues the question and gives its sequence number. The new
    // question goes out with the connection's next flush; where nothing
    // flushes, waiting for its answer at the next call sends it.
    template <typename Send>
    void* Ask(xcb_connection_t* connection, Send send) {
        if (!inFlight_) {
            sequence_ = send();
            inFlight_ = true;
        }
        unsigned int answered = sequence_;
        sequence_ = send();
        return TakeReply(connection, answered);
    }
    // Drops the answer still to come.
    void Discard(xcb_connection_t* connection);

private:
    unsigned int sequence_ = 0;
    bool inFlight_ = false;
};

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
    // Why the server refused the connection, in its own words (one line);
    // empty when it did not refuse, or there was no server to ask.
    const std::string& Refusal() const { return refusal_; }
    // The root window and its size in pixels of the screen $DISPLAY names; 0 without a connection.
    unsigned Root() const { return root_; }
    int RootWidth() const { return rootWidth_; }
    int RootHeight() const { return rootHeight_; }

private:
    xcb_connection_t* connection_ = nullptr;
    std::string refusal_;
    unsigned root_ = 0;
    int rootWidth_ = 0;
    int rootHeight_ = 0;
};

}  // namespace kalupa
