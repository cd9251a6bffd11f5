#include "edge/mod_mouse.h"

#include <gtest/gtest.h>

#include "tests/gauge/gauge_fixture.h"

namespace kalupa::testing {
namespace {

// The gauge after start-up on a 1024 x 768 screen, pointer in the middle.
class EdgeTest : public GaugeTest {
protected:
    EdgeTest() {
        form->Load();
        window->Show();
    }
    // One tick per pointer position; the gauge's visibility after each.
    std::vector<bool> Run(const std::vector<Point>& path) {
        std::vector<bool> visible;
        for (Point point : path) {
            services.cursor = point;
            Timer1().Fire();
            visible.push_back(window->visible);
        }
        return visible;
    }
};

TEST_F(EdgeTest, PointerPaths) {
    struct Case {
        const char* what;
        std::vector<Point> path;
        std::vector<bool> visible;
    };
    const Case cases[] = {
        {"on an edge at start: nothing until it has left and come back",
         {{0, 300}, {0, 300}, {500, 300}, {0, 300}}, {true, true, true, false}},
        {"resting on an edge toggles once", {{500, 300}, {1023, 300}, {1023, 300}, {1023, 300}},
         {true, false, false, false}},
        {"sliding along an edge into a corner and on",
         {{500, 300}, {0, 300}, {0, 0}, {300, 0}, {1023, 0}, {1023, 500}, {1023, 767}},
         {true, false, false, false, false, false, false}},
        {"two touches with a tick between", {{500, 300}, {500, 767}, {500, 766}, {500, 767}},
         {true, false, false, true}},
        {"every edge", {{1, 1}, {0, 5}, {5, 5}, {1023, 5}, {5, 5}, {5, 0}, {5, 5}, {5, 767}},
         {true, false, false, true, true, false, false, true}},
        {"beyond the recorded screen is no edge", {{1, 1}, {1024, 768}, {-1, -1}, {2000, 5}},
         {true, true, true, true}},
    };
    for (const Case& row : cases) {
        GaugeRig rig;
        rig.form->Load();
        rig.window->Show();
        std::vector<bool> visible;
        for (Point point : row.path) {
            rig.services.cursor = point;
            rig.Timer1().Fire();
            visible.push_back(rig.window->visible);
        }
        EXPECT_EQ(visible, row.visible) << row.what;
    }
}

TEST_F(EdgeTest, ShowingGivesTheFocusAndCurrentValues) {
    Run({{500, 300}, {0, 300}});
    ASSERT_FALSE(window->visible);
    services.resources = {12, 34, 56};
    Run({{500, 300}});
    EXPECT_EQ(Label2(1).caption, "34%") << "the hidden gauge keeps refreshing";
    EXPECT_EQ(Shape1(2).width, 56);
    int focus = window->focusCalls;
    Run({{500, 0}});
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(window->focusCalls, focus + 1);
}

TEST_F(EdgeTest, AnOpenAboutBoxClosesAtAToggle) {
    bool openWhenTouched = false;
    toolkit.whileModal = [&](FakeWindow&) {
        Run({{500, 300}});
        openWhenTouched = form->about().IsOpen();
        Run({{0, 300}});
    };
    form->mnAbout_Click();
    EXPECT_TRUE(openWhenTouched);
    EXPECT_FALSE(form->about().IsOpen());
    EXPECT_FALSE(window->visible);
}

TEST_F(EdgeTest, TheScreenSizeIsTakenOnceAtStart) {
    services.screenWidth = 1920;
    Run({{500, 300}, {1919, 300}});
    EXPECT_TRUE(window->visible) << "the new right edge is not tested";
    Run({{1023, 300}});
    EXPECT_FALSE(window->visible) << "the old one is";
}

}  // namespace
}  // namespace kalupa::testing
