#include "platform/win32/win32_toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "about/form2.h"
#include "gauge/form1.h"
#include "platform/win32/picture_file.h"
#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_file_list.h"
#include "platform/win32/win32_window.h"
#include "platform/windows/utf16_text.h"
#include "tests/support/fake_services.h"
#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

Win32Toolkit* toolkit = nullptr;

// 0x00RRGGBB, the way a 32-bit device-independent bitmap stores a pixel.
constexpr std::uint32_t Rgb(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}
int Red(std::uint32_t pixel) { return (pixel >> 16) & 0xFF; }
int Green(std::uint32_t pixel) { return (pixel >> 8) & 0xFF; }
int Blue(std::uint32_t pixel) { return pixel & 0xFF; }

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; }
    bool White(int x, int y) const { return Pixel(x, y) == Rgb(255, 255, 255); }
};

// What the window paints, asked of it the way the system's PrintWindow does.
Image Grab(Window& window) {
    HWND hwnd = static_cast<Win32Window&>(window).Hwnd();
    RECT client{};
    GetClientRect(hwnd, &client);
    Image image{client.right, client.bottom, {}};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    auto* first = static_cast<std::uint32_t*>(bits);
    image.pixels.assign(first, first + static_cast<std::size_t>(image.width) * image.height);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return image;
}

// The extent of non-white pixels inside [left, right] x [top, bottom]; an
// empty result has right < left.
RECT InkBounds(const Image& image, RECT area) {
    RECT bounds{area.right + 1, area.bottom + 1, area.left - 1, area.top - 1};
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x)
            if (!image.White(x, y)) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x);
                bounds.bottom = std::max<LONG>(bounds.bottom, y);
            }
    return bounds;
}

// The bar colours of the layout, 0x00FF8080 fill and 0x00FFC0C0 border.
constexpr std::uint32_t kBarFill = Rgb(0x80, 0x80, 0xFF);
constexpr std::uint32_t kBarBorder = Rgb(0xC0, 0xC0, 0xFF);

// A bar's length: from x = 4 (60 twips) to its last pixel in fill or border
// colour on any of its four rows. The tests colour the texts black so that no
// text pixel is taken for a bar.
int BarLength(const Image& image, int top) {
    int last = 3;
    for (int y = top; y < top + 4; ++y)
        for (int x = 4; x < image.width; ++x) {
            std::uint32_t pixel = image.Pixel(x, y);
            if (pixel == kBarFill || pixel == kBarBorder) last = std::max(last, x);
        }
    return last - 3;
}

void WriteBmp(const std::string& path, int width, int height, std::uint32_t color) {
    int rowBytes = (width * 3 + 3) / 4 * 4;
    std::string file(54 + static_cast<std::size_t>(rowBytes) * height, '\0');
    auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) put(54 + static_cast<std::size_t>(y) * rowBytes + x * 3, color, 3);
    std::ofstream(path, std::ios::binary) << file;
}

class GaugeOnWin32 : public ::testing::Test {
protected:
    GaugeOnWin32() : form(services.Services(), *toolkit) {
        form.window().Move(0, 0, 1665, 825);
        form.LoadColorInfo("");
    }
    HWND Hwnd() { return static_cast<Win32Window&>(form.window()).Hwnd(); }
    testing::FakeServices services;
    Form1 form;
};

TEST_F(GaugeOnWin32, APopupWindowOfTheGaugeSizeWithoutATaskbarButton) {
    RECT client{};
    GetClientRect(Hwnd(), &client);
    EXPECT_EQ(client.right, 1665 / 15);
    EXPECT_EQ(client.bottom, 825 / 15);
    auto style = static_cast<DWORD>(GetWindowLongPtrW(Hwnd(), GWL_STYLE));
    auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE));
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "a tool window gets no taskbar button";
    EXPECT_EQ(reinterpret_cast<HWND>(form.window().Handle()), Hwnd()) << "the services get the real handle";
}

