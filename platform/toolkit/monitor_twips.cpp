/*
 * Turns a monitor's pixel rectangle into twips, origin included.
 */
#include "platform/toolkit/monitor_twips.h"

namespace kalupa {

MonitorArea MonitorInTwips(const PixelRect& pixels, bool primary, double scale) {
    // At scale 2 each pixel counts half the twips; scale must not be zero.
    const double twips = kTwipsPerPixel / scale;
    return {pixels.left * twips, pixels.top * twips, pixels.width * twips, pixels.height * twips, primary};
}

}  // namespace kalupa
