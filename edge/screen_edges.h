#pragma once

#include <vector>

#include "platform/gauge_services.h"

namespace kalupa {

// Whether the pointer is at an edge of the screen: where it cannot go on in
// some direction, because no monitor lies beyond it there. So every outer
// border of every monitor is an edge, also where monitors of unequal sizes
// stand side by side, and the seam between two monitors is none. A pointer
// on no monitor at all is beyond every edge and counts as at one.
bool AtScreenEdge(const std::vector<Rect>& monitors, Point pointer);

}  // namespace kalupa