TEST_F(GaugeOnWin32, ADisplayChangeBringsBackAGaugeNoMonitorShows) {
    form.window().Move(1e9, 1e9);
    SendMessageW(Hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    RECT window{};
    GetWindowRect(Hwnd(), &window);
    MONITORINFO primary{};
    primary.cbSize = sizeof primary;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary));
    const RECT& area = primary.rcMonitor;
    EXPECT_TRUE(window.left >= area.left && window.top >= area.top && window.right <= area.right &&
                window.bottom <= area.bottom)
        << window.left << "," << window.top << " on the primary monitor";
    EXPECT_GT(window.left, (area.left + area.right) / 2) << "near its bottom-right corner";
    EXPECT_GT(window.top, (area.top + area.bottom) / 2);
}

TEST_F(GaugeOnWin32, BarsAreAsLongAsTheirReadings) {
    struct Row {
        std::int32_t system, gdi, user;
        std::uint32_t load;
    };
    form.ColorInfo = {"0", "0", "0", "0", "&H0000FF&"};
    for (Row row : {Row{57, 0, 100, 43}, Row{1, 99, 50, 100}, Row{100, 100, 0, 0}, Row{2, 3, 0, 0}}) {
        services.resources = {row.system, row.gdi, row.user};
        services.memory = {row.load, 8ULL << 30, 1ULL << 30};
        form.Tick();
        Image image = Grab(form.window());
        const int expected[4] = {row.system, row.gdi, row.user, 100 - static_cast<int>(row.load)};
        // Bar tops at 120, 300, 480 and 705 twips.
        const int barTops[4] = {120 / 15, 300 / 15, 480 / 15, 705 / 15};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(BarLength(image, barTops[i]), expected[i]) << "bar " << i << " of row " << row.system;
        }
        if (row.system >= 3) {
            EXPECT_EQ(image.Pixel(5, barTops[0] + 1), kBarFill) << "filled inside its border";
        }
        EXPECT_TRUE(image.White(105, 51)) << "nothing but background beyond the longest bar";
    }
}

TEST_F(GaugeOnWin32, TextsAreDrawnInTheirColours) {
    services.resources = {50, 50, 5};  // USER at 5: System and USER texts in band 0
    services.memory = {50, 8ULL << 30, 1ULL << 30};
    form.ColorInfo[0] = "&H0000FF&";  // pure red
    form.Tick();
    Image image = Grab(form.window());
    bool red = false;
    // The USER value box: 1230, 360 twips, 375 wide.
    for (int y = 24; y <= 31; ++y)
        for (int x = 82; x <= 106; ++x) {
            std::uint32_t pixel = image.Pixel(x, y);
            if (Red(pixel) > 200 && Green(pixel) < 80 && Blue(pixel) < 80) red = true;
        }
    EXPECT_TRUE(red) << "the USER value text is red";
    RECT caption = InkBounds(image, {5, 0, 45, 8});
    EXPECT_GE(caption.right, caption.left) << "the SYSTEM caption has ink";
}

TEST(Win32Labels, ALongTextIsCondensedIntoItsBox) {
    auto window = toolkit->CreateWindow(WindowStyle{});
    window->Move(0, 0, 1665, 825);
    Label& label = window->AddLabel(3, {{48, 39, 59, 17}, "16,777,216KB", 0, Alignment::Right, Font{}, true});
    Image image = Grab(*window);
    RECT ink = InkBounds(image, {0, 0, image.width - 1, image.height - 1});
    ASSERT_GE(ink.right, ink.left);
    EXPECT_GE(ink.left, 48) << "nothing is written over the caption to its left";
    EXPECT_LE(ink.right, 106);
    EXPECT_LE(ink.left, 50) << "the text fills its box from the left edge";
    EXPECT_GE(ink.right, 104) << "and is not cut on the right";
    label.SetCaption("57KB");
    image = Grab(*window);
    ink = InkBounds(image, {0, 0, image.width - 1, image.height - 1});
    EXPECT_GT(ink.left, 70) << "a text that fits is drawn at its natural width, right-aligned";
    EXPECT_GE(ink.right, 104);
}

