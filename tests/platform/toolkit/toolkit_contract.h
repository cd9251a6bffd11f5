#pragma once

// What every WindowToolkit does alike, written once and run against each: the
// gauge's window, its bars and texts drawn as the layout says, pictures,
// positions, unloading, menus, timers, presses, monitors, file lists and the
// program's facts. A system's test file says how to reach its toolkit, how to
// read a window's pixels and a menu's items, how to run its events, how the
// system presses a mouse button on a window and what it says its primary
// monitor is, then runs the suite:
//
//   struct QtSystem {
//       static WindowToolkit& Toolkit();
//       static Pixels Grab(Window& window);                     // the client area as drawn
//       static std::vector<std::string> MenuItems(Menu& menu);  // captions; "-" for a separator
//       // Delivers the toolkit's events until done() holds; false when ten
//       // seconds went by first, so that a broken timer fails instead of hanging.
//       static bool RunUntil(const std::function<bool()>& done);
//       // A press (or, with doubleClick, the second press of a double-click)
//       // of event.button with event.shift's keys held, at event.x, event.y
//       // in pixels of the window's client area, as the system delivers it.
//       static void Press(Window& window, const MouseEvent& event, bool doubleClick);
//       // How many monitors there are, and the primary one in the pixels
//       // windows are moved in, as the system itself says.
//       static std::size_t MonitorCount();
//       static MonitorArea PrimaryMonitorPixels();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Qt, ToolkitContract, QtSystem);
//
// What only one system has (its window styles, its timers, its way of
// drawing) stays in that system's own file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gauge/form1.h"
#include "tests/platform/picture/picture_builders.h"
#include "tests/support/fake_services.h"
#include "tests/support/temporary_folder.h"

namespace kalupa::testing {

// 0x00RRGGBB.
constexpr std::uint32_t Rgb(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}
inline int Red(std::uint32_t pixel) { return (pixel >> 16) & 0xFF; }
inline int Green(std::uint32_t pixel) { return (pixel >> 8) & 0xFF; }
inline int Blue(std::uint32_t pixel) { return pixel & 0xFF; }

// A window's client area as drawn, one 0x00RRGGBB value a pixel, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; }
    bool White(int x, int y) const { return At(x, y) == Rgb(255, 255, 255); }
};

// The extent of non-white pixels in the box from (left, top) to (right,
// bottom), both corners included; empty when right < left.
struct Ink {
    int left, top, right, bottom;
    bool Empty() const { return right < left; }
};
inline Ink InkBounds(const Pixels& image, int left, int top, int right, int bottom) {
    Ink ink{right + 1, bottom + 1, left - 1, top - 1};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (!image.White(x, y)) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}
inline Ink InkBounds(const Pixels& image) { return InkBounds(image, 0, 0, image.width - 1, image.height - 1); }

// The bar colours of the layout, 0x00FF8080 fill and 0x00FFC0C0 border (BGR).
constexpr std::uint32_t kBarFill = Rgb(0x80, 0x80, 0xFF);
constexpr std::uint32_t kBarBorder = Rgb(0xC0, 0xC0, 0xFF);

// A bar's length: from x = 4 (60 twips) to its last pixel in fill or border
// colour on any of its four rows. Texts are drawn over the bars and may hide a
// bar's end on some rows, never on all of them; the tests colour the texts
// black so that no text pixel is taken for a bar.
inline int BarLength(const Pixels& image, int top) {
    int last = 3;
    for (int y = top; y < top + 4; ++y)
        for (int x = 4; x < image.width; ++x) {
            std::uint32_t pixel = image.At(x, y);
            if (pixel == kBarFill || pixel == kBarBorder) last = std::max(last, x);
        }
    return last - 3;
}

