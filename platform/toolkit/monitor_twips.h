#pragma once

#include "platform/window_toolkit.h"

namespace kalupa {

// A monitor's area in pixels at scale pixels to a logical pixel (as the
// system lists it), in the twips windows are moved in.
MonitorArea MonitorInTwips(const PixelRect& pixels, bool primary, double scale);

}  // namespace kalupa
