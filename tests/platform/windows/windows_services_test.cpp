/*
 * Holds the Windows services against what the system itself reports: memory, handle tables, logon
 * name, error texts, screen and monitors, and the mutex that marks a program folder as in use.
 * Most tests ask the service and then Windows directly, and compare the two. The handle table test
 * feeds in counts instead, so its percentages are exact. The mutex tests depend on the order in
 * which holders are made and released, as each holder learns at its making whether another was
 * there first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
    // The load is itself a percentage, so 5 points here match the twentieth of total memory
    // allowed above.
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

// The rows fit tables of 65536 handles, with the free share rounded down: 655 taken leaves 64881 *
// 100 / 65536 = 99, and 656 taken leaves 98. System takes the lower of the other two figures, and
// a count beyond the table stops at 0 instead of going negative.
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
        // Takes the place of the system's count. It holds row by reference, so tables must not
        // outlive this pass of the loop.
        HandleTables tables([&](std::uint32_t table) {
            EXPECT_TRUE(table == GR_GDIOBJECTS || table == GR_USEROBJECTS) << table;
            return table == GR_GDIOBJECTS ? row.gdiUsed : row.userUsed;
        });
        EXPECT_EQ(tables.FreePercent(kResourceSystem), row.system) << row.name;
        EXPECT_EQ(tables.FreePercent(kResourceGdi), row.gdi) << row.name;
        EXPECT_EQ(tables.FreePercent(kResourceUser), row.user) << row.name;
        // A kind that is none of the three gives 100 even in the last row, where both tables are
        // full.
        EXPECT_EQ(tables.FreePercent(3), 100) << row.name;
    }
    // Five taken of zero: the size has to be checked before the division.
    EXPECT_EQ(FreePercentOfTable(5, 0), 100) << "a table of no size";
}

TEST(WindowsSession, TheLogonNameInUtf8) {
    wchar_t wide[300];
    DWORD length = 300;
    ASSERT_TRUE(GetUserNameW(wide, &length));
    // On success GetUserNameW counts the closing NUL in length, so the name itself is one shorter.
    std::string expected = Utf8FromUtf16(std::wstring_view(wide, length - 1));
    ASSERT_FALSE(expected.empty());

    WindowsSession session;
    char buffer[128];
    std::memset(buffer, 0, sizeof buffer);
    std::uint32_t size = sizeof buffer;
    ASSERT_NE(session.GetUserNameA(buffer, size), 0);
    EXPECT_EQ(std::string(buffer), expected);
    // The size comes back with the NUL counted, in bytes of UTF-8 and not in UTF-16 units.
    EXPECT_EQ(size, expected.size() + 1);

    char tooSmall[4] = {'x', 'x', 'x', 'x'};
    size = static_cast<std::uint32_t>(expected.size());  // no room for the NUL
    ASSERT_LE(expected.size(), 4u);
    EXPECT_EQ(session.GetUserNameA(tooSmall, size), 0);
    // The array has no NUL, so its length is given. The x filling would show even a partly written
    // name.
    EXPECT_EQ(std::string(tooSmall, 4), "xxxx") << "the buffer is left as it was";
}

TEST(WindowsSession, ARefusalIsToldInWindowsWords) {
    // The wording depends on the language of the system, so the expected text is fetched and not
    // written out here.
    const std::string privilege = WindowsSession::SystemMessage(ERROR_PRIVILEGE_NOT_HELD);
    ASSERT_FALSE(privilege.empty()) << "Windows has a message for a missing privilege";
    EXPECT_NE(privilege.back(), '\n');
    EXPECT_EQ(WindowsSession::SystemMessage(0x2FFFFFFF), "") << "a code Windows has no message for";
    struct Case {
        std::uint32_t flags;
        std::uint32_t error;
        std::string told;
    };
    // A reason follows the first sentence after a blank line. With ERROR_SUCCESS, or a code that
    // has no message, the sentence stands alone, without the blank line.
    const Case cases[] = {
        {EWX_LOGOFF, ERROR_SUCCESS, "Windows がログオフの要求を受け付けませんでした。"},
        {EWX_SHUTDOWN, ERROR_PRIVILEGE_NOT_HELD, "Windows が終了の要求を受け付けませんでした。\n\n" + privilege},
        {EWX_SHUTDOWN, 0x2FFFFFFF, "Windows が終了の要求を受け付けませんでした。"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(WindowsSession::RefusalTextFor(row.flags, row.error), row.told) << row.flags << ", " << row.error;
    EXPECT_EQ(WindowsSession().RefusalText(EWX_LOGOFF), cases[0].told) << "before any refusal: no reason to give";
}

TEST(WindowsDisplay, TheScreenIsTheVirtualScreen) {
    WindowsDisplay display;
    // With two monitors 1920 wide side by side, Windows gives 1920 for SM_CXSCREEN, the primary
    // alone; the display must give 3840.
    EXPECT_EQ(display.GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(display.GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    // Starts outside the accepted range, so a call that reports success without filling it in
    // fails below.
    Point pointer{-1, -1};
    ASSERT_NE(display.GetCursorPos(pointer), 0);
    // Windows itself gives negative positions left of or above the primary monitor. Counted from
    // the virtual screen's corner there are none: with its left edge at -1920, -100 becomes 1820.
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
    // Starts from a real monitor, because an empty rectangle at 0, 0 would hide a layout whose
    // left or top edge lies above 0.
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

TEST(InstanceMutex, OneHolderPerProgramFolder) {
    // Folders that do not exist: their mutex is named from their paths.
    auto first = std::make_unique<InstanceMutex>("C:/Tools/kalupa");
    InstanceMutex sameFolderOtherwiseWritten("c:\\TOOLS\\Kalupa\\");
    // Shares its whole beginning with the first path, so a name made from only part of the path
    // would clash.
    InstanceMutex elsewhere("C:/Tools/kalupa-2");
    EXPECT_FALSE(first->HeldElsewhere());
    EXPECT_TRUE(sameFolderOtherwiseWritten.HeldElsewhere()) << "Windows folders ignore case and separators";
    EXPECT_FALSE(elsewhere.HeldElsewhere());
    // sameFolderOtherwiseWritten still has the mutex open, so releasing the first holder does not
    // free the folder.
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
    std::wstring name = InstanceMutex::FolderTextName("C:/Tools/kalupa");
    EXPECT_EQ(name.rfind(L"Local\\kalupa-", 0), 0u);
    // The prefix is 13 characters, so each name has 29, however long the folder's path is.
    EXPECT_EQ(name.size(), std::wstring(L"Local\\kalupa-").size() + 16);
    // The search starts at 6, just past the backslash of "Local\". Windows allows no other
    // backslash in the name of a mutex.
    EXPECT_EQ(name.find(L'\\', 6), std::wstring::npos) << "the folder's separators do not reach the name";
    EXPECT_EQ(InstanceMutex::FolderTextName("D:/夕焼け"), InstanceMutex::FolderTextName("d:\\夕焼け\\"));
    EXPECT_NE(InstanceMutex::FolderTextName("D:/夕焼け"), InstanceMutex::FolderTextName("D:/朝焼け"));
    // With no folder to open there is no identity to read, so the name falls back to the path's
    // text.
    EXPECT_EQ(InstanceMutex::MutexName("C:/Tools/kalupa"), name) << "a folder that cannot be opened";
}

// A real folder in the temporary folder, removed at the end of the test.
class RealFolder {
public:
    explicit RealFolder(const std::wstring& name) {
        wchar_t temporary[MAX_PATH];
        GetTempPathW(MAX_PATH, temporary);
        // GetTempPathW ends its path with a backslash, so the name follows directly. The process
        // id keeps test runs at the same time apart.
        path_ = std::wstring(temporary) + name + L" " + std::to_wstring(GetCurrentProcessId());
        // Fails if the folder already exists, so Created() also tells that the folder is new.
        created_ = CreateDirectoryW(path_.c_str(), nullptr) != 0;
    }
    ~RealFolder() { RemoveDirectoryW(path_.c_str()); }
    // A copy would remove the same folder a second time, while the other object still counted on
    // it.
    RealFolder(const RealFolder&) = delete;
    RealFolder& operator=(const RealFolder&) = delete;
    bool Created() const { return created_; }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    bool created_ = false;
};

TEST(InstanceMutex, OneFolderHasOneMutexWhicheverPathReachesIt) {
    // Declared before the holders, so it is destroyed after them and the folder outlasts their use
    // of it.
    RealFolder folder(L"kalupa program folder");
    ASSERT_TRUE(folder.Created());
    InstanceMutex holder(Utf8FromUtf16(folder.Path()));
    ASSERT_FALSE(holder.HeldElsewhere());
    // Makes sure the paths below are tested against the folder's identity; equal names would mean
    // the text was used.
    ASSERT_NE(InstanceMutex::MutexName(Utf8FromUtf16(folder.Path())),
              InstanceMutex::FolderTextName(Utf8FromUtf16(folder.Path())))
        << "a folder that exists is named by its identity";

    std::wstring capitals = folder.Path();
    CharUpperBuffW(capitals.data(), static_cast<DWORD>(capitals.size()));
    std::wstring forwardSlashes = folder.Path();
    for (wchar_t& c : forwardSlashes)
        if (c == L'\\') c = L'/';
    struct Path {
        const char* how;
        std::wstring path;
    };
    std::vector<Path> paths = {
        {"in capitals, with forward slashes", capitals},
        {"with forward slashes and a separator at the end", forwardSlashes + L"/"},
        {"through a sub-folder and ..", folder.Path() + L"\\sub\\.."},
        {"with the \\\\?\\ prefix", L"\\\\?\\" + folder.Path()},
    };
    // Volumes made without 8.3 names give the long name back; Wine always has
    // a short one.
    wchar_t shortName[MAX_PATH];
    DWORD shortLength = GetShortPathNameW(folder.Path().c_str(), shortName, MAX_PATH);
    ASSERT_GT(shortLength, 0u);
    // When the buffer is too small the call returns the size it needs, so only a smaller result
    // means that shortName was filled.
    ASSERT_LT(shortLength, static_cast<DWORD>(MAX_PATH));
    if (std::wstring(shortName, shortLength) != folder.Path())
        paths.push_back({"by its 8.3 short name", std::wstring(shortName, shortLength)});
    for (const Path& row : paths) {
        // Released at the end of each pass; holder alone keeps the mutex alive from one path to
        // the next.
        InstanceMutex second(Utf8FromUtf16(row.path));
        EXPECT_TRUE(second.HeldElsewhere()) << row.how << ": " << Utf8FromUtf16(row.path);
    }

    RealFolder otherFolder(L"kalupa other folder");
    ASSERT_TRUE(otherFolder.Created());
    InstanceMutex elsewhere(Utf8FromUtf16(otherFolder.Path()));
    EXPECT_FALSE(elsewhere.HeldElsewhere()) << "another folder has a mutex of its own";
}

}  // namespace
}  // namespace kalupa
