#pragma once

#include <cstdint>

namespace kalupa {

// A colour as 0x00BBGGRR: blue in the high byte, red in the low byte.
using Color = std::int32_t;

// Positions and sizes of windows and controls are in twips, 15 to a logical
// pixel. Inside a window the controls' coordinates are pixels.
inline constexpr int kTwipsPerPixel = 15;

}  // namespace kalupa
