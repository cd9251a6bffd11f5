/*
 * Rewrites a window's _MOTIF_WM_HINTS in a read, merge and replace: the old decorations are
 * carried over, and the functions are set to move and close.
 */
#include "platform/x11/window_functions.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/x11/x_connection.h"

namespace kalupa {
namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kFunctionsGiven = 1;
constexpr std::uint32_t kDecorationsGiven = 2;
constexpr std::uint32_t kFunctionMove = 4;
constexpr std::uint32_t kFunctionClose = 32;

}  // namespace

void AllowMoveAndCloseOnly(xcb_connection_t* connection, unsigned window) {
    xcb_atom_t hints = InternAtom(connection, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE) return;
    std::array<std::uint32_t, 5> values{};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, hints, hints, 0, 5), nullptr);
    if (reply) {
        // Five 32-bit values make 20 bytes. A property that is absent or of another shape is
        // ignored, and values stays zero.
        if (reply->format == 32 && xcb_get_property_value_length(reply) == 20) {
            auto* old = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            // Only the decorations are kept; without their flag they mean nothing.
            if (old[0] & kDecorationsGiven) {
                values[0] = kDecorationsGiven;
                values[2] = old[2];
            }
        }
        std::free(reply);
    }
    // The flag is added to the one kept for decorations, so flags becomes 3 with them and 1
    // without.
    values[0] |= kFunctionsGiven;
    // The sum is 36. Bit 1, which stands for all functions, must stay out, as it turns the listed
    // ones into exceptions.
    values[1] = kFunctionMove | kFunctionClose;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, hints, hints, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
}

}  // namespace kalupa
