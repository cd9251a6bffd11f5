/*
 * Drives real windows through the Win32 toolkit and checks what they paint, where they sit and how
 * they answer messages. One toolkit, made in main, is shared through a pointer; the session tests
 * make their own, as they end it. Win32System adapts the shared toolkit to the ToolkitContract
 * suite, while the other tests look at handles, styles and dialogs directly. SendMessageW returns
 * once the window has handled the message, but posted messages and timers need a running loop:
 * RunUntil, DeliverWaitingMessages or a modal dialog.
 */
#include "platform/win32/win32_toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "about/form2.h"
#include "gauge/form1.h"
#include "platform/win32/picture_file.h"
#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_window.h"
#include "platform/windows/utf16_text.h"
#include "tests/support/fake_services.h"
#include "tests/platform/toolkit/toolkit_contract.h"
#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

// Null until main points it at its own toolkit, before any test runs; the tests use it without
// checking and do not own it.
Win32Toolkit* toolkit = nullptr;

// What the window paints, asked of it the way the system's PrintWindow does.
testing::Pixels Grab(Window& window) {
    // The cast is unchecked, so the window has to be one that a Win32Toolkit made.
    HWND hwnd = static_cast<Win32Window&>(window).Hwnd();
    RECT client{};
    GetClientRect(hwnd, &client);
    testing::Pixels image{client.right, client.bottom, {}};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    // A negative height asks for a top-down bitmap, so the first pixel in memory is the top-left
    // one; with a positive height the rows would come bottom first.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // GDI may batch its drawing, so it is flushed before the bitmap's memory is read directly.
    GdiFlush();
    auto* first = static_cast<std::uint32_t*>(bits);
    // At 32 bits a pixel the rows need no padding, so width times height values lie in one
    // unbroken run.
    image.rgb.assign(first, first + static_cast<std::size_t>(image.width) * image.height);
    // The top byte carries no colour here and may hold anything; masking it makes 0xFF102030 and
    // 0x00102030 compare equal.
    for (std::uint32_t& pixel : image.rgb) pixel &= 0xFFFFFF;
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one goes back first.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return image;
}

// Runs the message loop until done or, so that a broken timer fails the test
// instead of hanging it, ten seconds have passed; a system timer wakes the
// loop to look. False when the time ran out.
bool RunUntil(const std::function<bool()>& done) {
    ULONGLONG giveUp = GetTickCount64() + 10000;
    UINT_PTR wake = SetTimer(nullptr, 0, 500, nullptr);
    toolkit->RunMessagesUntil([&] { return done() || GetTickCount64() > giveUp; }, nullptr);
    KillTimer(nullptr, wake);
    // Asks once more rather than reporting why the loop stopped, so a condition met just at the
    // deadline still counts. This means done is called many times and must not depend on being
    // called once.
    return done();
}

