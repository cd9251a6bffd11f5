/*
 * Checks AtScreenEdge, which takes a list of monitor rectangles and a pointer position and tells
 * whether the pointer is stopped there by a border with no monitor behind it. One table walks
 * through borders, seams and corners of several monitor layouts. Two shorter tests cover
 * coordinates at the limits of int and an empty monitor list.
 */
#include "edge/screen_edges.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace kalupa {
namespace {

TEST(ScreenEdges, WhereThePointerCannotGoOn) {
    // Right and bottom lie one past the last pixel: this monitor ends at column 1023 and row 767,
    // the values the border rows below use.
    const std::vector<Rect> single{{0, 0, 1024, 768}};
    // A 1280 x 800 monitor with a 1280 x 600 one to its right, tops level.
    const std::vector<Rect> unequal{{0, 0, 1280, 800}, {1280, 0, 2560, 600}};
    const std::vector<Rect> stacked{{0, 0, 1024, 768}, {0, 768, 1024, 1536}};
    // A monitor left of the origin, as Windows places one left of the primary.
    const std::vector<Rect> leftOfOrigin{{-1024, 0, 0, 768}, {0, 0, 1920, 1080}};
    // Monitors that meet at a corner only.
    const std::vector<Rect> corner{{0, 0, 100, 100}, {100, 100, 200, 200}};
    struct Case {
        const char* what;
        const std::vector<Rect>& monitors;
        Point pointer;
        bool edge;
    };
    // What counts is the pixel next to the pointer. At 1279,599 the pixel to the right, 1280,599,
    // is on the shorter monitor's last row, so there is no edge; at 1279,700 the pixel 1280,700 is
    // on no monitor, so there is one. At 99,99 both 100,99 and 99,100 are on none, and the
    // diagonal neighbour does not help.
    const Case cases[] = {
        {"left border", single, {0, 300}, true},
        {"right border", single, {1023, 300}, true},
        {"top border", single, {300, 0}, true},
        {"bottom border", single, {300, 767}, true},
        {"a pixel inside the top-left corner", single, {1, 1}, false},
        {"a pixel inside the bottom-right corner", single, {1022, 766}, false},
        {"the shorter monitor's bottom", unequal, {1500, 599}, true},
        {"a pixel above the shorter monitor's bottom", unequal, {1500, 598}, false},
        {"the taller monitor's bottom", unequal, {300, 799}, true},
        {"the seam, left side", unequal, {1279, 300}, false},
        {"the seam, right side", unequal, {1280, 300}, false},
        {"the seam's lowest row on the shorter monitor", unequal, {1279, 599}, false},
        {"the shorter monitor's bottom-left corner", unequal, {1280, 599}, true},
        {"the taller one's right border below the shorter one", unequal, {1279, 700}, true},
        {"the right monitor's right border", unequal, {2559, 300}, true},
        {"below the shorter monitor, on none", unequal, {1500, 799}, true},
        {"the seam between stacked monitors, upper side", stacked, {500, 767}, false},
        {"the seam between stacked monitors, lower side", stacked, {500, 768}, false},
        {"the lower monitor's bottom", stacked, {500, 1535}, true},
        {"the left border of a monitor left of the origin", leftOfOrigin, {-1024, 300}, true},
        {"the seam at the origin", leftOfOrigin, {-1, 300}, false},
        {"below the shorter monitor's bottom at the seam", leftOfOrigin, {-1, 900}, true},
        {"monitors that touch at a corner leave an edge", corner, {99, 99}, true},
        {"the farthest point there is", single, {INT_MAX, INT_MIN}, true},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(AtScreenEdge(row.monitors, row.pointer), row.edge)
            << row.what << " at " << row.pointer.x << "," << row.pointer.y;
    }
}

// The last column is INT_MAX - 1 and the first row INT_MIN. Neither the width of this rectangle
// nor the place one above INT_MIN fits an int, so the answer must come without such an overflow.
TEST(ScreenEdges, TheLastPixelsBeforeTheLargestCoordinates) {
    const std::vector<Rect> wide{{INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
    EXPECT_FALSE(AtScreenEdge(wide, {0, 0}));
    EXPECT_TRUE(AtScreenEdge(wide, {INT_MAX - 1, 0}));
    EXPECT_TRUE(AtScreenEdge(wide, {0, INT_MIN}));
}

TEST(ScreenEdges, WithoutMonitorsEveryPlaceIsAnEdge) { EXPECT_TRUE(AtScreenEdge({}, {500, 400})); }

}  // namespace
}  // namespace kalupa
