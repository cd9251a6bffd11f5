#include "platform/x11/x_image_writer.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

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
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window, 0, nullptr);
    window_ = window;
}

void XImageWriter::Write(const std::uint8_t* firstPixel, int stride, int left, int top, int width, int height) {
    if (!CanWrite() || width <= 0 || height <= 0 || xcb_connection_has_error(connection_)) return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // A request may not exceed the server's limit; a box that would is sent in bands of rows.
    const std::size_t limit = std::size_t{xcb_get_maximum_request_length(connection_)} * 4;
    const std::size_t header = sizeof(xcb_put_image_request_t);
    if (limit < header + rowBytes) return;
    const int bandRows = static_cast<int>(std::min<std::size_t>((limit - header) / rowBytes, height));
    for (int bandTop = 0; bandTop < height; bandTop += bandRows) {
        const int rows = std::min(bandRows, height - bandTop);
        const std::uint8_t* data = firstPixel + static_cast<std::ptrdiff_t>(bandTop) * stride;
        if (static_cast<std::size_t>(stride) != rowBytes) {
            rows_.resize(std::max(rows_.size(), rowBytes * rows));
            for (int row = 0; row < rows; ++row) {
                std::memcpy(rows_.data() + rowBytes * row, data + static_cast<std::ptrdiff_t>(row) * stride, rowBytes);
            }
            data = rows_.data();
        }
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(left),
                      static_cast<std::int16_t>(top + bandTop), 0, depth_, static_cast<std::uint32_t>(rowBytes * rows),
                      data);
    }
}

void XImageWriter::Flush() {
    if (!connection_) return;
    xcb_flush(connection_);
    if (!ownsEvents_) return;
    // Only what has already been read is looked at: no system call.
    while (xcb_generic_event_t* unasked = xcb_poll_for_queued_event(connection_)) std::free(unasked);
}

}  // namespace kalupa
