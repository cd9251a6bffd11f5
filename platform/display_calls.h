#pragma once

#include <cstdint>

#include "platform/gauge_services.h"

namespace kalupa {

// The operating-system calls that act on the display: the pointer, the screen,
// window stacking and window moves. The window toolkit's display connection
// answers them, so they are split from the rest of GaugeServices.
class DisplayCalls {
public:
    virtual ~DisplayCalls() = default;
    virtual std::int32_t GetCursorPos(Point& position) = 0;
    virtual std::int32_t GetSystemMetrics(std::int32_t index) = 0;
    virtual std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                                      std::int32_t cx, std::int32_t cy, std::uint32_t flags) = 0;
    virtual std::int32_t ReleaseCapture() = 0;
    virtual std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                      std::int32_t lParam) = 0;
};

}  // namespace kalupa