// A 24-bit BMP of one colour, written byte by byte.
inline void WriteBmp(const std::string& path, int width, int height, std::uint32_t color) {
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

// A BMP header that claims width x height pixels and holds none.
inline std::string EmptyBmpHeader(std::uint32_t width, std::uint32_t height) {
    std::string header(54, '\0');
    auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    header[0] = 'B';
    header[1] = 'M';
    put(2, 54);
    put(10, 54);
    put(14, 40);
    put(18, width);
    put(22, height);
    header[26] = 1;
    header[28] = 24;
    return header;
}

// The committed pictures (pictures/make_pictures.sh), from the folder a
// system's toolkit tests run in.
inline std::string CommittedPicture(const std::string& name) { return "../toolkit/pictures/" + name; }

template <typename System>
class ToolkitContract : public ::testing::Test {
protected:
    WindowToolkit& toolkit = System::Toolkit();
};

// The gauge on the toolkit, at the top-left, with the default colours.
class GaugeOn {
public:
    explicit GaugeOn(WindowToolkit& toolkit) : form(services.Services(), toolkit) {
        form.window().Move(0, 0, 1665, 825);
        form.LoadColorInfo("");
    }
    FakeServices services;
    Form1 form;
};

TYPED_TEST_SUITE_P(ToolkitContract);

TYPED_TEST_P(ToolkitContract, TheGaugeWindowIsItsSize) {
    GaugeOn gauge(this->toolkit);
    Pixels image = TypeParam::Grab(gauge.form.window());
    EXPECT_EQ(image.width, 1665 / 15);
    EXPECT_EQ(image.height, 825 / 15);
}

TYPED_TEST_P(ToolkitContract, BarsAreAsLongAsTheirReadings) {
    GaugeOn gauge(this->toolkit);
    struct Row {
        std::int32_t system, gdi, user;
        std::uint32_t load;
    };
    gauge.form.ColorInfo = {"0", "0", "0", "0", "&H0000FF&"};
    for (Row row : {Row{57, 0, 100, 43}, Row{1, 99, 50, 100}, Row{100, 100, 0, 0}, Row{2, 3, 0, 0}}) {
        gauge.services.resources = {row.system, row.gdi, row.user};
        gauge.services.memory = {row.load, 8ULL << 30, 1ULL << 30};
        gauge.form.Tick();
        Pixels image = TypeParam::Grab(gauge.form.window());
        const int expected[4] = {row.system, row.gdi, row.user, 100 - static_cast<int>(row.load)};
        // Bar tops at 120, 300, 480 and 705 twips.
        const int barTops[4] = {120 / 15, 300 / 15, 480 / 15, 705 / 15};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(BarLength(image, barTops[i]), expected[i]) << "bar " << i << " of row " << row.system;
        if (row.system >= 3) {
            EXPECT_EQ(image.At(5, barTops[0] + 1), kBarFill) << "filled inside its border";
        }
        EXPECT_TRUE(image.White(105, 51)) << "nothing but background beyond the longest bar";
    }
}

TYPED_TEST_P(ToolkitContract, TextsAreDrawnInTheirColours) {
    GaugeOn gauge(this->toolkit);
    gauge.services.resources = {50, 50, 5};  // USER at 5: System and USER texts in band 0
    gauge.services.memory = {50, 8ULL << 30, 1ULL << 30};
    gauge.form.ColorInfo[0] = "&H0000FF&";  // pure red
    gauge.form.Tick();
    Pixels image = TypeParam::Grab(gauge.form.window());
    bool red = false;
    // The USER value box: 1230, 360 twips, 375 wide.
    for (int y = 24; y <= 31; ++y)
        for (int x = 82; x <= 106; ++x) {
            std::uint32_t pixel = image.At(x, y);
            if (Red(pixel) > 200 && Green(pixel) < 80 && Blue(pixel) < 80) red = true;
        }
    EXPECT_TRUE(red) << "the USER value text is red";
    EXPECT_FALSE(InkBounds(image, 5, 0, 45, 8).Empty()) << "the SYSTEM caption, in the default red, has ink";
}

TYPED_TEST_P(ToolkitContract, ALongTextIsCondensedIntoItsBox) {
    auto window = this->toolkit.CreateWindow(WindowStyle{});
    window->Move(0, 0, 1665, 825);
    Label& label = window->AddLabel(3, {{48, 39, 59, 17}, "16,777,216KB", 0, Alignment::Right, Font{}, true});
    Ink ink = InkBounds(TypeParam::Grab(*window));
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 48) << "nothing is written over the caption to its left";
    EXPECT_LE(ink.right, 106);
    EXPECT_LE(ink.left, 50) << "the text fills its box from the left edge";
    EXPECT_GE(ink.right, 104) << "and is not cut on the right";
    label.SetCaption("57KB");
    ink = InkBounds(TypeParam::Grab(*window));
    EXPECT_GT(ink.left, 70) << "a text that fits is drawn at its natural width, right-aligned";
    EXPECT_GE(ink.right, 104);
}

