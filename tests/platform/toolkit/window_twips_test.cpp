#include "platform/toolkit/window_twips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kalupa {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(WindowTwips, PositionsAreRoundedScaledAndHeldWithinTheLimit) {
    struct Case {
        double twips;
        double scale;
        double limit;
        int pixels;
    };
    const Case cases[] = {
        {1500, 1.0, 32767, 100},
        {-1500, 1.0, 32767, -100},
        {0, 1.0, 32767, 0},
        // 7 twips is less than half a pixel, 8 more; halves round away from 0.
        {7, 1.0, 32767, 0},
        {8, 1.0, 32767, 1},
        {22.5, 1.0, 32767, 2},
        {-22.5, 1.0, 32767, -2},
        // At 144 dots per inch a logical pixel is one and a half device pixels.
        {1500, 1.5, 32767, 150},
        {15, 1.5, 32767, 2},
        {3000, 2.0, 32767, 400},
        // Beyond what 16-bit coordinates hold: held, never wrapped.
        {32768.0 * 15, 1.0, 32767, 32767},
        {-32768.0 * 15, 1.0, 32767, -32767},
        {1e12, 1.0, 32767, 32767},
        {-1e12, 2.0, 32767, -32767},
        // A limit in logical pixels at a device pixel ratio of 2.
        {1e12, 1.0, 32767 / 2.0, 16383},
        {-1e12, 1.0, 32767 / 2.0, -16383},
        {16000.0 * 15, 1.0, 32767 / 2.0, 16000},
        // What is not a number is the origin.
        {std::nan(""), 1.0, 32767, 0},
        {kInfinity, 1.0, 32767, 0},
        {-kInfinity, 2.0, 32767, 0},
    };
    for (const Case& row : cases)
        EXPECT_EQ(WindowPositionPixels(row.twips, row.scale, row.limit), row.pixels)
            << row.twips << " twips at scale " << row.scale << " within " << row.limit;
}

TEST(WindowTwips, SizesAreRoundedAndHeldBetweenOnePixelAndTheLargest) {
    struct Case {
        double twips;
        int pixels;
    };
    const Case cases[] = {
        {1665, 111},
        {825, 55},
        {15, 1},
        {22, 1},
        {23, 2},
        // A window is never smaller than a pixel, however small or odd its size.
        {7, 1},
        {0, 1},
        {-1500, 1},
        {std::nan(""), 1},
        {-kInfinity, 1},
        {kInfinity, 1},
        // Nor larger than 16384 pixels.
        {16384.0 * 15, 16384},
        {16385.0 * 15, 16384},
        {1e12, 16384},
    };
    for (const Case& row : cases) EXPECT_EQ(WindowSizePixels(row.twips), row.pixels) << row.twips << " twips";
}

TEST(WindowTwips, PixelsComeBackAsTheTwipsTheyWereMovedTo) {
    struct Case {
        int pixels;
        double scale;
        float twips;
    };
    const Case cases[] = {
        {100, 1.0, 1500}, {-100, 1.0, -1500}, {0, 2.0, 0}, {150, 1.5, 1500}, {400, 2.0, 3000},
        {32767, 1.0, 32767.0f * 15}, {3, 2.0, 22.5f},
    };
    for (const Case& row : cases)
        EXPECT_FLOAT_EQ(WindowPositionTwips(row.pixels, row.scale), row.twips) << row.pixels << " at " << row.scale;
    // A position saved in twips comes back to the same pixel at every scale.
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
        for (int pixels : {-32767, -1001, -1, 0, 1, 333, 1919, 32767})
            EXPECT_EQ(WindowPositionPixels(WindowPositionTwips(pixels, scale), scale, kLargestWindowPosition), pixels)
                << pixels << " at " << scale;
}

}  // namespace
}  // namespace kalupa
