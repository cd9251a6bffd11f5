// The display contract on X: the program's own display (the X server's
// answers through LinuxDisplay, the window calls on the Qt toolkit's windows) on
// a private Xvfb, the pointer moved and its buttons held by the server itself.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/linux_display.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/qt_window_calls.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_display.h"
#include "tests/platform/display/display_contract.h"
#include "tests/support/private_home.h"
#include "tests/support/xcb_connection.h"
#include "tests/support/xvfb_server.h"

namespace kalupa {
namespace {

QtToolkit* toolkit = nullptr;
LinuxDisplay* display = nullptr;
// The tests' own connection, apart from the program's and Qt's.
xcb_connection_t* own = nullptr;
std::string displayName;

void Sync() { std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr)); }

unsigned Root() { return xcb_setup_roots_iterator(xcb_get_setup(own)).data->root; }

int Run(const std::string& command) {
    return std::system(("DISPLAY=" + displayName + " " + command + " >/dev/null 2>&1").c_str());
}

unsigned XWindowOf(Window& window) { return static_cast<unsigned>(static_cast<QtWindow&>(window).Widget().winId()); }

bool Viewable(unsigned window) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(own, xcb_get_window_attributes(own, window), nullptr), &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The names xrandr's monitors are given, so that they can be taken away.
std::vector<std::string>& MonitorNames() {
    static std::vector<std::string> names;
    return names;
}

struct XSystem {
    static DisplayServices& Display() { return *display; }
    static WindowToolkit& Toolkit() { return *toolkit; }
    static void PutPointer(Point position) {
        xcb_warp_pointer(own, XCB_NONE, Root(), 0, 0, 0, 0, static_cast<std::int16_t>(position.x),
                         static_cast<std::int16_t>(position.y));
        Sync();
    }
    // Through the server's XTest extension, as xdotool asks it.
    static void HoldButton(std::int32_t key, bool down) {
        const int button = key == VK_LBUTTON ? 1 : key == VK_MBUTTON ? 2 : 3;
        Run(std::string("xdotool ") + (down ? "mousedown " : "mouseup ") + std::to_string(button));
        Sync();
    }
    static Rect Screen() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(own)).data;
        return {0, 0, screen->width_in_pixels, screen->height_in_pixels};
    }
    static bool DivideScreen(const std::vector<MonitorInfo>& monitors) {
        for (const std::string& name : MonitorNames()) Run("xrandr --delmonitor " + name);
        MonitorNames().clear();
        for (const MonitorInfo& monitor : monitors) {
            const Rect& area = monitor.rcMonitor;
            const std::string name = "part" + std::to_string(MonitorNames().size());
            const std::string size = std::to_string(area.right - area.left) + "/100x" +
                                     std::to_string(area.bottom - area.top) + "/100+" + std::to_string(area.left) +
                                     "+" + std::to_string(area.top);
            const std::string star = monitor.dwFlags & MONITORINFOF_PRIMARY ? "'*" : "'";
            // The first takes the place of the one output's own monitor (Xvfb
            // names its output "screen").
            const std::string output = MonitorNames().empty() ? " screen" : " none";
            if (Run("xrandr --setmonitor " + star + name + "' " + size + output) != 0) return false;
            MonitorNames().push_back(name);
        }
        Sync();
        return true;
    }
    // Runs the event loop until the toolkit's windows that are to be shown
    // are mapped, within ten seconds.
    static void Settle() {
        QEventLoop loop;
        QTimer look;
        int looks = 0;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            bool mapped = true;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && !Viewable(static_cast<unsigned>(widget->winId()))) mapped = false;
            if (mapped || ++looks > 2000) loop.quit();
        });
        look.start(5);
        loop.exec();
        toolkit->Lock().Hold();
    }
    static Rect Placed(Window& window) {
        const unsigned id = XWindowOf(window);
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(own, xcb_get_geometry(own, id), nullptr), &std::free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
            xcb_translate_coordinates_reply(own, xcb_translate_coordinates(own, id, Root(), 0, 0), nullptr),
            &std::free);
        if (!geometry || !place) return {};
        return {place->dst_x, place->dst_y, place->dst_x + geometry->width, place->dst_y + geometry->height};
    }
    // What a window manager reads as it takes the window: _NET_WM_STATE_ABOVE
    // in the window's _NET_WM_STATE.
    static bool Topmost(Window& window) {
        const std::vector<unsigned> states =
            AtomsOf(own, XWindowOf(window), InternAtom(own, "_NET_WM_STATE"));
        return std::find(states.begin(), states.end(), InternAtom(own, "_NET_WM_STATE_ABOVE")) != states.end();
    }
};

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(OnX, DisplayContract, XSystem);
}  // namespace testing
}  // namespace kalupa

int main(int argc, char** argv) {
    kalupa::testing::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    // Gtest lists the cases without an X server; only a run needs one.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    kalupa::testing::XvfbServer server;
    if (!server.IsRunning()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    kalupa::displayName = server.Display();
    qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    kalupa::QtToolkit qt(argc, argv, {1, 4, "1.4.0.1", "built for the tests"});
    kalupa::toolkit = &qt;
    // As main makes the program's display: on a connection of its own.
    kalupa::XConnection connection;
    kalupa::XDisplay xDisplay(connection);
    if (!xDisplay.Available()) return 1;
    // No compositor tells where the pointer is on a bare X server.
    struct : kalupa::PointerSource {
        bool Read(kalupa::Point&) override { return false; }
    } noCompositor;
    kalupa::QtWindowCalls windowCalls(qt);
    kalupa::LinuxDisplay display(xDisplay, noCompositor, windowCalls);
    kalupa::display = &display;
    kalupa::testing::XcbConnection own(xcb_connect(server.Display().c_str(), nullptr));
    if (xcb_connection_has_error(own.get())) return 1;
    kalupa::own = own.get();
    return RUN_ALL_TESTS();
}