// The Win32 toolkit for the shared suite: its pixels as the window paints
// them, and presses as the window's messages.
struct Win32System {
    static WindowToolkit& Toolkit() { return *toolkit; }
    static testing::Pixels Grab(Window& window) { return kalupa::Grab(window); }
    static bool RunUntil(const std::function<bool()>& done) { return kalupa::RunUntil(done); }
    static void Press(Window& window, const MouseEvent& at, bool doubleClick) {
        struct Messages {
            std::int16_t button;
            UINT down, doubleClick;
            WPARAM key;
        };
        const Messages table[] = {{kButtonLeft, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, MK_LBUTTON},
                                  {kButtonRight, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, MK_RBUTTON},
                                  {kButtonMiddle, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, MK_MBUTTON}};
        // The button has to be one of the three in the table, since the entry found is used at
        // once.
        const Messages* messages = std::find_if(std::begin(table), std::end(table),
                                                [&](const Messages& m) { return m.button == at.button; });
        WPARAM keys = messages->key;
        if (at.shift & kShiftMask) keys |= MK_SHIFT;
        if (at.shift & kCtrlMask) keys |= MK_CONTROL;
        // Fractions are cut off, then x goes into the low word and y into the high word, as mouse
        // messages carry them: 10.7, 5.2 is sent as 10, 5.
        const LPARAM position = MAKELPARAM(static_cast<int>(at.x), static_cast<int>(at.y));
        SendMessageW(static_cast<Win32Window&>(window).Hwnd(), doubleClick ? messages->doubleClick : messages->down,
                     keys, position);
    }
    static std::size_t MonitorCount() { return static_cast<std::size_t>(GetSystemMetrics(SM_CMONITORS)); }
    // Windows puts the primary monitor's top-left at the origin, and gives
    // its size in device pixels.
    static MonitorArea PrimaryMonitorPixels() {
        // Turns device pixels into the toolkit's logical ones: a screen 1920 pixels wide at a
        // scale of 1.5 is 1280 wide.
        const double scale = toolkit->PositionScale();
        return {0, 0, GetSystemMetrics(SM_CXSCREEN) / scale, GetSystemMetrics(SM_CYSCREEN) / scale, true};
    }
    static std::vector<std::string> MenuItems(Menu& menu) {
        // The menu is built for this call alone and attached to no window, so it is destroyed
        // below once its items are read.
        HMENU built = static_cast<Win32Menu&>(menu).Build();
        std::vector<std::string> items;
        for (int index = 0; index < GetMenuItemCount(built); ++index) {
            wchar_t text[64] = {};
            GetMenuStringW(built, index, text, 64, MF_BYPOSITION);
            // A separator has no text of its own, so it is listed as "-" to keep its place in the
            // order.
            items.push_back(GetMenuState(built, index, MF_BYPOSITION) & MF_SEPARATOR ? "-" : Utf8FromUtf16(text));
        }
        DestroyMenu(built);
        return items;
    }
};

}  // namespace

namespace testing {
// Runs each test of the shared suite with Win32System as its type, so the suite reaches the
// toolkit, the pixels, the presses and the menus only through those static functions.
INSTANTIATE_TYPED_TEST_SUITE_P(OnWin32, ToolkitContract, Win32System);
}  // namespace testing

namespace {

TEST(Win32Windows, TheGaugeIsAPopupWindowWithoutATaskbarButton) {
    testing::GaugeOn gauge(*toolkit);
    HWND hwnd = static_cast<Win32Window&>(gauge.form.window()).Hwnd();
    RECT client{};
    GetClientRect(hwnd, &client);
    // Sizes are given in twips, 15 to a pixel, so the client area is 111 by 55. It equals the
    // window's whole size because there is no frame.
    EXPECT_EQ(client.right, 1665 / 15);
    EXPECT_EQ(client.bottom, 825 / 15);
    auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    EXPECT_TRUE(style & WS_POPUP);
    // No frame and no title bar; the minimise box it has shows nothing
    // without one (it lets an X window manager's minimise reach it under Wine).
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX));
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "a tool window gets no taskbar button";
    EXPECT_EQ(reinterpret_cast<HWND>(gauge.form.window().Handle()), hwnd) << "the services get the real handle";
}

TEST(Win32Windows, ADisplayChangeBringsBackAGaugeNoMonitorShows) {
    testing::GaugeOn gauge(*toolkit);
    HWND hwnd = static_cast<Win32Window&>(gauge.form.window()).Hwnd();
    // A billion twips is over 66 million pixels, far beyond any monitor, so the gauge starts out
    // of sight.
    gauge.form.window().Move(1e9, 1e9);
    // Sent rather than posted, so the window has already reacted when its rectangle is read below.
    // The 32 is the colour depth and the last argument the screen size, as the system passes them.
    SendMessageW(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    RECT window{};
    GetWindowRect(hwnd, &window);
    MONITORINFO primary{};
    primary.cbSize = sizeof primary;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary));
    const RECT& area = primary.rcMonitor;
    EXPECT_TRUE(window.left >= area.left && window.top >= area.top && window.right <= area.right &&
                window.bottom <= area.bottom)
        << window.left << "," << window.top << " on the primary monitor";
    // Being inside the monitor is not enough, as the top-left corner would pass too: on a 1920 by
    // 1080 screen the left edge must lie past 960 and the top past 540.
    EXPECT_GT(window.left, (area.left + area.right) / 2) << "near its bottom-right corner";
    EXPECT_GT(window.top, (area.top + area.bottom) / 2);
}