TYPED_TEST_P(ToolkitContract, PicturesAreDrawnAtTheTopLeftAtTheirOwnSize) {
    TemporaryFolder folder;
    WriteBmp(folder.File("small.bmp"), 20, 10, Rgb(10, 200, 30));
    auto window = this->toolkit.CreateWindow(WindowStyle{});
    window->Move(0, 0, 1665, 825);
    window->AddLabel(0, {{5, 0, 46, 17}, "", 0, Alignment::Left, Font{}, true});
    ASSERT_TRUE(window->SetPicture(folder.File("small.bmp")));
    Pixels image = TypeParam::Grab(*window);
    EXPECT_EQ(image.At(0, 0), Rgb(10, 200, 30));
    EXPECT_EQ(image.At(19, 9), Rgb(10, 200, 30)) << "a transparent label shows the picture";
    EXPECT_TRUE(image.White(20, 9)) << "not scaled";
    EXPECT_TRUE(image.White(0, 10));
    EXPECT_TRUE(image.White(40, 40)) << "not tiled";

    ASSERT_TRUE(window->SetPicture(CommittedPicture("small.gif")));
    image = TypeParam::Grab(*window);
    EXPECT_EQ(image.At(11, 7), Rgb(0, 0, 255));
    EXPECT_TRUE(image.White(12, 7));

    ASSERT_TRUE(window->SetPicture(CommittedPicture("large.jpg")));
    image = TypeParam::Grab(*window);
    EXPECT_EQ(image.width, 111);
    EXPECT_EQ(image.height, 55);
    std::uint32_t corner = image.At(110, 54);
    EXPECT_NEAR(Red(corner), 200, 8) << "cut at the window's edges";
    EXPECT_NEAR(Green(corner), 10, 8);
}

TYPED_TEST_P(ToolkitContract, FilesThatAreNotPicturesAreRefusedAndTheOldPictureStays) {
    TemporaryFolder folder;
    std::ofstream(folder.File("junk.jpg")) << "this is not a picture";
    std::ofstream(folder.File("huge.bmp"), std::ios::binary) << EmptyBmpHeader(30000, 30000);
    std::filesystem::create_directory(folder.File("folder.gif"));
    // Headers that do not agree with their files, which the system's own
    // loader would believe (Wine's reads the pixels of offset.bmp 4 GiB past
    // its buffer, and dies there); the table of such headers is
    // CheckPictureHeader's test.
    const std::pair<const char*, std::string> broken[] = {
        {"offset.bmp", Bmp({.depth = 32, .pixelsAt = 0xFFFFFFF0, .pixelBytes = 0})},
        {"rows.bmp", Bmp({.depth = 32}).substr(0, 54 + 111 * 4 * 54)},
        {"table.bmp", Bmp({.depth = 8, .writeTables = false})},
        {"table.gif", Gif({.globalTable = 7, .globalEntriesWritten = 10})},
        {"frame.gif", Gif({.left = 20, .frameWidth = 100})},
        {"segment.jpg", Jpeg({.before = {JpegSegment(0xE1, "Exif", 0xFFF0)}}).substr(0, 300)},
        {"frame.jpg", Jpeg({.frameLength = 0xFFFF}).substr(0, 100)},
    };
    for (const auto& [name, bytes] : broken) std::ofstream(folder.File(name), std::ios::binary) << bytes;
    auto window = this->toolkit.CreateWindow(WindowStyle{});
    window->Move(0, 0, 1665, 825);
    ASSERT_TRUE(window->SetPicture(CommittedPicture("small.gif")));
    Pixels before = TypeParam::Grab(*window);
    for (const char* name : {"junk.jpg", "huge.bmp", "missing.bmp", "folder.gif"})
        EXPECT_FALSE(window->SetPicture(folder.File(name))) << name;
    for (const auto& [name, bytes] : broken) EXPECT_FALSE(window->SetPicture(folder.File(name))) << name;
    EXPECT_EQ(TypeParam::Grab(*window).rgb, before.rgb) << "the old picture stays";
}

