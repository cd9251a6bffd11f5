/*
 * Checks the gauge's tick and the look it starts from. SetReadings gives the fake services the
 * free percentages of system, GDI and USER resources, the memory load and the free bytes.
 * Timer1().Fire() then runs one tick, which sets the bars in Shape1 and the texts and colours in
 * Label2. Rows 0 to 3 are system, GDI, USER and memory. A text's colour comes from one of the
 * first four ColorInfo entries, chosen by the band a reading falls into.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "tests/gauge/gauge_fixture.h"

namespace kalupa::testing {
namespace {

// The defaults of ColorInfo entries 0 to 3 as numbers: "&H8080FF&" is 0x8080FF. They must be kept
// equal to those defaults, or the band checks fail.
constexpr Color kBand0 = 0x8080FF;
constexpr Color kBand1 = 0x00C0C0;
constexpr Color kBand2 = 0xFFC0C0;
constexpr Color kBand3 = 0x80FF80;

class TickTest : public GaugeTest {
protected:
    // No test here calls Load, so the colours have to be filled in by hand; with empty entries the
    // value texts would be black.
    TickTest() { form->LoadColorInfo(""); }  // the default colours: no ".dat" in the folder
};

TEST_F(TickTest, LayoutInPixels) {
    // The layout as it was drawn, in twips from the window's top-left corner;
    // inside the window a pixel is 15 twips.
    struct Box {
        const char* name;
        PixelRect actual;
        int left, top, width, height;
    };
    // A bar is 1500 twips wide, which is 100 pixels, so one percent of a reading is one pixel of
    // bar.
    const Box boxes[] = {
        {"Label1(0)", Label1(0).style.box, 75, 0, 690, 255},     {"Label1(1)", Label1(1).style.box, 75, 180, 375, 255},
        {"Label1(2)", Label1(2).style.box, 75, 360, 495, 255},   {"Label1(3)", Label1(3).style.box, 75, 585, 615, 255},
        {"Label2(0)", Label2(0).style.box, 1230, 0, 375, 255},   {"Label2(1)", Label2(1).style.box, 1230, 180, 375, 255},
        {"Label2(2)", Label2(2).style.box, 1230, 360, 375, 255}, {"Label2(3)", Label2(3).style.box, 720, 585, 885, 255},
        {"Shape1(0)", Shape1(0).style.box, 60, 120, 1500, 60},   {"Shape1(1)", Shape1(1).style.box, 60, 300, 1500, 60},
        {"Shape1(2)", Shape1(2).style.box, 60, 480, 1500, 60},   {"Shape1(3)", Shape1(3).style.box, 60, 705, 1500, 60},
    };
    // All the twip values are multiples of 15, so these divisions leave no remainder.
    for (const Box& box : boxes) {
        EXPECT_EQ(box.actual.left, box.left / 15) << box.name;
        EXPECT_EQ(box.actual.top, box.top / 15) << box.name;
        EXPECT_EQ(box.actual.width, box.width / 15) << box.name;
        EXPECT_EQ(box.actual.height, box.height / 15) << box.name;
    }
    EXPECT_EQ(Label1(0).style.caption, "SYSTEM");
    EXPECT_EQ(Label1(3).style.caption, "Memory");
    // What the value texts show until the first tick replaces them.
    EXPECT_EQ(Label2(0).caption, "xx%");
    EXPECT_EQ(Label2(3).caption, "xxKB");
    EXPECT_EQ(Label2(3).style.alignment, Alignment::Right);
    EXPECT_EQ(Label1(3).style.alignment, Alignment::Left);
    EXPECT_TRUE(Label1(0).style.transparent);
    EXPECT_EQ(Label1(0).style.font.name, "Arial");
    EXPECT_DOUBLE_EQ(Label1(0).style.font.points, 8.25);
    EXPECT_EQ(Shape1(0).style.fillColor, 0xFF8080);
    EXPECT_EQ(Shape1(0).style.borderColor, 0xFFC0C0);
}

// The interval is checked as a number only. The other tests do not wait for it: they call Fire,
// and each call is one tick.
TEST_F(TickTest, TheTimerTicksEveryTenMilliseconds) { EXPECT_EQ(Timer1().interval, 10); }

TEST_F(TickTest, TheFileListHoldsThePictures) { EXPECT_EQ(File1().patterns, "*.bmp;*.jpg;*.gif"); }

TEST_F(TickTest, TheWindowIsBorderlessWhiteAndOffTheTaskbar) {
    EXPECT_EQ(window->style.border, BorderStyle::None);
    EXPECT_FALSE(window->style.showInTaskbar);
    EXPECT_EQ(window->style.backColor, 0xFFFFFF);
}

TEST_F(TickTest, ReadingsBecomeBarsAndTexts) {
    // Memory is given as a load, so 43 used means 57 free. 1264266854 bytes are 1234635.6 KB; the
    // text rounds down and groups the digits by thousands.
    SetReadings(57, 0, 100, 43, 1264266854ULL);
    Timer1().Fire();
    EXPECT_EQ(form->SysFree, 57);
    EXPECT_EQ(form->MemFree, 57);
    EXPECT_EQ(Shape1(0).width, 57);
    EXPECT_EQ(Shape1(1).width, 0);
    EXPECT_EQ(Shape1(2).width, 100);
    EXPECT_EQ(Shape1(3).width, 57);
    EXPECT_EQ(Label2(0).caption, "57%");
    EXPECT_EQ(Label2(1).caption, "0%");
    EXPECT_EQ(Label2(2).caption, "100%");
    EXPECT_EQ(Label2(3).caption, "1,234,635KB");
}

// Memory that is used up and memory figures that cannot be had look nothing
// alike, and in each the bar, the text and its colour tell the same.
TEST_F(TickTest, TheMemoryRowNeverContradictsItself) {
    struct Case {
        const char* name;
        bool readable;
        std::uint32_t load;
        std::uint64_t availableBytes;
        int bar;
        const char* text;
        Color color;
    };
    // Used up: 100 - 100 leaves 0, and "FULL" stands in place of an amount. When the figures
    // cannot be read, the row shows 100 percent free, with a percentage in place of the amount. In
    // the last row 7 << 30 bytes are 7 * 1048576 = 7340032 KB.
    const Case cases[] = {
        {"used up", true, 100, 0, 0, "FULL", kBand0},
        {"cannot be read", false, 0, 0, 100, "100%", kBand3},
        {"plenty", true, 10, 7ULL << 30, 90, "7,340,032KB", kBand3},
    };
    for (const Case& row : cases) {
        SetReadings(50, 50, 50, row.load, row.availableBytes);
        services.memoryReadable = row.readable;
        Timer1().Fire();
        EXPECT_EQ(form->MemFree, row.bar) << row.name;
        EXPECT_EQ(Shape1(3).width, row.bar) << row.name;
        EXPECT_EQ(Label2(3).caption, row.text) << row.name;
        EXPECT_EQ(Label2(3).foreColor, row.color) << row.name;
    }
}

// One field serves two texts, because the system text takes the colour of the USER band, not of
// its own reading.
struct BandCase {
    std::int32_t user;
    std::int32_t gdi;
    std::uint32_t memoryLoad;
    Color systemAndUser;
    Color gdiColor;
    Color memoryColor;
};

// GoogleTest finds this function through the row's namespace and uses it to name a failing row;
// without it the row would be printed as raw bytes.
void PrintTo(const BandCase& row, std::ostream* out) { *out << "USER " << row.user << ", GDI " << row.gdi << ", memory load " << row.memoryLoad; }

// TickTest already derives from the plain test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class BandColorTest : public TickTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandColorTest, ValueTextsTakeTheirBandColour) {
    const BandCase& row = GetParam();
    // The system reading stays at 50 in all rows. In the USER bands its own colour would be
    // kBand2, so a system text coloured by its own reading would fail, for example with USER at 5.
    // The colours are chosen in the order USER, GDI, memory, and a value in no band keeps the last
    // choice: with USER 15, GDI 30 and load 101, memory free is -1 and the memory text stays at
    // kBand1.
    SetReadings(50, row.gdi, row.user, row.memoryLoad);
    Timer1().Fire();
    EXPECT_EQ(Label2(0).foreColor, row.systemAndUser) << "user " << row.user;
    EXPECT_EQ(Label2(2).foreColor, row.systemAndUser) << "user " << row.user;
    EXPECT_EQ(Label2(1).foreColor, row.gdiColor) << "gdi " << row.gdi;
    // The cast matters for loads above 100: 100 - 101 in unsigned arithmetic would be printed as
    // 4294967295, not -1.
    EXPECT_EQ(Label2(3).foreColor, row.memoryColor) << "memory free " << 100 - static_cast<int>(row.memoryLoad);
}

// Memory free is 100 minus the load.
INSTANTIATE_TEST_SUITE_P(
    Bounds, BandColorTest,
    ::testing::Values(
        // USER bands 0-10, 11-25, 26-70, 71-100.
        BandCase{0, 100, 0, kBand0, kBand3, kBand3}, BandCase{5, 100, 0, kBand0, kBand3, kBand3},
        BandCase{10, 100, 0, kBand0, kBand3, kBand3}, BandCase{11, 100, 0, kBand1, kBand3, kBand3},
        BandCase{25, 100, 0, kBand1, kBand3, kBand3}, BandCase{26, 100, 0, kBand2, kBand3, kBand3},
        BandCase{70, 100, 0, kBand2, kBand3, kBand3}, BandCase{71, 100, 0, kBand3, kBand3, kBand3},
        BandCase{100, 100, 0, kBand3, kBand3, kBand3},
        // GDI bands 0-20, 21-40, 41-80, 81-100.
        BandCase{100, 0, 0, kBand3, kBand0, kBand3}, BandCase{100, 20, 0, kBand3, kBand0, kBand3},
        BandCase{100, 21, 0, kBand3, kBand1, kBand3}, BandCase{100, 40, 0, kBand3, kBand1, kBand3},
        BandCase{100, 41, 0, kBand3, kBand2, kBand3}, BandCase{100, 80, 0, kBand3, kBand2, kBand3},
        BandCase{100, 81, 0, kBand3, kBand3, kBand3},
        // Memory bands 0-5, 6-15, 16-70, 71-100.
        BandCase{100, 100, 100, kBand3, kBand3, kBand0}, BandCase{100, 100, 95, kBand3, kBand3, kBand0},
        BandCase{100, 100, 94, kBand3, kBand3, kBand1}, BandCase{100, 100, 85, kBand3, kBand3, kBand1},
        BandCase{100, 100, 84, kBand3, kBand3, kBand2}, BandCase{100, 100, 30, kBand3, kBand3, kBand2},
        BandCase{100, 100, 29, kBand3, kBand3, kBand3},
        // A USER value in no band leaves the working colour empty: black.
        BandCase{101, 100, 0, 0, kBand3, kBand3}, BandCase{-1, 30, 0, 0, kBand1, kBand3},
        // GDI and memory values in no band carry the colour chosen before them.
        BandCase{5, 101, 0, kBand0, kBand0, kBand3}, BandCase{30, -4, 0, kBand2, kBand2, kBand3},
        BandCase{15, 30, 101, kBand1, kBand1, kBand1}, BandCase{-1, -1, 101, 0, 0, 0}));

TEST_F(TickTest, CaptionsAndBarsKeepTheirColours) {
    // The USER, GDI and memory readings are all in band 0. The captions must still show the
    // scheme's "Text" colour, as bands apply to the value texts only.
    SetReadings(5, 5, 5, 99);
    Timer1().Fire();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Label1(i).foreColor, 0x0000FF) << "caption " << i;
}

// A bar is resized only when its reading has changed, so that a quiet tick
// repaints nothing.
TEST_F(TickTest, AnUnchangedReadingLeavesItsBarUntouched) {
    SetReadings(57, 60, 70, 20);
    Timer1().Fire();
    // widthSets counts how often a width was assigned, which the width itself cannot tell: setting
    // 57 over 57 would go unseen.
    int sets[4];
    for (int i = 0; i < 4; ++i) sets[i] = Shape1(i).widthSets;
    // Only GDI changes, from 60 to 61, so its bar alone may be set once more.
    services.resources[kResourceGdi] = 61;
    Timer1().Fire();
    EXPECT_EQ(Shape1(0).widthSets, sets[0]);
    EXPECT_EQ(Shape1(1).widthSets, sets[1] + 1);
    EXPECT_EQ(Shape1(1).width, 61);
    EXPECT_EQ(Shape1(2).widthSets, sets[2]);
    EXPECT_EQ(Shape1(3).widthSets, sets[3]);
}

TEST_F(TickTest, EmptyColourInfoGivesBlackTexts) {
    // Replaces all five entries with empty texts, which count as colour 0.
    form->ColorInfo = {};
    SetReadings(50, 50, 50, 50);
    Timer1().Fire();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Label2(i).foreColor, 0) << "value text " << i;
}

TEST_F(TickTest, ColourTextsThatAreNotColoursGiveBlack) {
    // Entry 0, used by the system, GDI and USER texts here, has nine hex digits, more than 32 bits
    // hold. Entry 2, used by memory, is 0xFFFFFF, the largest colour, and is still taken.
    form->ColorInfo = {"&H123456789&", "-1", "&HFFFFFF&", "&H1000000&", ""};
    SetReadings(50, 5, 5, 50);  // USER and GDI in band 0, memory in band 2
    Timer1().Fire();
    EXPECT_EQ(Label2(0).foreColor, 0);
    EXPECT_EQ(Label2(1).foreColor, 0);
    EXPECT_EQ(Label2(3).foreColor, 0xFFFFFF);
}

TEST_F(TickTest, AColourTextChangedBetweenTicksColoursTheNextTick) {
    SetReadings(50, 5, 5, 50);  // USER and GDI in band 0, memory in band 2
    Timer1().Fire();
    EXPECT_EQ(Label2(0).foreColor, kBand0);
    EXPECT_EQ(Label2(3).foreColor, kBand2);
    // Nothing is reloaded in between: the next tick has to pick up the changed texts itself. Entry
    // 0 colours three texts, since USER and GDI are both in band 0 and the system text follows
    // USER; entry 2 colours the memory text and, as "red" is no number, turns it black.
    form->ColorInfo[0] = "&H123456&";
    form->ColorInfo[2] = "red";
    Timer1().Fire();
    EXPECT_EQ(Label2(0).foreColor, 0x123456);
    EXPECT_EQ(Label2(1).foreColor, 0x123456);
    EXPECT_EQ(Label2(2).foreColor, 0x123456);
    EXPECT_EQ(Label2(3).foreColor, 0);
    // Reloading puts the defaults back, and the tick after it must show them again.
    form->LoadColorInfo("");
    Timer1().Fire();
    EXPECT_EQ(Label2(0).foreColor, kBand0);
    EXPECT_EQ(Label2(3).foreColor, kBand2);
}

TEST_F(TickTest, EachSamplerMakesAReadingOfItsOwnAtEveryTick) {
    Timer1().Fire();
    Timer1().Fire();
    // Each sampler makes its own call: three resource figures and two memory
    // readings (the percentage and the amount) a tick, nothing kept between them.
    EXPECT_EQ(services.CallsOf<MyGetFreeSystemResources32Call>(),
              (std::vector<MyGetFreeSystemResources32Call>{{kResourceSystem}, {kResourceGdi}, {kResourceUser},
                                                           {kResourceSystem}, {kResourceGdi}, {kResourceUser}}));
    // Two ticks with two memory readings each make four. One reading shared by the percentage and
    // the amount would give two.
    EXPECT_EQ(services.CallsOf<GlobalMemoryStatusCall>().size(), 4u);
}

}  // namespace
}  // namespace kalupa::testing
