#pragma once

#include <cstdint>

#include "platform/linux/window_calls.h"
#include "platform/qt/qt_toolkit.h"

namespace kalupa {

// The display part's window calls on the widgets of the Qt toolkit's
// windows, each found by its handle only while the window lives.
class QtWindowCalls final : public WindowCalls {
public:
    explicit QtWindowCalls(const QtToolkit& toolkit) : toolkit_(toolkit) {}

    // Only HWND_TOPMOST is answered: the window stays above the others,
    // neither moved nor activated.
    std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                              std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
    std::int32_t ReleaseCapture() override;
    // WM_NCLBUTTONDOWN on HTCAPTION starts the window's move with the pointer.
    std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                              std::int32_t lParam) override;

private:
    const QtToolkit& toolkit_;
};

}  // namespace kalupa
