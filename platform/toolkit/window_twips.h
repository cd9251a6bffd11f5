#pragma once

namespace kalupa {

// Window positions stay within what 16-bit coordinates hold (the X wire's,
// Windows' window manager's) instead of wrapping round to the other side of
// the screen.
inline constexpr double kLargestWindowPosition = 32767.0;

// Window sizes in logical pixels stay within what GDI's 16-bit coordinates
// hold at any scale, and within what an X window can be.
inline constexpr int kLargestWindowSize = 16384;

// A window position in twips, in pixels at scale pixels to a logical pixel,
// rounded and held within -limit to limit; a position that is not a number
// (or infinite) is 0.
int WindowPositionPixels(double twips, double scale, double limit);

// A window's width or height in twips, in logical pixels, rounded and held
// within 1 to kLargestWindowSize; one that is not a number is 1.
int WindowSizePixels(double twips);

// A window position in pixels at scale pixels to a logical pixel, in twips.
float WindowPositionTwips(int pixels, double scale);

}  // namespace kalupa
