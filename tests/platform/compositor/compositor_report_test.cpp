#include "platform/compositor/compositor_report.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kalupa {
namespace {

struct MappingRow {
    const char* name;
    CompositorReport report;
    int screenWidth;
    int screenHeight;
    Point expected;
};

void PrintTo(const MappingRow& row, std::ostream* out) { *out << row.name; }

class CompositorReportMapping : public ::testing::TestWithParam<MappingRow> {};

// The edge check asks whether the pointer is on the first or last column or
// row of the X screen, so an edge of the compositor's screens must land
// exactly there and a pixel short of it must not.
TEST_P(CompositorReportMapping, LandsOnTheXScreen) {
    const MappingRow& row = GetParam();
    const Point point = ToScreen(row.report, row.screenWidth, row.screenHeight);
    EXPECT_EQ(point.x, row.expected.x);
    EXPECT_EQ(point.y, row.expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CompositorReportMapping,
    ::testing::Values(
        // The same scale on both sides: positions pass unchanged.
        MappingRow{"same scale, top-left", {0, 0, 0, 0, 1280, 800}, 1280, 800, {0, 0}},
        MappingRow{"same scale, bottom-right", {1279, 799, 0, 0, 1280, 800}, 1280, 800, {1279, 799}},
        MappingRow{"same scale, inside", {640, 401, 0, 0, 1280, 800}, 1280, 800, {640, 401}},
        // X programs drawn at twice the compositor's logical pixels.
        MappingRow{"scale 2, last logical pixel", {639, 399, 0, 0, 640, 400}, 1280, 800, {1279, 799}},
        MappingRow{"scale 2, a pixel short", {638, 398, 0, 0, 640, 400}, 1280, 800, {1277, 797}},
        // A fractional scale of 1.5: the edges stay edges, the next pixels stay off them.
        MappingRow{"scale 1.5, right and bottom", {1279, 799, 0, 0, 1280, 800}, 1920, 1200, {1919, 1199}},
        MappingRow{"scale 1.5, a pixel short", {1278, 798, 0, 0, 1280, 800}, 1920, 1200, {1917, 1197}},
        MappingRow{"scale 1.5, a pixel in", {1, 1, 0, 0, 1280, 800}, 1920, 1200, {2, 2}},
        // Screens left of and above the primary one have negative coordinates.
        MappingRow{"negative origin, left edge", {-1920, -200, -1920, -200, 3200, 1000}, 3200, 1000, {0, 0}},
        MappingRow{"negative origin, right edge", {1279, 799, -1920, -200, 3200, 1000}, 3200, 1000, {3199, 999}},
        // A report outside its own rectangle is held to the screen.
        MappingRow{"before the rectangle", {-5, -1, 0, 0, 1280, 800}, 1280, 800, {0, 0}},
        MappingRow{"past the rectangle", {5000, 900, 0, 0, 1280, 800}, 1280, 800, {1279, 799}},
        // A rectangle one pixel wide has no scale to speak of.
        MappingRow{"one pixel wide", {0, 0, 0, 0, 1, 1}, 1280, 800, {0, 0}}));

}  // namespace
}  // namespace kalupa
