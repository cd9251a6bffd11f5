#include "platform/x11/x_image_writer.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>

#include "platform/hot.h"

namespace kalupa {
namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// Whether pixels of the window's visual are 0x00RRGGBB words in the
// machine's byte order.
bool TakesHostPixels(xcb_connection_t* connection, std::uint32_t window, std::uint8_t& depth) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!attributes || !geometry || geometry->depth != 24) return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool littleEndian = std::endian::native == std::endian::little;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian) return false;
    bool thirtyTwoBits = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
        if (formats.data->depth == 24) thirtyTwoBits = formats.data->bits_per_pixel == 32;
    }
    if (!thirtyTwoBits) return false;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem > 0; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
                 xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t& visual = *visuals.data;
                if (visual.visual_id != attributes->visual) continue;
                depth = geometry->depth;
                return visual._class == XCB_VISUAL_CLASS_TRUE_COLOR && visual.red_mask == 0xFF0000 &&
                       visual.green_mask == 0x00FF00 && visual.blue_mask == 0x0000FF;
            }
        }
    }
    return false;
}

}  // namespace

XImageWriter::~XImageWriter() { Forget(); }

void XImageWriter::Forget() {
    if (gc_ != 0 && connection_ && !xcb_connection_has_error(connection_)) xcb_free_gc(connection_, gc_);
    gc_ = 0;
    window_ = 0;
}

void XImageWriter::SetWindow(std::uint32_t window) {
    if (window == window_) return;
    Forget();
    if (window == 0 || !connection_ || xcb_connection_has_error(connection_)) return;
    if (!TakesHostPixels(connection_, window, depth_)) return;
    // The connection's limit stays what it is; asking for it takes its lock.
    requestLimit_ = std::size_t{xcb_get_maximum_request_length(connection_)} * 4;
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window, 0, nullptr);
    window_ = window;
}

KALUPA_HOT void XImageWriter::Write(const std::uint8_t* firstPixel, int stride, int left, int top, int width,
                                    int height) {
    if (!CanWrite() || width <= 0 || height <= 0 || xcb_connection_has_error(connection_)) return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // A request may not exceed the server's limit; a box that would is sent in bands of rows.
    const std::size_t limit = requestLimit_;
    const std::size_t header = sizeof(xcb_put_image_request_t);
    if (limit < header + rowBytes) return;
    const int bandRows = static_cast<int>(std::min<std::size_t>((limit - header) / rowBytes, height));
    // Each row goes out as a part of its request, straight from the picture:
    // the connection copies it into its buffer, so nothing is gathered here.
    // libxcb may use the two parts before the request's first for a long
    // request's length; a row's bytes are a multiple of four, so no part pads.
    parts_.resize(std::max<std::size_t>(parts_.size(), 3 + static_cast<std::size_t>(bandRows)));
    for (int bandTop = 0; bandTop < height; bandTop += bandRows) {
        const int rows = std::min(bandRows, height - bandTop);
        xcb_put_image_request_t request{};
        request.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
        request.drawable = window_;
        request.gc = gc_;
        request.width = static_cast<std::uint16_t>(width);
        request.height = static_cast<std::uint16_t>(rows);
        request.dst_x = static_cast<std::int16_t>(left);
        request.dst_y = static_cast<std::int16_t>(top + bandTop);
        request.depth = depth_;
        iovec* parts = parts_.data() + 2;
        parts[0] = {&request, sizeof request};
        const std::uint8_t* row = firstPixel + static_cast<std::ptrdiff_t>(bandTop) * stride;
        for (int i = 1; i <= rows; ++i, row += stride) parts[i] = {const_cast<std::uint8_t*>(row), rowBytes};
        const xcb_protocol_request_t kind{static_cast<std::size_t>(rows) + 1, nullptr, XCB_PUT_IMAGE, 1};
        xcb_send_request(connection_, 0, parts, &kind);
    }
}

KALUPA_HOT void XImageWriter::Flush() {
    if (!connection_) return;
    xcb_flush(connection_);
    if (!ownsEvents_) return;
    // Only what has already been read is looked at: no system call.
    while (xcb_generic_event_t* unasked = xcb_poll_for_queued_event(connection_)) std::free(unasked);
}

}  // namespace kalupa