// Headers that claim a size and hold no pixels.
std::string GifHeader(int width, int height) {
    std::string header = "GIF89a";
    // GIF stores width before height, low byte first: 4097 is 0x1001 and becomes the bytes 0x01,
    // 0x10.
    for (int value : {width, height}) {
        header += static_cast<char>(value & 0xFF);
        header += static_cast<char>(value >> 8);
    }
    return header + std::string(3, '\0');
}

// A start marker, an APP0 segment of 16 bytes and a start-of-frame segment.
std::string JpegHeader(unsigned char frameMarker, int width, int height) {
    std::string header = "\xFF\xD8\xFF\xE0";
    // Strings with zero bytes are built with an explicit length, as a plain literal would end at
    // the first zero. The segment's 16 bytes count the two of the length itself, then "JFIF" and
    // ten zeros.
    header += std::string("\x00\x10", 2) + "JFIF" + std::string(10, '\0');
    header += '\xFF';
    header += static_cast<char>(frameMarker);
    header += std::string("\x00\x11\x08", 3);
    // JPEG puts height before width and the high byte first, the reverse of GIF on both counts: a
    // height of 4096 is 0x10, 0x00 and a width of 8192 is 0x20, 0x00.
    for (int value : {height, width}) {
        header += static_cast<char>(value >> 8);
        header += static_cast<char>(value & 0xFF);
    }
    return header + std::string(12, '\0');
}

TEST(Win32Pictures, PicturesDeclaredLargerThanASkinAreRefusedBeforeDecoding) {
    testing::TemporaryFolder folder;
    std::ofstream(folder.File("huge.gif"), std::ios::binary) << GifHeader(4097, 4096);
    std::ofstream(folder.File("huge.jpg"), std::ios::binary) << JpegHeader(0xC0, 8192, 4096);
    auto window = toolkit->CreateWindow(WindowStyle{});
    // A good picture goes in first, so that the comparison after the refusals has something to
    // lose.
    ASSERT_TRUE(window->SetPicture(testing::CommittedPicture("small.gif")));
    testing::Pixels before = Grab(*window);
    for (const char* name : {"huge.gif", "huge.jpg"}) EXPECT_FALSE(window->SetPicture(folder.File(name))) << name;
    EXPECT_EQ(Grab(*window).rgb, before.rgb) << "the old picture stays";
}

// Empties this thread's queue and returns, where GetMessageW would wait for the next message.
// Messages that handlers post meanwhile are delivered too.
void DeliverWaitingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

TEST(Win32Windows, NoRequestResizesMaximisesOrMinimisesAWindow) {
    auto window = toolkit->CreateWindow(WindowStyle{});
    window->Move(1500, 3000, 1665, 825);
    window->Show();
    HWND hwnd = static_cast<Win32Window&>(*window).Hwnd();
    // Whatever showing the window queued is dealt with before its rectangle is recorded, so a late
    // change is not blamed on the first request.
    DeliverWaitingMessages();
    RECT before{};
    GetWindowRect(hwnd, &before);
    struct Request {
        const char* name;
        void (*ask)(HWND);
    };
    // The lambdas capture nothing, so they convert to the plain function pointers that Request
    // holds. The last one asks for 400 by 300 pixels where the window is 111 by 55.
    const Request requests[] = {
        {"maximise from the system menu", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }},
        {"minimise from the system menu", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
        {"size from the system menu", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_SIZE, 0); }},
        {"ShowWindow maximised", [](HWND w) { ShowWindow(w, SW_MAXIMIZE); }},
        {"ShowWindow minimised", [](HWND w) { ShowWindow(w, SW_MINIMIZE); }},
        {"SetWindowPos with a size",
         [](HWND w) { SetWindowPos(w, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); }},
    };
    for (const Request& request : requests) {
        request.ask(hwnd);
        // A request may take effect through messages it leaves in the queue, so these are handled
        // before the window is measured.
        DeliverWaitingMessages();
        RECT after{};
        GetWindowRect(hwnd, &after);
        EXPECT_EQ(std::vector<LONG>({after.left, after.top, after.right, after.bottom}),
                  std::vector<LONG>({before.left, before.top, before.right, before.bottom}))
            << request.name;
        EXPECT_FALSE(IsIconic(hwnd)) << request.name;
        EXPECT_FALSE(IsZoomed(hwnd)) << request.name;
        EXPECT_TRUE(IsWindowVisible(hwnd)) << request.name;
    }
}

