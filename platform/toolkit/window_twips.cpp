#include "platform/toolkit/window_twips.h"

#include <algorithm>
#include <cmath>

#include "platform/units.h"

namespace kalupa {

int WindowPositionPixels(double twips, double scale, double limit) {
    double pixels = std::isfinite(twips) ? std::round(twips / kTwipsPerPixel * scale) : 0.0;
    return static_cast<int>(std::clamp(pixels, -limit, limit));
}

int WindowSizePixels(double twips) {
    double pixels = std::isfinite(twips) ? std::round(twips / kTwipsPerPixel) : 0.0;
    return static_cast<int>(std::clamp(pixels, 1.0, static_cast<double>(kLargestWindowSize)));
}

float WindowPositionTwips(int pixels, double scale) { return static_cast<float>(pixels * kTwipsPerPixel / scale); }

}  // namespace kalupa
