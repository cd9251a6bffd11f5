/*
 * Checks the percent-free figures and the memory record, first with no X connection and then
 * against a private X server. The server's client limit is fixed, so the GDI figure can be checked
 * exactly, while figures that depend on the machine are only checked for range.
 */
#include "platform/linux/linux_resources.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "tests/support/xvfb_server.h"

namespace kalupa {
namespace testing {
namespace {

TEST(LinuxResources, UnknownKindsAreFullyFree) {
    LinuxResources resources(nullptr);
    EXPECT_EQ(resources.MyGetFreeSystemResources32(3), 100);
    EXPECT_EQ(resources.MyGetFreeSystemResources32(-1), 100);
}

TEST(LinuxResources, NoDisplayConnectionLeavesGdiFullyFree) {
    LinuxResources resources(nullptr);
    EXPECT_EQ(resources.MyGetFreeSystemResources32(kResourceGdi), 100);
}

TEST(LinuxResources, RealFiguresAreSane) {
    XvfbServer server({"-maxclients", "64"});
    ASSERT_TRUE(server.IsRunning());
    xcb_connection_t* connection = xcb_connect(server.Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    {
        // The inner scope destroys the resources before their connection is closed. The exact
        // figure below is 62 * 100 / 64 = 96.875 with the fraction dropped.
        LinuxResources resources(connection);
        // The private server holds its own client and ours: 62 of 64 free.
        EXPECT_EQ(resources.MyGetFreeSystemResources32(kResourceGdi), 96);
        const std::int32_t user = resources.MyGetFreeSystemResources32(kResourceUser);
        EXPECT_GE(user, 0);
        EXPECT_LE(user, 100);
        const std::int32_t system = resources.MyGetFreeSystemResources32(kResourceSystem);
        EXPECT_GE(system, 0);
        EXPECT_LE(system, 96);

        MemoryStatus status;
        // An impossible percentage, so the upper bound below passes only if the call overwrites
        // it.
        status.dwMemoryLoad = 999;
        resources.GlobalMemoryStatus(status);
        EXPECT_GT(status.dwTotalPhys, 0u);
        EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
        EXPECT_LE(status.dwMemoryLoad, 100u);
    }
    xcb_disconnect(connection);
}

}  // namespace
}  // namespace testing
}  // namespace kalupa
