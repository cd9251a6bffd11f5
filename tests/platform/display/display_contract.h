#pragma once

// What every DisplayServices does alike, written once and run against each:
// the pointer and its buttons, the screen and its monitors in the pointer's
// pixels, and a window kept above the others without being moved. A system's
// test file says how to reach its display and toolkit, and how the system
// itself moves the pointer, holds a button, divides its screen and says where
// a window is, then runs the suite:
//
//   struct XSystem {
//       static DisplayServices& Display();
//       static WindowToolkit& Toolkit();
//       // Moves the pointer to position, in the pixels GetCursorPos gives.
//       static void PutPointer(Point position);
//       // Holds the mouse button (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) down or lets it go.
//       static void HoldButton(std::int32_t key, bool down);
//       // The whole screen as the system says, from its top-left corner.
//       static Rect Screen();
//       // Makes the screen's monitors these; false where the system cannot
//       // (its monitors are the machine's), when the case that needs it is
//       // skipped. Called with none, it gives the screen back as it was.
//       static bool DivideScreen(const std::vector<MonitorInfo>& monitors);
//       // Lets the system take what the toolkit asked of it (a window shown).
//       static void Settle();
//       // Where the system has the window, in the pixels GetCursorPos gives,
//       // and whether it keeps it above the windows that are not so kept.
//       static Rect Placed(Window& window);
//       static bool Topmost(Window& window);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(X, DisplayContract, XSystem);
//
// What only one system has (the X display's pointer source, the virtual
// screen of Windows) stays in that system's own file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/gauge_services.h"
#include "platform/window_toolkit.h"

namespace kalupa {

inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// For failure messages: gtest finds them beside the types.
inline void PrintTo(const Point& point, std::ostream* out) { *out << point.x << "," << point.y; }
inline void PrintTo(const Rect& area, std::ostream* out) {
    *out << area.left << "," << area.top << "-" << area.right << "," << area.bottom;
}
inline void PrintTo(const MonitorInfo& monitor, std::ostream* out) {
    PrintTo(monitor.rcMonitor, out);
    *out << (monitor.dwFlags & MONITORINFOF_PRIMARY ? " primary" : "");
}

namespace testing {

inline bool Contains(const Rect& area, const Point& point) {
    return point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom;
}

template <typename System>
class DisplayContract : public ::testing::Test {
protected:
    DisplayServices& display = System::Display();

    // The pointer as the display reads it. A display may answer a reading
    // with what it asked at the one before (the X display does, so that no
    // tick waits for the server), so the second reading is the one that
    // counts; failing readings give (-1, -1).
    Point ReadPointer() {
        Point position{-1, -1};
        Point second{-1, -1};
        if (display.GetCursorPos(position) == 0) return {-1, -1};
        if (display.GetCursorPos(second) == 0) return {-1, -1};
        return second;
    }