TYPED_TEST_P(ToolkitContract, APictureIsReadAsFarAsItNeedsHoweverLongItsFile) {
    // A skin with 80 MB after its pixels (a sparse file: nothing is written),
    // more than any picture a skin may be takes.
    TemporaryFolder folder;
    WriteBmp(folder.File("tail.bmp"), 20, 10, Rgb(10, 200, 30));
    std::filesystem::resize_file(folder.File("tail.bmp"), 80 * 1024 * 1024);
    auto window = this->toolkit.CreateWindow(WindowStyle{});
    window->Move(0, 0, 1665, 825);
    ASSERT_TRUE(window->SetPicture(folder.File("tail.bmp")));
    Pixels image = TypeParam::Grab(*window);
    EXPECT_EQ(image.At(19, 9), Rgb(10, 200, 30));
    EXPECT_TRUE(image.White(20, 9));
}

TYPED_TEST_P(ToolkitContract, PositionsInTwipsAreHeldWithinWhatAWindowCanHold) {
    auto window = this->toolkit.CreateWindow(WindowStyle{});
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

TYPED_TEST_P(ToolkitContract, UnloadRaisesTheEventOnce) {
    auto window = this->toolkit.CreateWindow(WindowStyle{});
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

TYPED_TEST_P(ToolkitContract, MenuCaptionsSeparatorsAndAccessKeys) {
    auto window = this->toolkit.CreateWindow(WindowStyle{});
    Menu& menu = window->AddMenu("右クリ");
    MenuItem& logOff = menu.AddItem("ﾛｸﾞｵﾌ(&L)");
    menu.AddItem("-");
    menu.AddItem("終了(&E)");
    logOff.SetCaption("alice のﾛｸﾞｵﾌ(&L)...");
    EXPECT_EQ(TypeParam::MenuItems(menu), (std::vector<std::string>{"alice のﾛｸﾞｵﾌ(&L)...", "-", "終了(&E)"}));
}

TYPED_TEST_P(ToolkitContract, DirFindsOrdinaryFilesOnly) {
    TemporaryFolder folder;
    std::ofstream(folder.File("skin.bmp")) << "x";
    EXPECT_EQ(this->toolkit.Dir(folder.File("skin.bmp")), "skin.bmp");
    EXPECT_EQ(this->toolkit.Dir(folder.File("missing.bmp")), "");
    EXPECT_EQ(this->toolkit.Dir(folder.File("*.bmp")), "") << "a name is tested, not searched for";
    EXPECT_EQ(this->toolkit.Dir(folder.Path() + "/"), "");
    EXPECT_EQ(this->toolkit.Dir(""), "");
}

TYPED_TEST_P(ToolkitContract, TheProgramsFactsAreTheOnesItWasMadeWith) {
    // Each system's test program makes its toolkit with these.
    EXPECT_EQ(this->toolkit.VersionMajor(), 1);
    EXPECT_EQ(this->toolkit.VersionMinor(), 4);
    EXPECT_EQ(this->toolkit.VersionText(), "1.4.0.1");
    EXPECT_EQ(this->toolkit.BuildNote(), "built for the tests");
}

TYPED_TEST_P(ToolkitContract, AClientAreaGivenInTwipsIsTheWindowsSize) {
    WindowStyle style;
    style.clientWidthTwips = 1665;
    style.clientHeightTwips = 825;
    auto window = this->toolkit.CreateWindow(style);
    Pixels image = TypeParam::Grab(*window);
    EXPECT_EQ(image.width, 1665 / 15);
    EXPECT_EQ(image.height, 825 / 15);
}

TYPED_TEST_P(ToolkitContract, HidingAndShowingAreSeen) {
    auto window = this->toolkit.CreateWindow(WindowStyle{});
    EXPECT_TRUE(window->Loaded()) << "a window is loaded as it is made";
    EXPECT_FALSE(window->Visible()) << "and shown only when asked";
    window->Show();
    EXPECT_TRUE(window->Visible());
    window->Hide();
    EXPECT_FALSE(window->Visible());
    EXPECT_TRUE(window->Loaded()) << "a hidden window stays loaded";
}

TYPED_TEST_P(ToolkitContract, PressesAndDoubleClicksGoToTheTextUnderThePointer) {
    auto window = this->toolkit.CreateWindow(WindowStyle{});
    window->Move(0, 0, 1665, 825);
    Label& caption = window->AddLabel(2, {{5, 24, 33, 17}, "USER", 0, Alignment::Left, Font{}, true});
    window->AddShape(2, {{4, 44, 100, 4}, 0x00FF8080, 0x00FFC0C0, true});
    std::vector<std::string> events;
    window->OnMouseDown = [&](const MouseEvent& e) {
        events.push_back("window " + std::to_string(e.button) + " " + std::to_string(e.shift) + " at " +
                         std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)));
    };
    window->OnDblClick = [&] { events.push_back("window double-click"); };
    caption.OnMouseDown = [&](int index, const MouseEvent& e) {
        events.push_back("label " + std::to_string(index) + " " + std::to_string(e.button) + " " +
                         std::to_string(e.shift) + " at " + std::to_string(static_cast<int>(e.x)) + "," +
                         std::to_string(static_cast<int>(e.y)));
    };
    caption.OnDblClick = [&](int index) { events.push_back("label " + std::to_string(index) + " double-click"); };
    struct Case {
        MouseEvent press;
        bool doubleClick;
        const char* expected;
    };
    const Case cases[] = {
        {{kButtonLeft, 0, 60, 30}, false, "window 1 0 at 60,30"},
        {{kButtonLeft, kShiftMask, 60, 30}, false, "window 1 1 at 60,30"},
        {{kButtonRight, kCtrlMask, 60, 30}, false, "window 2 2 at 60,30"},
        {{kButtonMiddle, 0, 60, 30}, false, "window 4 0 at 60,30"},
        // Only the left button double-clicks; a second press of another is a press.
        {{kButtonRight, 0, 60, 30}, true, "window 2 0 at 60,30"},
        {{kButtonLeft, 0, 60, 30}, true, "window double-click"},
        // Within the text's box, in its own coordinates.
        {{kButtonLeft, 0, 10, 30}, false, "label 2 1 0 at 5,6"},
        {{kButtonRight, kShiftMask, 37, 40}, false, "label 2 2 1 at 32,16"},
        {{kButtonLeft, 0, 10, 30}, true, "label 2 double-click"},
        {{kButtonRight, 0, 10, 30}, true, "label 2 2 0 at 5,6"},
        // Just outside the box, and on a bar, which has no events of its own.
        {{kButtonLeft, 0, 38, 30}, false, "window 1 0 at 38,30"},
        {{kButtonLeft, 0, 4, 30}, false, "window 1 0 at 4,30"},
        {{kButtonLeft, 0, 20, 45}, false, "window 1 0 at 20,45"},
        {{kButtonLeft, 0, 20, 45}, true, "window double-click"},
    };
    for (const Case& row : cases) {
        events.clear();
        TypeParam::Press(*window, row.press, row.doubleClick);
        EXPECT_EQ(events, std::vector<std::string>{row.expected}) << row.expected;
    }
}

