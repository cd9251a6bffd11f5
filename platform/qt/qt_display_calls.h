#pragma once

#include "platform/display_calls.h"

struct xcb_connection_t;

namespace kalupa {

class QtToolkit;

// The display calls on the toolkit's X connection. The pointer and the screen
// are in device pixels of the whole X screen (the root window), so the seam
// between two monitors is not an edge and both figures share one scale.
class QtDisplayCalls final : public DisplayCalls {
public:
    explicit QtDisplayCalls(QtToolkit& toolkit);

    std::int32_t GetCursorPos(Point& position) override;
    std::int32_t GetSystemMetrics(std::int32_t index) override;
    std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                              std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
    std::int32_t ReleaseCapture() override;
    std::int32_t SendMessageA(WindowHandle window, std::uint32_t message, std::int32_t wParam,
                              std::int32_t lParam) override;

private:
    xcb_connection_t* connection_;
    unsigned root_ = 0;
    int rootWidth_ = 0;
    int rootHeight_ = 0;
};

}  // namespace kalupa
