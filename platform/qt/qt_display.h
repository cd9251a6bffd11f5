#pragma once

#include "platform/gauge_services.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/x11/pointer_source.h"
#include "platform/x11/x_display.h"

namespace kalupa {

// The display part of GaugeServices on Qt. Who answers for the pointer, the
// screen and its monitors is chosen once, as the program starts, by the
// class made: the X server (QtDisplayOnX), or without an X connection (the
// offscreen platform) the toolkit's own pointer and screen (QtDisplayOnQt).
// Both ask the pointer source first, which answers where the X server may
// not know (a Wayland session). Window calls act on the widgets of the
// toolkit's windows.
class QtDisplay : public DisplayServices {
public:
    std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                              std::int32_t cx, std::int32_t cy, std::uint32_t flags) final;
    std::int32_t ReleaseCapture() final;
    std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                              std::int32_t lParam) final;

protected:
    QtDisplay(PointerSource& pointerSource, const QtToolkit& toolkit)
        : pointerSource_(pointerSource), toolkit_(toolkit) {}

    PointerSource& pointerSource_;

private:
    const QtToolkit& toolkit_;
};

// The X server answers, on the gauge's own connection; display has one.
class QtDisplayOnX final : public QtDisplay {
public:
    QtDisplayOnX(XDisplay& display, PointerSource& pointerSource, const QtToolkit& toolkit)
        : QtDisplay(pointerSource, toolkit), display_(display) {}

    std::int32_t GetCursorPos(Point& position) override;
    std::int32_t GetSystemMetrics(std::int32_t index) override { return display_.GetSystemMetrics(index); }
    std::int32_t EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) override {
        return display_.EnumDisplayMonitors(monitors);
    }
    std::int16_t GetAsyncKeyState(std::int32_t key) override { return display_.GetAsyncKeyState(key); }

private:
    XDisplay& display_;
};

// The toolkit answers, on its own thread only: a tick on the clock thread
// goes without.
class QtDisplayOnQt final : public QtDisplay {
public:
    QtDisplayOnQt(PointerSource& pointerSource, const QtToolkit& toolkit) : QtDisplay(pointerSource, toolkit) {}

    std::int32_t GetCursorPos(Point& position) override;
    std::int32_t GetSystemMetrics(std::int32_t index) override;
    std::int32_t EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) override;
    std::int16_t GetAsyncKeyState(std::int32_t key) override;
};

}  // namespace kalupa