TYPED_TEST_P(ToolkitContract, ATimerKeepsFiringWhileItsWindowIsHidden) {
    auto window = this->toolkit.CreateWindow(WindowStyle{});
    window->Move(0, 0, 1665, 825);
    int ticks = 0;
    window->AddTimer(10).OnTimer = [&] { ++ticks; };
    window->Show();
    ASSERT_TRUE(TypeParam::RunUntil([&] { return ticks >= 2; })) << "the timer fires from the start";
    window->Hide();
    const int whenHidden = ticks;
    EXPECT_TRUE(TypeParam::RunUntil([&] { return ticks >= whenHidden + 5; })) << "hidden, it fires on";

    auto neverShown = this->toolkit.CreateWindow(WindowStyle{});
    int neverShownTicks = 0;
    neverShown->AddTimer(10).OnTimer = [&] { ++neverShownTicks; };
    EXPECT_TRUE(TypeParam::RunUntil([&] { return neverShownTicks >= 5; })) << "and so does a window never shown";
}

TYPED_TEST_P(ToolkitContract, ATimerStopsWithItsWindowsUnload) {
    auto window = this->toolkit.CreateWindow(WindowStyle{});
    auto other = this->toolkit.CreateWindow(WindowStyle{});
    int ticks = 0;
    int otherTicks = 0;
    window->AddTimer(10).OnTimer = [&] { ++ticks; };
    other->AddTimer(10).OnTimer = [&] { ++otherTicks; };
    ASSERT_TRUE(TypeParam::RunUntil([&] { return ticks >= 2; }));
    window->Unload();
    const int whenUnloaded = ticks;
    const int otherWhenUnloaded = otherTicks;
    ASSERT_TRUE(TypeParam::RunUntil([&] { return otherTicks >= otherWhenUnloaded + 5; }));
    EXPECT_EQ(ticks, whenUnloaded) << "no tick of an unloaded window";
}