// GetForegroundWindow can return null while no window is in front, and that counts as not ours.
bool OwnWindow(HWND window) {
    DWORD process = 0;
    return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

TEST(Win32Windows, ShowingAndSetFocusFromTheBackgroundTakeNoForeground) {
    auto window = toolkit->CreateWindow(WindowStyle{});
    window->Move(3000, 3000, 1665, 825);
    // Shown and hidden once beforehand, so that the Show under test brings back an existing window
    // rather than showing it for the first time.
    window->Show();
    window->Hide();
    // The desktop window is another process's (Wine's explorer); whatever is
    // in front now (other programs run beside the tests), none of ours is.
    SetForegroundWindow(GetDesktopWindow());
    DeliverWaitingMessages();
    // Stops here if one of our windows is still in front, since the check at the end would then
    // prove nothing about Show and SetFocus.
    ASSERT_FALSE(OwnWindow(GetForegroundWindow()));
    // As the screen's edge shows the gauge again.
    window->Show();
    window->SetFocus();
    DeliverWaitingMessages();
    EXPECT_TRUE(window->Visible());
    EXPECT_FALSE(OwnWindow(GetForegroundWindow()));
}

// The About box, a dialog whose keys go through the modal loop, closed by a
// tick of its owner's (that ticks arrive meanwhile is the shared suite's):
// the owner takes input again, and a stopped timer ticks no more.
TEST(Win32Timers, AModalDialogClosedByATickGivesItsOwnerInputBackAndAStoppedTimerStaysStill) {
    auto owner = toolkit->CreateWindow(WindowStyle{});
    owner->Move(0, 0, 1665, 825);
    Timer& timer = owner->AddTimer(10);
    testing::FakeServices services;
    Form2 about(services, *toolkit);
    int ticks = 0;
    timer.OnTimer = [&] {
        // Equality rather than "at least" makes the tick unload the dialog only once. The handler
        // runs inside the loop of about.Show below, which blocks this function until then.
        if (++ticks == 3) about.Unload();
    };
    about.Show(*owner);  // returns once a tick has unloaded it
    // Exactly three: Show has to return before a fourth tick is handled.
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(about.IsOpen());
    EXPECT_TRUE(IsWindowEnabled(static_cast<Win32Window&>(*owner).Hwnd())) << "the owner takes input again";

    static_cast<Win32Timer&>(timer).Stop();
    int ticksWhenStopped = ticks;
    int otherTicks = 0;
    // The second timer has the same 10 ms interval, so its five ticks show that the loop ran and
    // that time enough passed for the stopped one to have ticked.
    owner->AddTimer(10).OnTimer = [&] { ++otherTicks; };
    RunUntil([&] { return otherTicks >= 5; });
    // RunUntil also returns when its time is up, so the count is checked; exactly five needs the
    // loop to look at its condition between ticks.
    EXPECT_EQ(otherTicks, 5);
    EXPECT_EQ(ticks, ticksWhenStopped) << "a stopped timer does not tick";
}

TEST(Win32ToolkitFacts, TheProgramFolderHasForwardSlashes) {
    struct Case {
        const char* program;
        const char* folder;
    };
    // A program in a drive's root keeps the slash, "C:/", because "C:" alone means the current
    // folder of that drive; elsewhere the folder ends without one. The two slashes that start a
    // network path are kept.
    for (Case row : {Case{"C:\\Program Files\\kalupa\\kalupa.exe", "C:/Program Files/kalupa"},
                     Case{"C:\\kalupa.exe", "C:/"}, Case{"\\\\server\\share\\kalupa.exe", "//server/share"},
                     Case{"D:\\夕焼け\\kalupa.exe", "D:/夕焼け"}})
        EXPECT_EQ(FolderOfProgram(row.program), row.folder) << row.program;
    // Where the test program lies varies between machines, so only the kind of slash is checked.
    std::string own = toolkit->AppPath();
    EXPECT_EQ(own.find('\\'), std::string::npos) << own;
}

// What a message box of the program showed, read by another thread while
// it was open; the box is then answered with its OK button.
struct SeenBox {
    bool found = false;
    HWND owner = nullptr;
    std::wstring text;
    HICON icon = nullptr;
    std::vector<int> buttons;
    // Starts as the value the test rejects, so it turns false only if the reader saw the window
    // disabled.
    bool programTookInput = true;
};

// The show function blocks the calling thread until the box is answered, so the reader must be
// started first. It alone writes to the result while it runs, and the result is used only after
// join, so no lock is needed.
SeenBox SeenWhile(HWND programWindow, const std::function<void()>& show) {
    SeenBox seen;
    std::thread reader([&seen, programWindow] {
        HWND box = nullptr;
        // The box is made hidden and shown once it is laid out.
        for (ULONGLONG giveUp = GetTickCount64() + 20000; !box && GetTickCount64() < giveUp; Sleep(20)) {
            // "#32770" is the system's window class for dialogs, message boxes among them. A box
            // found before it is visible is forgotten again, so the loop looks anew 20 ms later.
            box = FindWindowW(L"#32770", L"Kalupa");
            if (box && !IsWindowVisible(box)) box = nullptr;
        }
        if (!box) return;
        seen.found = true;
        seen.programTookInput = IsWindowEnabled(programWindow);
        seen.owner = GetWindow(box, GW_OWNER);
        // The callback has to be a plain function, so the lambda captures nothing and gets the
        // result through the LPARAM. Returning TRUE goes on to the next child, also after a hidden
        // one.
        EnumChildWindows(
            box,
            [](HWND child, LPARAM into) -> BOOL {
                auto& seen = *reinterpret_cast<SeenBox*>(into);
                wchar_t kind[32] = {};
                GetClassNameW(child, kind, 32);
                if (!IsWindowVisible(child)) return TRUE;
                if (std::wstring(kind) == L"Button") seen.buttons.push_back(GetDlgCtrlID(child));
                if (std::wstring(kind) == L"Static") {
                    if (GetWindowLongPtrW(child, GWL_STYLE) & SS_ICON) {
                        seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
                    } else {
                        wchar_t text[1024] = {};
                        GetWindowTextW(child, text, 1024);
                        // An empty label is passed over, so that it cannot replace the message
                        // already read.
                        if (*text) seen.text = text;
                    }
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&seen));
        // Posted, not sent, so the reader need not wait while the box's own thread handles the OK
        // and closes it, which lets the show function return.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    show();
    reader.join();
    return seen;
}

TEST(Win32Messages, AFailedSaveIsToldInAWarningOfItsOwn) {
    struct Case {
        UnsavedSetting what;
        const char* settingsPath;
        const wchar_t* text;
    };
    // Paths go in with forward slashes and must be shown with backslashes, both for a drive and
    // for a network share, whose leading pair is kept.
    const Case cases[] = {
        {UnsavedSetting::Position, "C:/Users/kiri/kalupa/Kalupa.ini",
         L"ウィンドウの位置を保存できませんでした。\n\nC:\\Users\\kiri\\kalupa\\Kalupa.ini に書き込めません。"},
        {UnsavedSetting::Skin, "//server/share/夕焼け/Kalupa.ini",
         L"壁紙を保存できませんでした。\n\n\\\\server\\share\\夕焼け\\Kalupa.ini に書き込めません。"},
    };
    auto window = toolkit->CreateWindow(WindowStyle{});
    window->Move(1500, 3000, 1665, 825);
    window->Show();
    HWND hwnd = static_cast<Win32Window&>(*window).Hwnd();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.settingsPath);
        SeenBox seen = SeenWhile(hwnd, [&] { toolkit->TellNotSaved(row.what, row.settingsPath); });
        // Without a box the remaining fields hold only their defaults, so the case ends here.
        ASSERT_TRUE(seen.found) << "a box titled Kalupa";
        EXPECT_EQ(seen.text, row.text);
        EXPECT_EQ(seen.owner, nullptr) << "owned by no window, so that it has a taskbar button";
        // System icons are shared, so loading the same one again gives a handle that can be
        // compared directly.
        EXPECT_EQ(seen.icon, LoadIconW(nullptr, MAKEINTRESOURCEW(32515))) << "the system's warning icon";
        EXPECT_EQ(seen.buttons, std::vector<int>{IDOK});
        EXPECT_FALSE(seen.programTookInput) << "the program's windows wait for the box";
        EXPECT_TRUE(IsWindowEnabled(hwnd)) << "and take input again once it is answered";
    }
}

TEST(Win32Session, TheEndOfTheSessionUnloadsEveryWindow) {
    // A toolkit of its own, since this one ends.
    Win32Toolkit ending(ProgramFacts{});
    auto first = ending.CreateWindow(WindowStyle{});
    auto second = ending.CreateWindow(WindowStyle{});
    int unloads = 0;
    first->OnUnload = [&] { ++unloads; };
    second->OnUnload = [&] { ++unloads; };
    HWND hwnd = static_cast<Win32Window&>(*first).Hwnd();
    // A nonzero answer agrees to the end of the session; the windows must stay loaded until
    // WM_ENDSESSION confirms it.
    EXPECT_TRUE(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF)) << "the session may end";
    EXPECT_EQ(unloads, 0) << "asking is not ending";
    // Only the first window gets the message, yet both must unload: one window's notice ends the
    // whole toolkit.
    SendMessageW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(unloads, 2);
    EXPECT_TRUE(ending.Ended());
    MSG quit;
    // Looks for the quit message and also removes it; left in this thread's queue, it could end
    // the message loop of a later test.
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the message loop ends";
}

TEST(Win32Session, ACancelledEndOfTheSessionLeavesEverythingAsItWas) {
    // Covers a logoff and a plain zero, which the system sends for a shutdown or restart.
    for (LPARAM kind : {static_cast<LPARAM>(ENDSESSION_LOGOFF), static_cast<LPARAM>(0)}) {
        Win32Toolkit ending(ProgramFacts{});
        auto window = ending.CreateWindow(WindowStyle{});
        int unloads = 0;
        window->OnUnload = [&] { ++unloads; };
        window->Show();
        HWND hwnd = static_cast<Win32Window&>(*window).Hwnd();
        EXPECT_TRUE(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, kind));
        // FALSE says that the session is not ending after all, for example because another program
        // refused.
        SendMessageW(hwnd, WM_ENDSESSION, FALSE, kind);
        EXPECT_EQ(unloads, 0) << kind;
        EXPECT_TRUE(window->Loaded()) << kind;
        EXPECT_TRUE(window->Visible()) << kind;
        EXPECT_FALSE(ending.Ended()) << kind;
        MSG quit;
        EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the message loop goes on";
        // The next end is a real one.
        SendMessageW(hwnd, WM_ENDSESSION, TRUE, kind);
        EXPECT_EQ(unloads, 1) << kind;
        EXPECT_TRUE(ending.Ended()) << kind;
        // Clears the quit message of the real end, which the next round's check for no quit
        // message would otherwise find.
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
}

}  // namespace
}  // namespace kalupa

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Made on the main thread, where the tests run their message loops, and alive until every test
    // has finished. The pointer is set before RUN_ALL_TESTS because the tests use it straight
    // away.
    kalupa::Win32Toolkit win32(kalupa::testing::FactsForTheTests());
    kalupa::toolkit = &win32;
    return RUN_ALL_TESTS();
}