TEST(Win32Pictures, DrawnAtTheTopLeftAtTheirOwnSize) {
    testing::TemporaryFolder folder;
    WriteBmp(folder.File("small.bmp"), 20, 10, Rgb(10, 200, 30));
    auto window = toolkit->CreateWindow(WindowStyle{});
    window->Move(0, 0, 1665, 825);
    window->AddLabel(0, {{5, 0, 46, 17}, "", 0, Alignment::Left, Font{}, true});
    ASSERT_TRUE(window->SetPicture(folder.File("small.bmp")));
    Image image = Grab(*window);
    EXPECT_EQ(image.Pixel(0, 0), Rgb(10, 200, 30));
    EXPECT_EQ(image.Pixel(19, 9), Rgb(10, 200, 30)) << "a transparent label shows the picture";
    EXPECT_TRUE(image.White(20, 9)) << "not scaled";
    EXPECT_TRUE(image.White(0, 10));
    EXPECT_TRUE(image.White(40, 40)) << "not tiled";

    ASSERT_TRUE(window->SetPicture("pictures/small.gif"));
    image = Grab(*window);
    EXPECT_EQ(image.Pixel(11, 7), Rgb(0, 0, 255));
    EXPECT_TRUE(image.White(12, 7));

    ASSERT_TRUE(window->SetPicture("pictures/large.jpg"));
    image = Grab(*window);
    EXPECT_EQ(image.width, 111);
    EXPECT_EQ(image.height, 55);
    std::uint32_t corner = image.Pixel(110, 54);
    EXPECT_NEAR(Red(corner), 200, 8) << "cut at the window's edges";
    EXPECT_NEAR(Green(corner), 10, 8);
}

// Headers that claim a size and hold no pixels.
std::string BmpHeader(std::uint32_t headerSize, std::int32_t width, std::int32_t height) {
    std::string header(54, '\0');
    auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) header[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    header[0] = 'B';
    header[1] = 'M';
    put(10, 54, 4);
    put(14, headerSize, 4);
    if (headerSize == 12) {
        put(18, static_cast<std::uint32_t>(width), 2);
        put(20, static_cast<std::uint32_t>(height), 2);
    } else {
        put(18, static_cast<std::uint32_t>(width), 4);
        put(22, static_cast<std::uint32_t>(height), 4);
    }
    return header;
}

std::string GifHeader(int width, int height) {
    std::string header = "GIF89a";
    for (int value : {width, height}) {
        header += static_cast<char>(value & 0xFF);
        header += static_cast<char>(value >> 8);
    }
    return header + std::string(3, '\0');
}

// A start marker, an APP0 segment of 16 bytes and a start-of-frame segment.
std::string JpegHeader(unsigned char frameMarker, int width, int height) {
    std::string header = "\xFF\xD8\xFF\xE0";
    header += std::string("\x00\x10", 2) + "JFIF" + std::string(10, '\0');
    header += '\xFF';
    header += static_cast<char>(frameMarker);
    header += std::string("\x00\x11\x08", 3);
    for (int value : {height, width}) {
        header += static_cast<char>(value >> 8);
        header += static_cast<char>(value & 0xFF);
    }
    return header + std::string(12, '\0');
}

TEST(Win32Pictures, DeclaredSizes) {
    struct Case {
        const char* name;
        std::string bytes;
        int width;  // 0: no size
        int height;
    };
    const Case cases[] = {
        {"BMP", BmpHeader(40, 111, 55), 111, 55},
        {"BMP stored top row first", BmpHeader(40, 111, -55), 111, 55},
        {"BMP with the old header", BmpHeader(12, 20, 10), 20, 10},
        {"BMP with no width", BmpHeader(40, 0, 10), 0, 0},
        {"BMP cut short", BmpHeader(40, 111, 55).substr(0, 20), 0, 0},
        {"GIF", GifHeader(300, 200), 300, 200},
        {"JPEG", JpegHeader(0xC0, 4096, 4096), 4096, 4096},
        {"progressive JPEG", JpegHeader(0xC2, 640, 480), 640, 480},
        {"JPEG cut before its frame", JpegHeader(0xC0, 10, 10).substr(0, 22), 0, 0},
        {"PNG", "\x89PNG\r\n\x1a\n", 0, 0},
        {"text", "this is not a picture", 0, 0},
    };
    for (const Case& row : cases) {
        std::optional<PictureSize> size = DeclaredPictureSize(row.bytes);
        if (row.width == 0) {
            EXPECT_FALSE(size.has_value()) << row.name;
        } else {
            ASSERT_TRUE(size.has_value()) << row.name;
            EXPECT_EQ(size->width, row.width) << row.name;
            EXPECT_EQ(size->height, row.height) << row.name;
        }
    }
}