TYPED_TEST_P(ToolkitContract, TimersFireWhileAModalWindowIsUpAndCanUnloadIt) {
    auto owner = this->toolkit.CreateWindow(WindowStyle{});
    owner->Move(0, 0, 1665, 825);
    owner->Show();
    WindowStyle boxStyle;
    boxStyle.border = BorderStyle::FixedToolWindow;
    boxStyle.clientWidthTwips = 3000;
    boxStyle.clientHeightTwips = 1500;
    boxStyle.centerOnOwner = true;
    auto box = this->toolkit.CreateWindow(boxStyle);
    int ticks = 0;
    bool shownWhileTicking = false;
    owner->AddTimer(10).OnTimer = [&] {
        if (++ticks < 3) return;
        if (ticks == 3) {
            shownWhileTicking = box->Visible();
            box->Unload();
        }
    };
    box->ShowModal(*owner);  // returns once a tick has unloaded it
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(shownWhileTicking) << "the ticks came while the modal window was up";
    EXPECT_FALSE(box->Loaded());
    EXPECT_FALSE(box->Visible());
    const int after = ticks;
    EXPECT_TRUE(TypeParam::RunUntil([&] { return ticks >= after + 3; })) << "the owner's timer goes on";
}

TYPED_TEST_P(ToolkitContract, MonitorsAreInTwipsWithThePrimaryFlagged) {
    const MonitorArea expected = TypeParam::PrimaryMonitorPixels();
    std::vector<MonitorArea> monitors = this->toolkit.Monitors();
    ASSERT_EQ(monitors.size(), TypeParam::MonitorCount());
    EXPECT_EQ(std::count_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; }), 1);
    for (const MonitorArea& monitor : monitors) {
        EXPECT_GT(monitor.width, 0);
        EXPECT_GT(monitor.height, 0);
    }
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; });
    ASSERT_NE(primary, monitors.end());
    EXPECT_DOUBLE_EQ(primary->left, expected.left * kTwipsPerPixel);
    EXPECT_DOUBLE_EQ(primary->top, expected.top * kTwipsPerPixel);
    EXPECT_DOUBLE_EQ(primary->width, expected.width * kTwipsPerPixel);
    EXPECT_DOUBLE_EQ(primary->height, expected.height * kTwipsPerPixel);
}

