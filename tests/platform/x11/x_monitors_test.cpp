/*
 * Checks ReadMonitors against a private Xvfb server whose screen is divided with xrandr while the
 * connection stays open. Each reading goes into the same vector, so a result must replace what the
 * previous one left there. A server without RANDR and a null connection cover the cases where
 * there are no monitors to list.
 */
#include "platform/x11/x_monitors.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <memory>
#include <string>

#include "tests/support/xcb_connection.h"
#include "tests/support/xvfb_server.h"

namespace kalupa {

// For failure messages: gtest finds it beside the type.
void PrintTo(const MonitorInfo& monitor, std::ostream* out) {
    const Rect& area = monitor.rcMonitor;
    *out << area.left << "," << area.top << "-" << area.right << "," << area.bottom
         << (monitor.dwFlags & MONITORINFOF_PRIMARY ? " primary" : "");
}

namespace {

using testing::XvfbServer;

using Connection = testing::XcbConnection;

// The root of the first screen. The setup data belongs to the connection and is not freed; a
// failed connection has none, so callers check for errors first.
unsigned RootOf(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The monitors from left to right: the server lists the primary one first.
std::vector<MonitorInfo> LeftToRight(std::vector<MonitorInfo> monitors) {
    std::sort(monitors.begin(), monitors.end(),
              [](const MonitorInfo& a, const MonitorInfo& b) { return a.rcMonitor.left < b.rcMonitor.left; });
    return monitors;
}

// xrandr on the server, as a person would divide its screen.
int Xrandr(const XvfbServer& server, const std::string& arguments) {
    // The arguments pass through a shell, so characters it would expand need quotes. The result is
    // 0 when xrandr succeeds.
    return std::system(("DISPLAY=" + server.Display() + " xrandr " + arguments + " >/dev/null 2>&1").c_str());
}

TEST(XMonitors, RandrsMonitorsInPixelsOfTheRoot) {
    XvfbServer server;  // 640 x 480
    ASSERT_TRUE(server.IsRunning());
    Connection connection(xcb_connect(server.Display().c_str(), nullptr));
    ASSERT_FALSE(xcb_connection_has_error(connection.get()));
    std::vector<MonitorInfo> monitors;
    ASSERT_TRUE(ReadMonitors(connection.get(), RootOf(connection.get()), monitors));
    ASSERT_EQ(monitors.size(), 1u) << "the one output's own monitor";
    EXPECT_EQ(monitors[0].rcMonitor, (Rect{0, 0, 640, 480}));

    // Each length is pixels/millimetres, followed by the offset. Giving this monitor the output
    // "screen" replaces the automatic one seen above.
    ASSERT_EQ(Xrandr(server, "--setmonitor left 400/106x480/127+0+0 screen"), 0);
    // The star marks the primary monitor and is not part of its name. It begins at 400 and is 240
    // wide, hence the right edge of 640.
    ASSERT_EQ(Xrandr(server, "--setmonitor '*right' 240/64x300/79+400+0 none"), 0);
    ASSERT_TRUE(ReadMonitors(connection.get(), RootOf(connection.get()), monitors));
    EXPECT_EQ(LeftToRight(monitors),
              (std::vector<MonitorInfo>{{{0, 0, 400, 480}, 0}, {{400, 0, 640, 300}, MONITORINFOF_PRIMARY}}));

    ASSERT_EQ(Xrandr(server, "--delmonitor right"), 0);
    ASSERT_TRUE(ReadMonitors(connection.get(), RootOf(connection.get()), monitors));
    // The primary monitor is gone and the flag does not pass to the one that is left.
    EXPECT_EQ(monitors, (std::vector<MonitorInfo>{{{0, 0, 400, 480}, 0}}));
}

TEST(XMonitors, WithoutRandrTheRootIsTheOneMonitor) {
    XvfbServer server({"-extension", "RANDR"});
    ASSERT_TRUE(server.IsRunning());
    Connection connection(xcb_connect(server.Display().c_str(), nullptr));
    ASSERT_FALSE(xcb_connection_has_error(connection.get()));
    std::vector<MonitorInfo> monitors;
    ASSERT_TRUE(ReadMonitors(connection.get(), RootOf(connection.get()), monitors));
    EXPECT_EQ(monitors, (std::vector<MonitorInfo>{{{0, 0, 640, 480}, MONITORINFOF_PRIMARY}}));
    EXPECT_FALSE(ReadMonitors(nullptr, 0, monitors)) << "no server to ask";
}

}  // namespace
}  // namespace kalupa
