#include "edge/screen_edges.h"

#include <cstdint>

#include "platform/hot.h"

namespace kalupa {
namespace {

// 64 bits, so that the pixels beside the farthest ones still have a place.
KALUPA_HOT bool OnSomeMonitor(const std::vector<Rect>& monitors, std::int64_t x, std::int64_t y) {
    for (const Rect& monitor : monitors)
        if (x >= monitor.left && x < monitor.right && y >= monitor.top && y < monitor.bottom) return true;
    return false;
}

}  // namespace

KALUPA_HOT bool AtScreenEdge(const std::vector<Rect>& monitors, Point pointer) {
    const std::int64_t x = pointer.x;
    const std::int64_t y = pointer.y;
    return !OnSomeMonitor(monitors, x - 1, y) || !OnSomeMonitor(monitors, x + 1, y) ||
           !OnSomeMonitor(monitors, x, y - 1) || !OnSomeMonitor(monitors, x, y + 1);
}

}  // namespace kalupa
