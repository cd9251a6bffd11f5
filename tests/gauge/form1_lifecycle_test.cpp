#include <gtest/gtest.h>

#include "tests/gauge/gauge_fixture.h"

namespace kalupa::testing {
namespace {

void WriteSettings(GaugeRig& rig, const std::string& body) { rig.WriteFile("Kalupa.ini", "[Kalupa]\n" + body); }

class LifecycleTest : public GaugeTest {
protected:
    void WriteSettings(const std::string& body) { testing::WriteSettings(*this, body); }
    // The keys of Kalupa.ini read, in order.
    std::vector<std::string> SettingsReads() {
        std::vector<std::string> keys;
        for (const auto& read : services.CallsOf<GetPrivateProfileStringACall>())
            if (read.path == Path("Kalupa.ini")) keys.push_back(read.section + "." + read.key);
        return keys;
    }
};

TEST_F(LifecycleTest, FirstStartGoesNearTheBottomRightCorner) {
    toolkit.screenWidthTwips = 800 * 15;
    toolkit.screenHeightTwips = 600 * 15;
    form->Load();
    ASSERT_EQ(window->moves.size(), 2u);
    EXPECT_EQ(window->moves[0], "0,0,1665,825");
    // 0.88 of 800 pixels: the left edge at 704 pixels, the window's right 15 pixels off the screen.
    EXPECT_FLOAT_EQ(window->left, 704 * 15);
    EXPECT_FLOAT_EQ(window->top, 528 * 15);
    EXPECT_FLOAT_EQ(window->width, 1665);
    EXPECT_FLOAT_EQ(window->height, 825);
    EXPECT_EQ(File1().path, folder.string() + "/");
    EXPECT_EQ(toolkit.ends, 0);
}

TEST_F(LifecycleTest, SavedPositionsAndTheirGaps) {
    struct Case {
        const char* settings;
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"X=1500\nY=3000\n", {"1500,3000,1665,825"}},
        // "Y" missing: top edge 0, no default placement.
        {"X=1500\n", {"1500,0,1665,825"}},
        // "X" missing: the default placement moves both edges.
        {"Y=3000\n", {"0,3000,1665,825", "13516,10137"}},
        // "X" not a number: left edge 0, no default placement.
        {"X=abc\nY=30\n", {"0,30,1665,825"}},
        // A position far off the screen is used as it is.
        {"X=-90000\nY=999999\n", {"-90000,999999,1665,825"}},
    };
    for (const Case& row : cases) {
        GaugeRig rig;
        testing::WriteSettings(rig, row.settings);
        rig.form->Load();
        EXPECT_EQ(rig.window->moves, row.moves) << row.settings;
    }
}

TEST_F(LifecycleTest, ReadsEverySettingWhenItIsNeeded) {
    WriteSettings("X=15\nY=30\n");
    form->Load();
    // Each step of Load reads what it needs as it goes: the position, the wall
    // (tested, then named again), the wall's colour scheme, and whether a
    // position was saved at all.
    EXPECT_EQ(SettingsReads(), (std::vector<std::string>{"Kalupa.X", "Kalupa.Y", "Kalupa.Wall", "Kalupa.Wall",
                                                         "Kalupa.Wall", "Kalupa.X"}));
}

TEST_F(LifecycleTest, MakesTheWindowTopmostAndRecordsTheScreen) {
    services.screenWidth = 1280;
    services.screenHeight = 1024;
    form->Load();
    EXPECT_EQ(services.CallsOf<SetWindowPosCall>(),
              (std::vector<SetWindowPosCall>{
                  {window->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE}}));
    EXPECT_EQ(form->modMouse().ScreenRight, 1279);
    EXPECT_EQ(form->modMouse().ScreenBottom, 1023);
}

TEST_F(LifecycleTest, RemembersTheSkinAndItsColours) {
    WriteFile("dusk.jpg", "picture");
    WriteFile("dusk.dat", "[Color]\nText=&H00FF00&\n1=&H111111&\n");
    WriteSettings("X=15\nWall=dusk.jpg\n");
    form->Load();
    EXPECT_EQ(window->picture, Path("dusk.jpg"));
    EXPECT_EQ(form->ColorInfo[0], "&H111111&");
    EXPECT_EQ(form->ColorInfo[1], "&H00C0C0&");
    EXPECT_EQ(Label1(2).foreColor, 0x00FF00);
}

TEST_F(LifecycleTest, AWallThatIsNoFileStillNamesItsColours) {
    struct Case {
        const char* wall;
        const char* scheme;
    };
    // A missing file, and names that would lead out of the folder: no picture,
    // but the colour scheme named after them is looked up all the same.
    for (Case row : {Case{"gone.bmp", "gone.dat"}, Case{"../outside.bmp", "outside.dat"},
                     Case{"/etc/passwd.bmp", "passwd.dat"}, Case{"..", "..dat"}}) {
        GaugeRig rig;
        rig.WriteFile(row.scheme, "[Color]\nText=&H00FF00&\n");
        testing::WriteSettings(rig, std::string("X=15\nWall=") + row.wall + "\n");
        rig.form->Load();
        EXPECT_TRUE(rig.window->pictureAttempts.empty()) << row.wall;
        EXPECT_EQ(rig.Label1(0).foreColor, 0x00FF00) << row.wall;
    }
}

TEST_F(LifecycleTest, ASecondCopyEndsAtOnceAndTouchesNothing) {
    WriteSettings("X=15\nY=30\n");
    std::string before = ReadFile("Kalupa.ini");
    toolkit.prevInstance = true;
    form->Load();
    EXPECT_EQ(toolkit.ends, 1);
    EXPECT_TRUE(window->moves.empty());
    EXPECT_EQ(services.calls, std::vector<ServiceCall>{});
    EXPECT_EQ(ReadFile("Kalupa.ini"), before);
}

TEST_F(LifecycleTest, UnloadSavesThePositionVisibleOrNot) {
    form->Load();
    window->Move(1515, -30);
    window->Unload();
    EXPECT_EQ(ReadFile("Kalupa.ini"), "[Kalupa]\nX=1515\nY=-30\n");
    WriteSettings("X=1\nY=2\nWall=a.bmp\n");
    window->loaded = true;
    window->Hide();
    window->Move(30, 45);
    window->Unload();
    EXPECT_EQ(ReadFile("Kalupa.ini"), "[Kalupa]\nX=30\nY=45\nWall=a.bmp\n");
}

TEST_F(LifecycleTest, ASessionSaveSavesThePositionAndTheGaugeStaysAsItIs) {
    form->Load();
    window->Show();
    window->Move(1515, -30);
    window->OnSessionSave();
    EXPECT_EQ(ReadFile("Kalupa.ini"), "[Kalupa]\nX=1515\nY=-30\n");
    EXPECT_TRUE(window->Loaded());
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(toolkit.ends, 0);
}

}  // namespace
}  // namespace kalupa::testing
