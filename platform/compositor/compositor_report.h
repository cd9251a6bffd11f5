#pragma once

#include "platform/gauge_services.h"

namespace kalupa {

// One report of the pointer from the compositor: its position and the
// rectangle all its screens make together, both in the compositor's own
// coordinates, which are logical pixels and need not be the X server's.
struct CompositorReport {
    int x = 0;
    int y = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The report's position on an X screen of the given size: the compositor's
// rectangle is stretched over the X screen so that its first and last
// columns and rows land on the X screen's first and last, which keeps every
// edge an edge whatever the scale between the two.
Point ToScreen(const CompositorReport& report, int screenWidth, int screenHeight);

}  // namespace kalupa
