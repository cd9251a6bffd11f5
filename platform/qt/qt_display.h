#pragma once

#include "platform/gauge_services.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/x11/x_display.h"

namespace kalupa {

// The display part of GaugeServices on Qt. The X server answers for the
// pointer, the screen and its monitors; without an X connection (the
// offscreen platform) the toolkit's own pointer and screen are used. Window
// calls act on the widgets of the toolkit's windows.
class QtDisplay final : public DisplayServices {
public:
    QtDisplay(XDisplay& display, const QtToolkit& toolkit);

    std::int32_t GetCursorPos(Point& position) override;
    std::int32_t GetSystemMetrics(std::int32_t index) override;
    std::int32_t EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) override;
    std::int16_t GetAsyncKeyState(std::int32_t key) override;
    std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                              std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
    std::int32_t ReleaseCapture() override;
    std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                              std::int32_t lParam) override;

private:
    XDisplay& display_;
    const QtToolkit& toolkit_;
};

}  // namespace kalupa
