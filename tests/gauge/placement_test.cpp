/*
 * Checks where the gauge window is put: the place it gets when none is saved, and the correction
 * of a place that some monitor does not show whole. Both tests walk a table of cases written in
 * pixels, turn them into twips for the call and turn the result back into pixels to compare. A
 * place that needs no correction comes back as an empty optional, which the tables spell as words.
 */
#include "gauge/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace kalupa {
namespace {

// Twips per pixel at 96 dots per inch, so the 111 x 55 pixel window is 1665 x 825 twips.
constexpr double kTwips = 15;
constexpr double kWidth = 111 * kTwips;
constexpr double kHeight = 55 * kTwips;

// A monitor given in pixels.
MonitorArea Monitor(double left, double top, double width, double height, bool primary = false) {
    return {left * kTwips, top * kTwips, width * kTwips, height * kTwips, primary};
}

// The stream prints six significant digits, which hides the rounding left by the twip conversion:
// 901.12 comes out as exactly that text.
std::string Text(const std::optional<WindowBox>& place) {
    if (!place) return "where it is";
    std::ostringstream text;
    text << place->left / kTwips << "," << place->top / kTwips;
    return text.str();
}

TEST(Placement, TheDefaultPlaceLiesWhollyOnThePrimaryMonitor) {
    struct Case {
        const char* what;
        std::vector<MonitorArea> monitors;
        double left, top;  // pixels
    };
    // The 800 x 600 row shows the clamp: 0.88 * 800 = 704, but 704 + 111 passes 800, so left
    // becomes 800 - 111 = 689, while top stays 0.88 * 600 = 528 because 583 still fits.
    const Case cases[] = {
        {"1024 x 768: 0.88 of it", {Monitor(0, 0, 1024, 768, true)}, 901.12, 675.84},
        {"800 x 600: moved left to end at the right border", {Monitor(0, 0, 800, 600, true)}, 689, 528},
        {"1600 x 900 at twice the scale, 800 x 450 to windows", {Monitor(0, 0, 800, 450, true)}, 689, 395},
        {"the primary monitor, not the first one",
         {Monitor(0, 0, 1024, 768), Monitor(1024, 0, 1280, 1024, true)}, 2150.4, 901.12},
        {"a primary monitor left of and above the origin", {Monitor(-800, -600, 800, 600, true)}, -111, -72},
        {"no monitor flagged primary: the first", {Monitor(0, 0, 1280, 800), Monitor(1280, 0, 1024, 768)}, 1126.4,
         704},
        {"a monitor smaller than the window: its top-left corner", {Monitor(100, 50, 80, 40, true)}, 100, 50},
        {"no monitor known", {}, 0, 0},
    };
    for (const Case& row : cases) {
        WindowBox place = DefaultPlace(kWidth, kHeight, row.monitors);
        // Left and top come from fractions and a division by 15, so they are compared with a
        // tolerance; the size has to come back unchanged and is compared exactly.
        EXPECT_NEAR(place.left / kTwips, row.left, 1e-9) << row.what;
        EXPECT_NEAR(place.top / kTwips, row.top, 1e-9) << row.what;
        EXPECT_EQ(place.width, kWidth) << row.what;
        EXPECT_EQ(place.height, kHeight) << row.what;
    }
}

TEST(Placement, AWindowNoMonitorShowsWhollyIsBroughtOntoOne) {
    const std::vector<MonitorArea> one{Monitor(0, 0, 1024, 768, true)};
    // The primary on the left, a second monitor of another size to its right.
    const std::vector<MonitorArea> two{Monitor(0, 0, 1024, 768, true), Monitor(1024, 0, 1280, 600)};
    constexpr double huge = 99999999999.0;
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinite = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        const std::vector<MonitorArea>& monitors;
        double left, top;  // pixels
        std::string place;
    };
    // In the seam rows the larger share decides: at left 1000 the window has 24 pixels on the
    // first monitor and 87 on the second, so it moves to 1024; at 950 the shares are 74 and 37, so
    // it moves back to 1024 - 111 = 913.
    const Case cases[] = {
        {"wholly on the monitor", one, 300, 300, "where it is"},
        {"flush against the bottom-right corner", one, 913, 713, "where it is"},
        {"wholly on the second monitor", two, 1500, 500, "where it is"},
        {"an 11-pixel sliver at the right", one, 1013, 300, "913,300"},
        {"cut off at the bottom", one, 300, 740, "300,713"},
        {"cut off at the top-left corner", one, -50, -20, "0,0"},
        {"on no monitor at all: the default place", one, 1500, 300, "901.12,675.84"},
        {"right of every monitor", two, 2400, 100, "901.12,675.84"},
        {"below the shorter monitor, on none", two, 1500, 650, "901.12,675.84"},
        {"across the seam, mostly on the right", two, 1000, 100, "1024,100"},
        {"across the seam, mostly on the left", two, 950, 100, "913,100"},
        {"across the seam, hanging below the shorter monitor", two, 1100, 580, "1100,545"},
        {"a huge saved place", one, huge, huge, "901.12,675.84"},
        {"far left and far below", one, -90000.0 / kTwips, 999999.0 / kTwips, "901.12,675.84"},
        {"a place that is no number", one, notANumber, 300, "901.12,675.84"},
        {"an infinite place", one, infinite, -infinite, "901.12,675.84"},
    };
    for (const Case& row : cases) {
        // Rows divided by kTwips above get their twip value back here, so -90000 twips stands for
        // -6000 pixels.
        WindowBox window{row.left * kTwips, row.top * kTwips, kWidth, kHeight};
        EXPECT_EQ(Text(PlaceOnMonitor(window, row.monitors)), row.place) << row.what;
    }
}

TEST(Placement, WithoutMonitorsTheWindowStays) {
    // With no monitor to measure against, even a far-off place is left alone, whereas DefaultPlace
    // answers 0,0 for the same empty list.
    EXPECT_FALSE(PlaceOnMonitor({99999, 99999, kWidth, kHeight}, {}).has_value());
}

}  // namespace
}  // namespace kalupa
