#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace kalupa {

// Writes boxes of a picture held in memory straight into a window, as
// PutImage requests on the given connection, the one connection that draws
// the window (so nothing drawn arrives out of order). The pixels are 32 bits
// each, 0xffRRGGBB in the machine's byte order, which is what an X server
// with a 24-bit TrueColor visual and 32 bits per pixel takes as it is; on any
// other window CanWrite is false.
class XImageWriter {
public:
    // ownsEvents: nothing else reads the connection's events, so Flush may drop them.
    XImageWriter(xcb_connection_t* connection, bool ownsEvents) : connection_(connection), ownsEvents_(ownsEvents) {}
    ~XImageWriter();
    XImageWriter(const XImageWriter&) = delete;
    XImageWriter& operator=(const XImageWriter&) = delete;

    // The window to write into; 0 for none. Asks the server about the
    // window's visual, so it is called when the window changes, not per write.
    void SetWindow(std::uint32_t window);
    bool CanWrite() const { return window_ != 0 && gc_ != 0; }

    // Queues the box at left, top of width × height pixels, taken from rows
    // of stride bytes starting at its first pixel. Sent with the next Flush.
    void Write(const std::uint8_t* firstPixel, int stride, int left, int top, int width, int height);
    // Sends what the connection has queued, the writes and any questions, in
    // one write; on a connection whose events are its own, drops what the
    // server sent that nobody asked for (the error of a write to a window
    // that has just gone, a keyboard mapping notice).
    void Flush();

private:
    void Forget();

    xcb_connection_t* connection_;
    bool ownsEvents_;
    std::uint32_t window_ = 0;
    std::uint32_t gc_ = 0;
    std::uint8_t depth_ = 0;
    // The largest request the server takes, in bytes.
    std::size_t requestLimit_ = 0;
    // The parts of a request, one a row, kept between writes so that a tick allocates nothing.
    std::vector<iovec> parts_;
};

}  // namespace kalupa