    // The buttons GetAsyncKeyState says are held, after the pointer is read.
    std::vector<std::int32_t> ButtonsHeld() {
        ReadPointer();
        std::vector<std::int32_t> held;
        for (std::int32_t key : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON})
            if (display.GetAsyncKeyState(key) < 0) held.push_back(key);
        return held;
    }
};

// A button held for the length of a scope; let go however the scope ends.
template <typename System>
class HeldButton {
public:
    explicit HeldButton(std::int32_t key) : key_(key) { System::HoldButton(key_, true); }
    ~HeldButton() { System::HoldButton(key_, false); }
    HeldButton(const HeldButton&) = delete;
    HeldButton& operator=(const HeldButton&) = delete;

private:
    std::int32_t key_;
};

// The screen's monitors as the system divided them, given back at the end.
template <typename System>
class DividedScreen {
public:
    explicit DividedScreen(const std::vector<MonitorInfo>& monitors) : divided_(System::DivideScreen(monitors)) {}
    ~DividedScreen() {
        if (divided_) System::DivideScreen({});
    }
    DividedScreen(const DividedScreen&) = delete;
    DividedScreen& operator=(const DividedScreen&) = delete;
    bool Divided() const { return divided_; }

private:
    bool divided_;
};

inline std::vector<MonitorInfo> LeftToRight(std::vector<MonitorInfo> monitors) {
    std::sort(monitors.begin(), monitors.end(), [](const MonitorInfo& a, const MonitorInfo& b) {
        return a.rcMonitor.left != b.rcMonitor.left ? a.rcMonitor.left < b.rcMonitor.left
                                                    : a.rcMonitor.top < b.rcMonitor.top;
    });
    return monitors;
}

TYPED_TEST_SUITE_P(DisplayContract);

TYPED_TEST_P(DisplayContract, TheScreenIsTheSystemsWholeScreen) {
    const Rect screen = TypeParam::Screen();
    ASSERT_GT(screen.right, 0);
    ASSERT_GT(screen.bottom, 0);
    EXPECT_EQ(this->display.GetSystemMetrics(SM_CXSCREEN), screen.right - screen.left);
    EXPECT_EQ(this->display.GetSystemMetrics(SM_CYSCREEN), screen.bottom - screen.top);
}

TYPED_TEST_P(DisplayContract, ThePointerIsWhereTheSystemPutIt) {
    const Rect screen = TypeParam::Screen();
    const std::int32_t width = screen.right - screen.left;
    const std::int32_t height = screen.bottom - screen.top;
    const Point places[] = {{0, 0},
                            {width - 1, height - 1},
                            {width / 2, height / 3},
                            {width - 1, 0},
                            {0, height - 1},
                            {width / 2 + 1, height / 3}};
    for (Point place : places) {
        TypeParam::PutPointer(place);
        EXPECT_EQ(this->ReadPointer(), place);
    }
}

TYPED_TEST_P(DisplayContract, HeldButtonsAreSeenOnceThePointerIsRead) {
    // Pressed in the screen's bottom-right corner, where no window of a test
    // run beside this one lies to take the presses.
    const Rect screen = TypeParam::Screen();
    TypeParam::PutPointer({screen.right - 5, screen.bottom - 5});
    EXPECT_EQ(this->ButtonsHeld(), std::vector<std::int32_t>{}) << "no button is held to start with";
    for (std::int32_t key : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) {
        {
            HeldButton<TypeParam> held(key);
            EXPECT_EQ(this->ButtonsHeld(), std::vector<std::int32_t>{key}) << "holding " << key;
        }
        EXPECT_EQ(this->ButtonsHeld(), std::vector<std::int32_t>{}) << "after letting go of " << key;
    }
    {
        HeldButton<TypeParam> left(VK_LBUTTON);
        HeldButton<TypeParam> right(VK_RBUTTON);
        EXPECT_EQ(this->ButtonsHeld(), (std::vector<std::int32_t>{VK_LBUTTON, VK_RBUTTON})) << "two at once";
    }
}

TYPED_TEST_P(DisplayContract, MonitorsLieOnTheScreenInThePointersPixels) {
    std::vector<MonitorInfo> monitors;
    ASSERT_NE(this->display.EnumDisplayMonitors(monitors), 0);
    ASSERT_FALSE(monitors.empty());
    const Rect screen = {0, 0, this->display.GetSystemMetrics(SM_CXSCREEN),
                         this->display.GetSystemMetrics(SM_CYSCREEN)};
    // A screen need not have a primary monitor (RandR's may have none, as
    // Xvfb's has not), but never more than one.
    EXPECT_LE(std::count_if(monitors.begin(), monitors.end(),
                            [](const MonitorInfo& m) { return (m.dwFlags & MONITORINFOF_PRIMARY) != 0; }),
              1);
    for (const MonitorInfo& monitor : monitors) {
        const Rect& area = monitor.rcMonitor;
        EXPECT_LT(area.left, area.right);
        EXPECT_LT(area.top, area.bottom);
        EXPECT_TRUE(area.left >= screen.left && area.top >= screen.top && area.right <= screen.right &&
                    area.bottom <= screen.bottom)
            << ::testing::PrintToString(monitor) << " on the screen " << ::testing::PrintToString(screen);
        for (Point corner : {Point{area.left, area.top}, Point{area.right - 1, area.bottom - 1}}) {
            TypeParam::PutPointer(corner);
            const Point read = this->ReadPointer();
            EXPECT_EQ(read, corner);
            EXPECT_TRUE(Contains(area, read)) << ::testing::PrintToString(read) << " on "
                                              << ::testing::PrintToString(monitor);
        }
    }
}

TYPED_TEST_P(DisplayContract, EveryMonitorOfADividedScreenIsGiven) {
    const Rect screen = TypeParam::Screen();
    const std::int32_t width = screen.right - screen.left;
    const std::int32_t height = screen.bottom - screen.top;
    // Two side by side, the primary on the right and less tall, as a person
    // might divide a screen; then one that leaves part of the screen out.
    const std::vector<std::vector<MonitorInfo>> divisions = {
        {{{0, 0, width / 2, height}, 0}, {{width / 2, 0, width, height / 2}, MONITORINFOF_PRIMARY}},
        {{{0, 0, width / 2, height / 2}, MONITORINFOF_PRIMARY}},
    };
    for (const auto& division : divisions) {
        DividedScreen<TypeParam> divided(division);
        if (!divided.Divided()) GTEST_SKIP() << "this system's monitors are the machine's own";
        std::vector<MonitorInfo> monitors;
        ASSERT_NE(this->display.EnumDisplayMonitors(monitors), 0);
        EXPECT_EQ(LeftToRight(monitors), LeftToRight(division));
        EXPECT_EQ(this->display.GetSystemMetrics(SM_CXSCREEN), width) << "the screen stays as large";
        // The pointer at the seam is on the monitor to its right.
        TypeParam::PutPointer({width / 2, 0});
        EXPECT_EQ(this->ReadPointer(), (Point{width / 2, 0}));
    }
}

TYPED_TEST_P(DisplayContract, AWindowIsKeptOnTopWithoutBeingMovedOrResized) {
    constexpr std::uint32_t kFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
    // windows.h has a macro of the same name, of its own handle type.
    const WindowHandle topmost = reinterpret_cast<WindowHandle>(HWND_TOPMOST);
    auto window = TypeParam::Toolkit().CreateWindow(WindowStyle{});
    window->Move(1500, 3000, 1665, 825);
    // As the gauge and its About box do it: before the window is shown, and
    // with a place and size that are to be ignored.
    EXPECT_NE(this->display.SetWindowPos(window->Handle(), topmost, 7, 9, 0, 0, kFlags), 0);
    window->Show();
    TypeParam::Settle();
    EXPECT_TRUE(TypeParam::Topmost(*window));
    EXPECT_EQ(TypeParam::Placed(*window), (Rect{100, 200, 100 + 111, 200 + 55}));

    auto plain = TypeParam::Toolkit().CreateWindow(WindowStyle{});
    plain->Move(3000, 3000, 1665, 825);
    plain->Show();
    TypeParam::Settle();
    EXPECT_FALSE(TypeParam::Topmost(*plain)) << "only the window asked for";
}

REGISTER_TYPED_TEST_SUITE_P(DisplayContract, TheScreenIsTheSystemsWholeScreen, ThePointerIsWhereTheSystemPutIt,
                            HeldButtonsAreSeenOnceThePointerIsRead, MonitorsLieOnTheScreenInThePointersPixels,
                            EveryMonitorOfADividedScreenIsGiven, AWindowIsKeptOnTopWithoutBeingMovedOrResized);

}  // namespace testing
}  // namespace kalupa