TEST(Win32Pictures, FilesThatAreNotSkinsAreRefused) {
    testing::TemporaryFolder folder;
    std::ofstream(folder.File("junk.jpg")) << "this is not a picture";
    std::ofstream(folder.File("huge.bmp"), std::ios::binary) << BmpHeader(40, 30000, 30000);
    std::ofstream(folder.File("huge.gif"), std::ios::binary) << GifHeader(4097, 4096);
    std::ofstream(folder.File("huge.jpg"), std::ios::binary) << JpegHeader(0xC0, 8192, 4096);
    std::filesystem::create_directory(folder.File("folder.gif"));
    auto window = toolkit->CreateWindow(WindowStyle{});
    ASSERT_TRUE(window->SetPicture("pictures/small.gif"));
    Image before = Grab(*window);
    for (const char* name : {"junk.jpg", "huge.bmp", "huge.gif", "huge.jpg", "missing.bmp", "folder.gif"})
        EXPECT_FALSE(window->SetPicture(folder.File(name))) << name;
    EXPECT_EQ(Grab(*window).pixels, before.pixels) << "the old picture stays";
}

TEST(Win32Windows, PositionsInTwipsAreHeldWithinWhatAWindowCanHold) {
    auto window = toolkit->CreateWindow(WindowStyle{});
    window->Move(1500, 3000);
    EXPECT_FLOAT_EQ(window->Left(), 1500);
    EXPECT_FLOAT_EQ(window->Top(), 3000);
    window->Move(1e12, -1e12);
    EXPECT_GT(window->Left(), 0) << "a huge position must not wrap round";
    EXPECT_LT(window->Top(), 0);
    EXPECT_LE(window->Left(), 32767.0f * 15);
    window->Move(std::nan(""), 150);
    EXPECT_FLOAT_EQ(window->Left(), 0);
}

TEST(Win32Windows, UnloadRaisesTheEventOnce) {
    auto window = toolkit->CreateWindow(WindowStyle{});
    int unloads = 0;
    window->OnUnload = [&] { ++unloads; };
    window->Show();
    EXPECT_TRUE(window->Visible());
    window->Unload();
    window->Unload();
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(window->Loaded());
    EXPECT_FALSE(window->Visible());
}

TEST(Win32Windows, PressesAndDoubleClicksGoToTheTextUnderThePointer) {
    auto window = toolkit->CreateWindow(WindowStyle{});
    window->Move(0, 0, 1665, 825);
    Label& caption = window->AddLabel(2, {{5, 24, 33, 17}, "USER", 0, Alignment::Left, Font{}, true});
    std::vector<std::string> events;
    window->OnMouseDown = [&](const MouseEvent& e) {
        events.push_back("window " + std::to_string(e.button) + " " + std::to_string(e.shift) + " at " +
                         std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)));
    };
    window->OnDblClick = [&] { events.push_back("window double-click"); };
    caption.OnMouseDown = [&](int index, const MouseEvent& e) {
        events.push_back("label " + std::to_string(index) + " " + std::to_string(e.button) + " at " +
                         std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)));
    };
    caption.OnDblClick = [&](int index) { events.push_back("label " + std::to_string(index) + " double-click"); };
    HWND hwnd = static_cast<Win32Window&>(*window).Hwnd();
    struct Case {
        UINT message;
        WPARAM keys;
        int x, y;
        const char* expected;
    };
    for (Case row : {Case{WM_LBUTTONDOWN, MK_LBUTTON, 60, 50, "window 1 0 at 60,50"},
                     Case{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 60, 50, "window 1 1 at 60,50"},
                     Case{WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, 60, 50, "window 2 2 at 60,50"},
                     Case{WM_MBUTTONDOWN, MK_MBUTTON, 60, 50, "window 4 0 at 60,50"},
                     Case{WM_RBUTTONDBLCLK, MK_RBUTTON, 60, 50, "window 2 0 at 60,50"},
                     Case{WM_LBUTTONDOWN, MK_LBUTTON, 10, 30, "label 2 1 at 5,6"},
                     Case{WM_LBUTTONDBLCLK, MK_LBUTTON, 10, 30, "label 2 double-click"},
                     Case{WM_LBUTTONDBLCLK, MK_LBUTTON, 60, 50, "window double-click"}}) {
        events.clear();
        SendMessageW(hwnd, row.message, row.keys, MAKELPARAM(row.x, row.y));
        EXPECT_EQ(events, std::vector<std::string>{row.expected}) << row.expected;
    }
}

