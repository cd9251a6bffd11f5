#include "platform/toolkit/monitor_twips.h"

#include <gtest/gtest.h>

namespace kalupa {
namespace {

TEST(MonitorTwips, AMonitorsPixelsAreTwipsAtItsScale) {
    struct Case {
        PixelRect pixels;
        bool primary;
        double scale;
        MonitorArea twips;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, true, 1.0, {0, 0, 1024 * 15, 768 * 15, true}},
        // A monitor left of and above the primary one.
        {{-1280, -200, 1280, 1024}, false, 1.0, {-1280 * 15, -200 * 15, 1280 * 15, 1024 * 15, false}},
        // Device pixels at 192 dots per inch are half a logical pixel each.
        {{1920, 0, 3840, 2160}, false, 2.0, {1920 * 7.5, 0, 3840 * 7.5, 2160 * 7.5, false}},
        // At 120 dots per inch, 15 twips are a pixel and a quarter.
        {{0, 0, 1600, 900}, true, 1.25, {0, 0, 1600 * 12, 900 * 12, true}},
    };
    for (const Case& row : cases) {
        const MonitorArea area = MonitorInTwips(row.pixels, row.primary, row.scale);
        EXPECT_DOUBLE_EQ(area.left, row.twips.left) << row.pixels.left << " at " << row.scale;
        EXPECT_DOUBLE_EQ(area.top, row.twips.top) << row.pixels.top << " at " << row.scale;
        EXPECT_DOUBLE_EQ(area.width, row.twips.width) << row.pixels.width << " at " << row.scale;
        EXPECT_DOUBLE_EQ(area.height, row.twips.height) << row.pixels.height << " at " << row.scale;
        EXPECT_EQ(area.primary, row.primary);
    }
}

}  // namespace
}  // namespace kalupa
