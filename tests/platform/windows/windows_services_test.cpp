#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/windows/handle_tables.h"
#include "platform/windows/instance_mutex.h"
#include "platform/windows/utf16_text.h"
#include "platform/windows/windows_display.h"
#include "platform/windows/windows_resources.h"
#include "platform/windows/windows_session.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {
namespace {

TEST(WindowsResources, MemoryIsWhatGlobalMemoryStatusExSays) {
    WindowsResources resources;
    MemoryStatus status;
    resources.GlobalMemoryStatus(status);
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    EXPECT_EQ(status.dwTotalPhys, memory.ullTotalPhys);
    // The two readings are moments apart; what is free may move a little.
    EXPECT_NEAR(static_cast<double>(status.dwAvailPhys), static_cast<double>(memory.ullAvailPhys),
                memory.ullTotalPhys / 20.0);
    EXPECT_NEAR(status.dwMemoryLoad, memory.dwMemoryLoad, 5);
    if (memory.ullAvailPhys > 0xFFFFFFFFull) {
        EXPECT_GT(status.dwAvailPhys, 0xFFFFFFFFull) << "more than 4 GiB free is not cut to 32 bits";
    }
}

TEST(WindowsResources, FiguresArePercentages) {
    WindowsResources resources;
    for (std::int32_t kind : {kResourceSystem, kResourceGdi, kResourceUser}) {
        std::int32_t free = resources.MyGetFreeSystemResources32(kind);
        EXPECT_GE(free, 0) << "kind " << kind;
        EXPECT_LE(free, 100) << "kind " << kind;
    }
}

TEST(HandleTables, FreeShareOfTheSessionsTables) {
    struct Case {
        const char* name;
        std::uint32_t gdiUsed, userUsed;
        std::int32_t system, gdi, user;
    };
    const Case cases[] = {
        {"no count to be had", 0, 0, 100, 100, 100},
        {"half the GDI table", 32768, 0, 50, 50, 100},
        {"System is the lower of the two", 6553, 13107, 80, 90, 80},
        {"rounded down: 655 taken leaves 99.0 percent", 655, 656, 98, 99, 98},
        {"one handle left is 0 percent", 65535, 1, 0, 0, 99},
        {"more taken than the table holds", 70000, 65536, 0, 0, 0},
    };
    for (const Case& row : cases) {
        HandleTables tables([&](std::uint32_t table) {
            EXPECT_TRUE(table == GR_GDIOBJECTS || table == GR_USEROBJECTS) << table;
            return table == GR_GDIOBJECTS ? row.gdiUsed : row.userUsed;
        });
        EXPECT_EQ(tables.FreePercent(kResourceSystem), row.system) << row.name;
        EXPECT_EQ(tables.FreePercent(kResourceGdi), row.gdi) << row.name;
        EXPECT_EQ(tables.FreePercent(kResourceUser), row.user) << row.name;
        EXPECT_EQ(tables.FreePercent(3), 100) << row.name;
    }
    EXPECT_EQ(FreePercentOfTable(5, 0), 100) << "a table of no size";
}

TEST(WindowsSession, TheLogonNameInUtf8) {
    wchar_t wide[300];
    DWORD length = 300;
    ASSERT_TRUE(GetUserNameW(wide, &length));
    std::string expected = Utf8FromUtf16(std::wstring_view(wide, length - 1));
    ASSERT_FALSE(expected.empty());

    WindowsSession session;
    char buffer[128];
    std::memset(buffer, 0, sizeof buffer);
    std::uint32_t size = sizeof buffer;
    ASSERT_NE(session.GetUserNameA(buffer, size), 0);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(size, expected.size() + 1);

    char tooSmall[4] = {'x', 'x', 'x', 'x'};
    size = static_cast<std::uint32_t>(expected.size());  // no room for the NUL
    ASSERT_LE(expected.size(), 4u);
    EXPECT_EQ(session.GetUserNameA(tooSmall, size), 0);
    EXPECT_EQ(std::string(tooSmall, 4), "xxxx") << "the buffer is left as it was";
}

TEST(WindowsDisplay, TheScreenIsTheVirtualScreen) {
    WindowsDisplay display;
    EXPECT_EQ(display.GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(display.GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    Point pointer{-1, -1};
    ASSERT_NE(display.GetCursorPos(pointer), 0);
    EXPECT_GE(pointer.x, 0);
    EXPECT_LT(pointer.x, display.GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GE(pointer.y, 0);
    EXPECT_LT(pointer.y, display.GetSystemMetrics(SM_CYSCREEN));
}

TEST(WindowsDisplay, TheMonitorsFromTheVirtualScreensCorner) {
    WindowsDisplay display;
    std::vector<MonitorInfo> monitors;
    ASSERT_NE(display.EnumDisplayMonitors(monitors), 0);
    ASSERT_FALSE(monitors.empty());
    int primaries = 0;
    Rect all = monitors.front().rcMonitor;
    for (const MonitorInfo& monitor : monitors) {
        if (monitor.dwFlags & MONITORINFOF_PRIMARY) ++primaries;
        all = {std::min(all.left, monitor.rcMonitor.left), std::min(all.top, monitor.rcMonitor.top),
               std::max(all.right, monitor.rcMonitor.right), std::max(all.bottom, monitor.rcMonitor.bottom)};
    }
    EXPECT_EQ(primaries, 1);
    // Together they make the virtual screen, in the pixels the pointer's position is given in.
    EXPECT_EQ(all, (Rect{0, 0, display.GetSystemMetrics(SM_CXSCREEN), display.GetSystemMetrics(SM_CYSCREEN)}));
}

TEST(WindowsDisplay, TopmostWithoutMovingOrActivating) {
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 30, 40, 50, 20, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    WindowsDisplay display;
    EXPECT_NE(display.SetWindowPos(reinterpret_cast<WindowHandle>(window), reinterpret_cast<WindowHandle>(HWND_TOPMOST),
                                   0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE),
              0);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right - rect.left, 50);
    DestroyWindow(window);
}

TEST(InstanceMutex, OneHolderPerProgramFolder) {
    auto first = std::make_unique<InstanceMutex>("C:/Tools/kalupa");
    InstanceMutex sameFolderOtherwiseWritten("c:\\TOOLS\\Kalupa\\");
    InstanceMutex elsewhere("C:/Tools/kalupa-2");
    EXPECT_FALSE(first->HeldElsewhere());
    EXPECT_TRUE(sameFolderOtherwiseWritten.HeldElsewhere()) << "Windows folders ignore case and separators";
    EXPECT_FALSE(elsewhere.HeldElsewhere());
    first.reset();
    InstanceMutex later("C:/Tools/kalupa");
    EXPECT_TRUE(later.HeldElsewhere()) << "the second holder keeps it";
}

TEST(InstanceMutex, TheMutexGoesWithItsLastHolder) {
    auto holder = std::make_unique<InstanceMutex>("D:/kalupa");
    EXPECT_FALSE(holder->HeldElsewhere());
    holder.reset();
    InstanceMutex next("D:/kalupa");
    EXPECT_FALSE(next.HeldElsewhere());
}

TEST(InstanceMutex, NamesInTheSessionsNamespace) {
    std::wstring name = InstanceMutex::MutexName("C:/Tools/kalupa");
    EXPECT_EQ(name.rfind(L"Local\\kalupa-", 0), 0u);
    EXPECT_EQ(name.size(), std::wstring(L"Local\\kalupa-").size() + 16);
    EXPECT_EQ(name.find(L'\\', 6), std::wstring::npos) << "the folder's separators do not reach the name";
    EXPECT_EQ(InstanceMutex::MutexName("D:/夕焼け"), InstanceMutex::MutexName("d:\\夕焼け\\"));
    EXPECT_NE(InstanceMutex::MutexName("D:/夕焼け"), InstanceMutex::MutexName("D:/朝焼け"));
}

}  // namespace
}  // namespace kalupa
