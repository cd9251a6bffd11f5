#pragma once

#include <optional>
#include <vector>

#include "platform/window_toolkit.h"

namespace kalupa {

// A window's place and size, in twips.
struct WindowBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// The place of the first start: the window's top-left corner at 0.88 of the
// primary monitor's width and height, so near its bottom-right corner, moved
// back as far as it takes for the whole window to lie on that monitor (a
// monitor narrower than about eight window widths would cut it off).
// Without monitors, 0, 0.
WindowBox DefaultPlace(double width, double height, const std::vector<MonitorArea>& monitors);

// Where a window goes so that a monitor shows all of it; nullopt where one
// does already, or where no monitor is known. A window that monitors show in
// part goes the shortest way wholly onto the one that shows most of it; one
// that no monitor shows at all goes to the default place.
std::optional<WindowBox> PlaceOnMonitor(const WindowBox& window, const std::vector<MonitorArea>& monitors);

}  // namespace kalupa