TEST(Win32Menus, CaptionsSeparatorsAndAccessKeys) {
    Win32Menu menu("右クリ");
    MenuItem& logOff = menu.AddItem("ﾛｸﾞｵﾌ(&L)");
    menu.AddItem("-");
    menu.AddItem("終了(&E)");
    logOff.SetCaption("alice のﾛｸﾞｵﾌ(&L)...");
    HMENU built = menu.Build();
    ASSERT_EQ(GetMenuItemCount(built), 3);
    wchar_t text[64];
    GetMenuStringW(built, 0, text, 64, MF_BYPOSITION);
    EXPECT_EQ(Utf8FromUtf16(text), "alice のﾛｸﾞｵﾌ(&L)...");
    EXPECT_TRUE(GetMenuState(built, 1, MF_BYPOSITION) & MF_SEPARATOR);
    GetMenuStringW(built, 2, text, 64, MF_BYPOSITION);
    EXPECT_EQ(Utf8FromUtf16(text), "終了(&E)");
    DestroyMenu(built);
}

// Runs the message loop until done or, so that a broken timer fails the test
// instead of hanging it, ten seconds have passed; a system timer wakes the
// loop to look.
void RunUntil(const std::function<bool()>& done) {
    ULONGLONG giveUp = GetTickCount64() + 10000;
    UINT_PTR wake = SetTimer(nullptr, 0, 500, nullptr);
    toolkit->RunMessagesUntil([&] { return done() || GetTickCount64() > giveUp; }, nullptr);
    KillTimer(nullptr, wake);
}

TEST(Win32Timers, TicksArriveWhileAModalWindowIsOpenAndCanCloseIt) {
    auto owner = toolkit->CreateWindow(WindowStyle{});
    owner->Move(0, 0, 1665, 825);
    Timer& timer = owner->AddTimer(10);
    testing::FakeServices services;
    Form2 about(services, *toolkit);
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 3) about.Unload();
    };
    about.Show(*owner);  // returns once a tick has unloaded it
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(about.IsOpen());
    EXPECT_TRUE(IsWindowEnabled(static_cast<Win32Window&>(*owner).Hwnd())) << "the owner takes input again";

    timer.SetEnabled(false);
    int ticksWhenStopped = ticks;
    int otherTicks = 0;
    owner->AddTimer(10).OnTimer = [&] { ++otherTicks; };
    RunUntil([&] { return otherTicks >= 5; });
    EXPECT_EQ(otherTicks, 5);
    EXPECT_EQ(ticks, ticksWhenStopped) << "a stopped timer does not tick";
}

TEST(Win32Timers, AHiddenWindowKeepsTicking) {
    auto window = toolkit->CreateWindow(WindowStyle{});
    int ticks = 0;
    window->AddTimer(10).OnTimer = [&] { ++ticks; };
    window->Hide();
    RunUntil([&] { return ticks >= 5; });
    EXPECT_GE(ticks, 5);
}

