/*
 * Answers Win32-style queries from one X connection: the root size is kept from construction,
 * monitors are read on each call, and button state stays 0 until GetCursorPos has read the
 * pointer.
 */
#include "platform/x11/x_display.h"

#include <xcb/xcb.h>

#include "platform/x11/x_monitors.h"

namespace kalupa {

XDisplay::XDisplay(const XConnection& connection)
    : connection_(connection),
      pointer_(connection),
      rootWidth_(connection.RootWidth()),
      rootHeight_(connection.RootHeight()) {}

std::int32_t XDisplay::GetSystemMetrics(std::int32_t index) const {
    if (index == SM_CXSCREEN) return rootWidth_;
    if (index == SM_CYSCREEN) return rootHeight_;
    return 0;
}

std::int32_t XDisplay::EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) const {
    return ReadMonitors(connection_.get(), connection_.Root(), monitors) ? 1 : 0;
}

std::int16_t XDisplay::GetAsyncKeyState(std::int32_t key) const {
    // Only the top bit of the 16, so a held button gives a negative result.
    constexpr std::int16_t kDown = -0x8000;
    // X numbers the middle button 2 and the right 3; any other key gets mask 0 and reads as up.
    unsigned mask = key == VK_LBUTTON   ? XCB_BUTTON_MASK_1
                    : key == VK_MBUTTON ? XCB_BUTTON_MASK_2
                    : key == VK_RBUTTON ? XCB_BUTTON_MASK_3
                                        : 0;
    return mask != 0 && (pointer_.Buttons() & mask) ? kDown : 0;
}

}  // namespace kalupa
