#pragma once

#include <cstdint>

#include "platform/gauge_services.h"

namespace kalupa {

// The display part's calls on the gauge's own windows. On Linux the toolkit
// owns the windows (their widgets, their stacking, their moves), so it is the
// toolkit that answers them; the display is handed its answers as it is made.
class WindowCalls {
public:
    virtual ~WindowCalls() = default;
    virtual std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                                      std::int32_t y, std::int32_t cx, std::int32_t cy,
                                      std::uint32_t flags) = 0;
    virtual std::int32_t ReleaseCapture() = 0;
    virtual std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                                      std::int32_t lParam) = 0;
};

}  // namespace kalupa