TEST(Win32FileLists, OrdinaryMatchingFilesSortedIgnoringCaseByTheirLongNames) {
    testing::TemporaryFolder folder;
    for (const char* name : {"b.JPG", "A.bmp", "c.gif", "notes.txt", "a2.Bmp", "gif", "photo.jpeg", "Z.GIF"})
        std::ofstream(folder.File(name)) << "x";
    std::filesystem::create_directory(folder.File("dir.bmp"));
    std::wstring japanese = Utf16FromUtf8(folder.File("夕焼け.jpg"));
    CloseHandle(CreateFileW(japanese.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_EQ(ListMatchingFiles(folder.Path(), "*.bmp;*.jpg;*.gif"),
              (std::vector<std::string>{"A.bmp", "a2.Bmp", "b.JPG", "c.gif", "Z.GIF", "夕焼け.jpg"}));
    EXPECT_TRUE(ListMatchingFiles(folder.File("missing"), "*.bmp").empty());
}

TEST(Win32ToolkitFacts, ProgramFolderFileTestAndVersion) {
    struct Case {
        const char* program;
        const char* folder;
    };
    for (Case row : {Case{"C:\\Program Files\\kalupa\\kalupa.exe", "C:/Program Files/kalupa"},
                     Case{"C:\\kalupa.exe", "C:/"}, Case{"\\\\server\\share\\kalupa.exe", "//server/share"},
                     Case{"D:\\夕焼け\\kalupa.exe", "D:/夕焼け"}})
        EXPECT_EQ(FolderOfProgram(row.program), row.folder) << row.program;
    std::string own = toolkit->AppPath();
    EXPECT_EQ(own.find('\\'), std::string::npos) << own;

    testing::TemporaryFolder folder;
    std::ofstream(folder.File("skin.bmp")) << "x";
    EXPECT_EQ(toolkit->Dir(folder.File("skin.bmp")), "skin.bmp");
    EXPECT_EQ(toolkit->Dir(folder.File("missing.bmp")), "");
    EXPECT_EQ(toolkit->Dir(folder.File("*.bmp")), "") << "a name is tested, not searched for";
    EXPECT_EQ(toolkit->Dir(folder.Path() + "/"), "");
    EXPECT_EQ(toolkit->Dir(""), "");
    EXPECT_EQ(toolkit->VersionMajor(), 1);
    EXPECT_EQ(toolkit->VersionMinor(), 4);
}

TEST(Win32ToolkitFacts, MonitorsInTwipsOfWindowPlacesWithThePrimaryAtTheOrigin) {
    std::vector<MonitorArea> monitors = toolkit->Monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(std::count_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; }), 1);
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; });
    ASSERT_NE(primary, monitors.end());
    EXPECT_EQ(primary->left, 0);
    EXPECT_EQ(primary->top, 0);
    EXPECT_DOUBLE_EQ(primary->width, GetSystemMetrics(SM_CXSCREEN) * 15 / toolkit->PositionScale());
    EXPECT_DOUBLE_EQ(primary->height, GetSystemMetrics(SM_CYSCREEN) * 15 / toolkit->PositionScale());
}

TEST(Win32Session, TheEndOfTheSessionUnloadsEveryWindow) {
    // A toolkit of its own, since this one ends.
    Win32Toolkit ending;
    auto first = ending.CreateWindow(WindowStyle{});
    auto second = ending.CreateWindow(WindowStyle{});
    int unloads = 0;
    first->OnUnload = [&] { ++unloads; };
    second->OnUnload = [&] { ++unloads; };
    HWND hwnd = static_cast<Win32Window&>(*first).Hwnd();
    EXPECT_TRUE(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF)) << "the session may end";
    EXPECT_EQ(unloads, 0) << "asking is not ending";
    SendMessageW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(unloads, 2);
    EXPECT_TRUE(ending.Ended());
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the message loop ends";
}

}  // namespace
}  // namespace kalupa

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kalupa::Win32Toolkit win32;
    kalupa::toolkit = &win32;
    return RUN_ALL_TESTS();
}
