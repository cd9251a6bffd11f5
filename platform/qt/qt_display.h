#pragma once

#include "platform/gauge_services.h"
#include "platform/qt/pointer_source.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_pointer.h"

namespace kalupa {

// The display part of GaugeServices on Qt under X. The pointer, the screen
// and its monitors are in device pixels of the whole X screen (the root
// window), so all of them share one scale. They are asked on the gauge's own
// X connection; window calls go through the toolkit.
class QtDisplay final : public DisplayServices {
public:
    // Without an X connection (the offscreen platform) the toolkit's own
    // pointer and screen are used.
    explicit QtDisplay(const XConnection& connection);
    // A source asked for the pointer before the X server; none by default.
    void ConsultPointerSource(PointerSource* source) { pointerSource_ = source; }

    std::int32_t GetCursorPos(Point& position) override;
    std::int32_t GetSystemMetrics(std::int32_t index) override;
    // RandR's monitors of the X screen.
    std::int32_t EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) override;
    // The buttons as the last pointer reading found them.
    std::int16_t GetAsyncKeyState(std::int32_t key) override;
    std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                              std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
    std::int32_t ReleaseCapture() override;
    std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                              std::int32_t lParam) override;

private:
    PointerSource* pointerSource_ = nullptr;
    const XConnection& connection_;
    XPointer pointer_;
    int rootWidth_ = 0;
    int rootHeight_ = 0;
};

}  // namespace kalupa
