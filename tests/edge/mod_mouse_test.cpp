/*
 * Tests how the pointer hides and shows the gauge by touching a screen edge. Each step puts a
 * pointer position into the fake services, fires Timer1 by hand and reads the window's visibility,
 * so time passes only as ticks. A touch counts on arrival: a tick away from the edges arms the
 * toggle, and the next tick on an edge uses it up. The later tests change the monitors, hold
 * buttons down, and open menus and boxes while the ticks go on.
 */
#include "edge/mod_mouse.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "tests/gauge/gauge_fixture.h"

namespace kalupa::testing {
namespace {

// The gauge after start-up on a 1024 x 768 screen, pointer in the middle.
class EdgeTest : public GaugeTest {
protected:
    // The gauge is visible from here on, and the expected lists count their toggles from that
    // state.
    EdgeTest() {
        form->Load();
        window->Show();
    }
    // One tick per pointer position; the gauge's visibility after each.
    std::vector<bool> Run(const std::vector<Point>& path) {
        // The position must be set before the tick that reads it. The last position and the arming
        // stay in force for the next call, so consecutive calls form one path.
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
    // The last column is 1023 and the last row 767. In "two touches", row 767 hides the gauge, row
    // 766 is one pixel off the edge and arms it again, and 767 shows it. Passing through a corner
    // onto another edge does not leave the edges, so it stays one touch.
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
        {"beyond every monitor is beyond every edge", {{1, 1}, {1024, 768}, {2000, 5}, {500, 300}, {-1, -1}},
         {true, false, false, false, true}},
    };
    for (const Case& row : cases) {
        // Each case gets its own rig, since visibility and arming would carry over from the case
        // before; the fixture's own gauge is not used here.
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
    // The second value is expected in Label2(1) as "34%" and the third in Shape1(2) as a width of
    // 56.
    services.resources = {12, 34, 56};
    // This tick does two things: it refreshes the hidden gauge and, being away from the edges,
    // arms the toggle that shows it below.
    Run({{500, 300}});
    EXPECT_EQ(Label2(1).caption, "34%") << "the hidden gauge keeps refreshing";
    EXPECT_EQ(Shape1(2).width, 56);
    // Counted just before the toggle, so that only the focus given by showing is measured.
    int focus = window->focusCalls;
    Run({{500, 0}});
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(window->focusCalls, focus + 1);
}

TEST_F(EdgeTest, AnOpenAboutBoxClosesAtAToggle) {
    bool openWhenTouched = false;
    // The hook runs while the box is open, inside mnAbout_Click, so these ticks arrive during the
    // modal call. The first one only arms; the second is the toggle.
    toolkit.whileModal = [&](FakeWindow&) {
        Run({{500, 300}});
        openWhenTouched = form->about().IsOpen();
        Run({{0, 300}});
    };
    form->mnAbout_Click();
    // Also proves that the hook ran and the box was really open; otherwise the check that it is
    // closed would pass for nothing.
    EXPECT_TRUE(openWhenTouched);
    EXPECT_FALSE(form->about().IsOpen());
    EXPECT_FALSE(window->visible);
}

TEST_F(EdgeTest, TheEdgesFollowTheMonitors) {
    // New monitors count only once the display change is raised, so the two steps belong together.
    auto change = [this](std::vector<MonitorInfo> monitors) {
        services.monitors = std::move(monitors);
        window->RaiseDisplayChange();
    };
    // 1600 wide, then 1200: the new right border is an edge.
    change({{{0, 0, 1600, 900}, MONITORINFOF_PRIMARY}});
    // The right border is exclusive: a monitor from 0 to 1600 has its last column at 1599.
    EXPECT_EQ(Run({{500, 300}, {1599, 300}, {500, 300}, {1599, 300}}), (std::vector<bool>{true, false, false, true}));
    // The screen made smaller holds the pointer at its new border: no
    // arrival, no toggle, until the pointer has left and comes back.
    Run({{500, 300}, {1199, 300}});
    // Column 1199 was inside the 1600-wide screen, so the pointer came there armed. The change
    // turns that column into an edge under a resting pointer.
    change({{{0, 0, 1200, 900}, MONITORINFOF_PRIMARY}});
    EXPECT_EQ(Run({{1199, 300}, {1199, 300}, {500, 300}, {1199, 300}}), (std::vector<bool>{true, true, true, false}))
        << "1200 wide";
    // Grown back to 1600: 1199 is in the middle of the screen.
    change({{{0, 0, 1600, 900}, MONITORINFOF_PRIMARY}});
    // The gauge is hidden at this point, so the touch at 1599 shows it.
    EXPECT_EQ(Run({{500, 300}, {1199, 300}, {1599, 300}}), (std::vector<bool>{false, false, true})) << "1600 wide";
    // A 1280 x 800 monitor and a 1280 x 600 one to its right.
    change({{{0, 0, 1280, 800}, MONITORINFOF_PRIMARY}, {{1280, 0, 2560, 600}, 0}});
    // Columns 1279 and 1280 lie on either side of the seam, and moving across it toggles nothing.
    // Row 599 is the last of the 600-high monitor and hides the gauge.
    EXPECT_EQ(Run({{500, 300}, {1279, 300}, {1280, 300}, {1500, 599}}), (std::vector<bool>{true, true, true, false}))
        << "the seam is none, the shorter monitor's bottom is one";
}

TEST_F(EdgeTest, ADisplayThatCannotTellItsMonitorsIsOneOfTheScreensSize) {
    services.monitors.clear();
    services.screenWidth = 1280;
    services.screenHeight = 1024;
    window->RaiseDisplayChange();
    // With no monitors listed, the screen's width and height make up a single one starting at 0,0.
    EXPECT_EQ(form->modMouse().Monitors, (std::vector<Rect>{{0, 0, 1280, 1024}}));
    // Column 1023 was the right edge at start-up and is now inside, so only 1279 toggles.
    EXPECT_EQ(Run({{500, 300}, {1023, 300}, {1279, 300}}), (std::vector<bool>{true, true, false}));
}

TEST_F(EdgeTest, APressOnTheGaugeHoldsTheEdgesOffUntilEveryButtonIsUp) {
    // A tick's pointer and the buttons held down then.
    struct HeldTick {
        Point pointer;
        std::vector<std::int32_t> buttonsDown;
    };
    struct Case {
        const char* what;
        std::int16_t button;
        std::vector<HeldTick> ticks;
        std::vector<bool> visible;
    };
    const std::vector<std::int32_t> left{VK_LBUTTON};
    // In the drag, the button goes up in the corner at the fourth tick, yet nothing toggles there:
    // the pointer must first leave to 500,300 and come back. In the second case the first tick
    // finds no button down and still does not end the hold, so a touch counts only after the later
    // visit to 500,300.
    const Case cases[] = {
        {"a drag into an edge and along it, let go there",
         kButtonLeft,
         {{{500, 300}, left}, {{0, 300}, left}, {{0, 0}, left}, {{0, 0}, {}}, {{0, 0}, {}}, {{500, 300}, {}},
          {{0, 300}, {}}},
         {true, true, true, true, true, true, false}},
        {"the first tick after the press may read the buttons from before it",
         kButtonLeft,
         {{{0, 300}, {}}, {{0, 300}, {}}, {{500, 300}, {}}, {{0, 300}, {}}},
         {true, true, true, false}},
        {"a click away from the edges: the second tick tells",
         kButtonLeft,
         {{{500, 300}, {}}, {{500, 300}, {}}, {{0, 300}, {}}},
         {true, true, false}},
        {"the middle button held", kButtonMiddle, {{{500, 300}, {VK_MBUTTON}}, {{1023, 300}, {VK_MBUTTON}}},
         {true, true}},
        {"the right button held", kButtonRight, {{{500, 300}, {VK_RBUTTON}}, {{500, 767}, {VK_RBUTTON}}},
         {true, true}},
    };
    for (const Case& row : cases) {
        GaugeRig rig;
        rig.form->Load();
        rig.window->Show();
        rig.services.cursor = {500, 300};
        rig.Timer1().Fire();
        // The toggle must be armed before the press; otherwise the gauge would stay visible for
        // want of arming and the hold would not be tested.
        ASSERT_TRUE(rig.form->modMouse().EdgeArmed) << row.what;
        rig.window->RaiseMouseDown({row.button, 0, 3, 4});
        std::vector<bool> visible;
        for (const HeldTick& tick : row.ticks) {
            rig.services.cursor = tick.pointer;
            rig.services.buttonsDown = tick.buttonsDown;
            rig.Timer1().Fire();
            visible.push_back(rig.window->visible);
        }
        EXPECT_EQ(visible, row.visible) << row.what;
    }
}

TEST_F(EdgeTest, TheMenuAndTheMessageBoxesAreNeverLeftAlone) {
    // The edges are touched while each is open; the gauge stays, and only a
    // visit away from the edges after it has closed arms the next toggle.
    struct Case {
        const char* what;
        std::string choice;
        std::deque<int> answers;
        bool touchedInTheMenu;
        std::size_t boxes;
        // How many times the edges are touched: in the menu, or in each box.
        std::size_t touches;
    };
    // A result of 0 makes the request to end the session fail, which brings up the second box in
    // the last case.
    services.exitWindowsResult = 0;
    const Case cases[] = {
        {"the menu, dismissed", "", {}, true, 0, 1},
        {"the log-off question", "alice のﾛｸﾞｵﾌ(&L)...", {vbNo}, false, 1, 1},
        {"the shut-down question", "Windows の終了(&U)...", {vbNo}, false, 1, 1},
        {"the question, then the message that the request failed", "alice のﾛｸﾞｵﾌ(&L)...", {vbYes}, false, 2, 2},
    };
    for (const Case& row : cases) {
        std::vector<bool> whileOpen;
        auto touchEdges = [&] {
            // Four ticks that would toggle twice if the edges were live. A case with two boxes
            // runs this twice and so collects eight values.
            for (bool shown : Run({{500, 300}, {0, 300}, {500, 300}, {1023, 767}})) whileOpen.push_back(shown);
        };
        toolkit.menuChoice = row.choice;
        toolkit.answers = row.answers;
        toolkit.messages.clear();
        toolkit.whileMenu = row.touchedInTheMenu ? std::function<void()>(touchEdges) : nullptr;
        toolkit.whileMessage = row.touchedInTheMenu ? nullptr : std::function<void()>(touchEdges);
        // The press opens the menu and returns only after the menu and its boxes have closed, so
        // the hooks can be cleared right after it.
        window->RaiseMouseDown({kButtonRight, 0, 3, 4});
        toolkit.whileMenu = nullptr;
        toolkit.whileMessage = nullptr;
        ASSERT_EQ(toolkit.messages.size(), row.boxes) << row.what;
        EXPECT_EQ(whileOpen, std::vector<bool>(4 * row.touches, true)) << row.what;
        // The first tick rests in the corner where the last touch ended and must not toggle; the
        // second arms and the third hides.
        EXPECT_EQ(Run({{1023, 767}, {500, 300}, {1023, 767}}), (std::vector<bool>{true, true, false})) << row.what;
        // The cases share one gauge, which is hidden now. This extra touch shows it again for the
        // next case.
        Run({{500, 300}, {0, 300}});
        ASSERT_TRUE(window->visible) << row.what;
    }
}

TEST_F(EdgeTest, AnAboutBoxOpenedFromTheMenuStillClosesAtAToggle) {
    bool closedByTheEdge = false;
    toolkit.menuChoice = "&About...";
    toolkit.whileModal = [&](FakeWindow&) {
        // The right button's press holds the edges off for its first tick.
        Run({{500, 300}, {500, 300}, {0, 300}});
        // The second tick in the middle arms the toggle and the touch at column 0 closes the box.
        // The state is read inside the hook, before the modal call returns, so that closing the
        // box afterwards cannot count.
        closedByTheEdge = !form->about().IsOpen();
    };
    window->RaiseMouseDown({kButtonRight, 0, 3, 4});
    EXPECT_TRUE(closedByTheEdge);
    EXPECT_FALSE(window->visible);
}

}  // namespace
}  // namespace kalupa::testing