TYPED_TEST_P(ToolkitContract, FileListsListMatchingOrdinaryFilesByNameIgnoringCase) {
    TemporaryFolder folder;
    for (const char* name : {"b.JPG", "a.bmp", "C.bmp", "notes.txt", "d.bmp.txt"}) std::ofstream(folder.File(name)) << "x";
    std::filesystem::create_directory(folder.File("folder.bmp"));
    auto window = this->toolkit.CreateWindow(WindowStyle{});
    FileList& list = window->AddFileList("*.bmp;*.jpg");
    list.SetPath(folder.Path());
    list.Refresh();
    ASSERT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.List(0), "a.bmp");
    EXPECT_EQ(list.List(1), "b.JPG");
    EXPECT_EQ(list.List(2), "C.bmp");
    EXPECT_EQ(list.List(3), "");
    EXPECT_EQ(list.List(-1), "");
    std::ofstream(folder.File("0.jpg")) << "x";
    EXPECT_EQ(list.ListCount(), 3) << "the folder is read again only when asked";
    list.Refresh();
    EXPECT_EQ(list.ListCount(), 4);
    EXPECT_EQ(list.List(0), "0.jpg");
}

TYPED_TEST_P(ToolkitContract, TheProgramsFolderHasNoTrailingSlash) {
    const std::string folder = this->toolkit.AppPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    if (folder != std::filesystem::path(folder).root_path().generic_string()) {
        EXPECT_NE(folder.back(), '/') << folder;
    }
}

REGISTER_TYPED_TEST_SUITE_P(ToolkitContract, TheGaugeWindowIsItsSize, BarsAreAsLongAsTheirReadings,
                            TextsAreDrawnInTheirColours, ALongTextIsCondensedIntoItsBox,
                            PicturesAreDrawnAtTheTopLeftAtTheirOwnSize,
                            FilesThatAreNotPicturesAreRefusedAndTheOldPictureStays,
                            APictureIsReadAsFarAsItNeedsHoweverLongItsFile,
                            PositionsInTwipsAreHeldWithinWhatAWindowCanHold, UnloadRaisesTheEventOnce,
                            MenuCaptionsSeparatorsAndAccessKeys, DirFindsOrdinaryFilesOnly,
                            TheProgramsFactsAreTheOnesItWasMadeWith, AClientAreaGivenInTwipsIsTheWindowsSize,
                            HidingAndShowingAreSeen, PressesAndDoubleClicksGoToTheTextUnderThePointer,
                            ATimerKeepsFiringWhileItsWindowIsHidden, ATimerStopsWithItsWindowsUnload,
                            TimersFireWhileAModalWindowIsUpAndCanUnloadIt,
                            MonitorsAreInTwipsWithThePrimaryFlagged,
                            FileListsListMatchingOrdinaryFilesByNameIgnoringCase,
                            TheProgramsFolderHasNoTrailingSlash);

// The facts each system's test program makes its toolkit with.
inline ProgramFacts FactsForTheTests() { return {1, 4, "1.4.0.1", "built for the tests"}; }

}  // namespace kalupa::testing
