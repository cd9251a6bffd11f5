/*
 * Maps a compositor position to an X screen pixel, each axis on its own, holding positions outside
 * the rectangle to its edge.
 */
#include "platform/compositor/compositor_report.h"

#include <algorithm>
#include <cstdint>

namespace kalupa {

namespace {

// offset in [0, from - 1] onto [0, to - 1], rounded to the nearest pixel.
std::int32_t Stretch(std::int64_t offset, std::int64_t from, std::int64_t to) {
    if (to <= 1) return 0;
    if (from <= 1) return static_cast<std::int32_t>(std::clamp<std::int64_t>(offset, 0, to - 1));
    offset = std::clamp<std::int64_t>(offset, 0, from - 1);
    // Adding half the divisor rounds to nearest: from 1920 to 3840 columns, offset 960 gives 1921
    // and 1919 gives 3839.
    return static_cast<std::int32_t>((2 * offset * (to - 1) + (from - 1)) / (2 * (from - 1)));
}

}  // namespace

Point ToScreen(const CompositorReport& report, int screenWidth, int screenHeight) {
    return {Stretch(std::int64_t{report.x} - report.left, report.width, screenWidth),
            Stretch(std::int64_t{report.y} - report.top, report.height, screenHeight)};
}

}  // namespace kalupa
