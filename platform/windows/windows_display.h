#pragma once

#include "platform/gauge_services.h"

namespace kalupa {

// The pointer, the screen, window stacking and moves: the real calls. "The
// screen" is the virtual screen, every monitor together, as the X root window
// is on Linux: GetSystemMetrics gives its size, and GetCursorPos and the
// monitors are given from its top-left corner.
class WindowsDisplay final : public DisplayServices {
public:
    std::int32_t GetCursorPos(Point& position) override;
    std::int32_t GetSystemMetrics(std::int32_t index) override;
    std::int32_t EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) override;
    std::int16_t GetAsyncKeyState(std::int32_t key) override;
    std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                              std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
    std::int32_t ReleaseCapture() override;
    std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                              std::int32_t lParam) override;
};

}  // namespace kalupa
