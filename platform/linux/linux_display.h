#pragma once

#include <cstdint>
#include <vector>

#include "platform/gauge_services.h"
#include "platform/linux/window_calls.h"
#include "platform/pointer_source.h"
#include "platform/x11/x_display.h"

namespace kalupa {

// The display part of GaugeServices on Linux: the X server answers for the
// pointer, the screen and its monitors, on the gauge's own connection, after
// the pointer source, which answers where the X server may not know (a
// Wayland session). The window calls are the toolkit's, which owns the
// windows. A start without an X server has a display of the toolkit's own
// instead (QtDisplayOnQt), chosen in main.
class LinuxDisplay final : public DisplayServices {
public:
    // display has an X connection (XDisplay::Available).
    LinuxDisplay(XDisplay& display, PointerSource& pointerSource, WindowCalls& windowCalls)
        : display_(display), pointerSource_(pointerSource), windowCalls_(windowCalls) {}

    std::int32_t GetCursorPos(Point& position) override;
    std::int32_t GetSystemMetrics(std::int32_t index) override { return display_.GetSystemMetrics(index); }
    std::int32_t EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) override {
        return display_.EnumDisplayMonitors(monitors);
    }
    std::int16_t GetAsyncKeyState(std::int32_t key) override { return display_.GetAsyncKeyState(key); }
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
    XDisplay& display_;
    PointerSource& pointerSource_;
    WindowCalls& windowCalls_;
};

}  // namespace kalupa
