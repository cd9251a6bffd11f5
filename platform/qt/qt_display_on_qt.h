#pragma once

#include <cstdint>
#include <vector>

#include "platform/gauge_services.h"
#include "platform/linux/window_calls.h"
#include "platform/pointer_source.h"

namespace kalupa {

// The display part of GaugeServices where the toolkit draws on no X server
// (the offscreen platform): the pointer source first, then the toolkit's own
// pointer, screen and buttons, on the toolkit's thread only, so that a tick
// on the clock thread goes without. The window calls are the toolkit's.
// Chosen in main in place of LinuxDisplay when there is no X connection.
class QtDisplayOnQt final : public DisplayServices {
public:
    QtDisplayOnQt(PointerSource& pointerSource, WindowCalls& windowCalls)
        : pointerSource_(pointerSource), windowCalls_(windowCalls) {}

    std::int32_t GetCursorPos(Point& position) override;
    std::int32_t GetSystemMetrics(std::int32_t index) override;
    std::int32_t EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) override;
    std::int16_t GetAsyncKeyState(std::int32_t key) override;
    std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                              std::int32_t cx, std::int32_t cy, std::uint32_t flags) override {
        return windowCalls_.SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
    }
    std::int32_t ReleaseCapture() override { return windowCalls_.ReleaseCapture(); }
    std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                              std::int32_t lParam) override {
        return windowCalls_.SendMessageA(window, message, wParam, lParam);
    }

private:
    PointerSource& pointerSource_;
    WindowCalls& windowCalls_;
};

}  // namespace kalupa
