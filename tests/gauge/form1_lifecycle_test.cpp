#include <gtest/gtest.h>

#include <algorithm>

#include "tests/gauge/gauge_fixture.h"

namespace kalupa::testing {
namespace {

void WriteSettings(GaugeRig& rig, const std::string& body) { rig.WriteFile("Kalupa.ini", "[Kalupa]\n" + body); }

class LifecycleTest : public GaugeTest {
protected:
    // Inside the fixture this member hides the free function of the same name, so both the call
    // here and the table rows that pass a rig of their own need the testing:: prefix.
    void WriteSettings(const std::string& body) { testing::WriteSettings(*this, body); }
    // The keys of Kalupa.ini read, in order.
    std::vector<std::string> SettingsReads() {
        std::vector<std::string> keys;
        // Reads of a colour scheme go through the same service call; the path comparison keeps
        // them out of the list.
        for (const auto& read : services.CallsOf<GetPrivateProfileStringACall>())
            if (read.path == Path("Kalupa.ini")) keys.push_back(read.section + "." + read.key);
        return keys;
    }
};

TEST_F(LifecycleTest, FirstStartGoesNearTheBottomRightCornerOfThePrimaryMonitor) {
    toolkit.monitors = {{0, 0, 800 * 15, 600 * 15, true}};
    form->Load();
    // The first move takes the edges from the settings, 0,0 as both keys are missing, and sets the
    // size. The default place follows as a second move.
    ASSERT_EQ(window->moves.size(), 2u);
    EXPECT_EQ(window->moves[0], "0,0,1665,825");
    // 0.88 of 800 x 600 pixels would put the left edge at 704 and the
    // window's right 15 pixels off the screen; it ends at the right border.
    EXPECT_FLOAT_EQ(window->left, (800 - 111) * 15);
    // The height needs no correction: 528 plus the window's 55 pixels is 583, within 600.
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
    // A missing "X" alone calls for the default place. In the third row that second move also
    // replaces the saved top edge, 3000, and it names no size, as the first one has set it.
    const Case cases[] = {
        {"X=1500\nY=3000\n", {"1500,3000,1665,825"}},
        // "Y" missing: top edge 0, no default placement.
        {"X=1500\n", {"1500,0,1665,825"}},
        // "X" missing: the default placement moves both edges.
        {"Y=3000\n", {"0,3000,1665,825", "13516,10137"}},
        // "X" not a number: left edge 0, no default placement.
        {"X=abc\nY=30\n", {"0,30,1665,825"}},
    };
    for (const Case& row : cases) {
        GaugeRig rig;
        testing::WriteSettings(rig, row.settings);
        rig.form->Load();
        EXPECT_EQ(rig.window->moves, row.moves) << row.settings;
    }
}

TEST_F(LifecycleTest, APlaceNoMonitorShowsWhollyIsLeftForOneThatDoes) {
    // The third and fourth values are width and height, not right and bottom, and the flag marks
    // the primary monitor. The second monitor thus spans 15360 to 34560 twips across.
    const MonitorArea left{0, 0, 1024 * 15, 768 * 15, true};
    const MonitorArea right{1024 * 15, 0, 1280 * 15, 600 * 15, false};
    struct Case {
        const char* what;
        std::vector<MonitorArea> monitors;
        const char* settings;
        std::vector<std::string> moves;
    };
    // A window that is partly shown is pushed in just far enough: 15195 becomes 15360 - 1665 =
    // 13695 and the top edge stays. One that no monitor shows at all goes to the default place,
    // 0.88 of the primary monitor: 0.88 * 15360 = 13516.8, recorded as 13516. That place is held
    // inside the monitor too: on 9600 x 6000 twips, 8448,5280 would stick out and becomes
    // 7935,5175.
    const Case cases[] = {
        {"on the second monitor", {left, right}, "X=22500\nY=4500\n", {"22500,4500,1665,825"}},
        {"the second monitor unplugged: the default place", {left}, "X=22500\nY=4500\n",
         {"22500,4500,1665,825", "13516,10137"}},
        {"the screen made smaller", {{0, 0, 800 * 15, 600 * 15, true}}, "X=13500\nY=10500\n",
         {"13500,10500,1665,825", "10335,7920"}},
        {"saved at 100 percent, started at twice the scale", {{0, 0, 640 * 15, 400 * 15, true}},
         "X=16890\nY=10560\n", {"16890,10560,1665,825", "7935,5175"}},
        {"an 11-pixel sliver at the right", {left}, "X=15195\nY=4500\n", {"15195,4500,1665,825", "13695,4500"}},
        {"a hand-written huge X", {left}, "X=99999999999\nY=4500\n",
         {"99999999999,4500,1665,825", "13516,10137"}},
        {"far left and far below", {left}, "X=-90000\nY=999999\n", {"-90000,999999,1665,825", "13516,10137"}},
    };
    for (const Case& row : cases) {
        GaugeRig rig;
        rig.toolkit.monitors = row.monitors;
        testing::WriteSettings(rig, row.settings);
        std::string before = rig.ReadFile("Kalupa.ini");
        rig.form->Load();
        EXPECT_EQ(rig.window->moves, row.moves) << row.what;
        EXPECT_EQ(rig.ReadFile("Kalupa.ini"), before) << row.what << ": the file keeps its place until a save";
    }
}

TEST_F(LifecycleTest, AMonitorChangeBringsBackAGaugeNoneShows) {
    const MonitorArea left{0, 0, 1024 * 15, 768 * 15, true};
    const MonitorArea right{1024 * 15, 0, 1280 * 15, 600 * 15, false};
    toolkit.monitors = {left, right};
    WriteSettings("X=22500\nY=4500\n");
    form->Load();
    window->Show();
    std::string before = ReadFile("Kalupa.ini");

    // The right monitor gets smaller: still wholly shown.
    toolkit.monitors = {left, {1024 * 15, 0, 1024 * 15, 600 * 15, false}};
    // The window ends at 22500 + 1665 = 24165, the monitor now at 30720, so the move made by Load
    // stays the only one.
    window->RaiseDisplayChange();
    EXPECT_EQ(window->moves.size(), 1u);
    // Smaller again: cut off at its right border.
    toolkit.monitors = {left, {1024 * 15, 0, 500 * 15, 600 * 15, false}};
    // The monitor now ends at 15360 + 7500 = 22860, and 22860 - 1665 gives the new left edge,
    // 21195.
    window->RaiseDisplayChange();
    EXPECT_EQ(window->moves.back(), "21195,4500");
    // Unplugged: the default place on the primary monitor.
    toolkit.monitors = {left};
    // At 21195 the window lies wholly beyond the remaining monitor's right border, 15360, so it is
    // not pushed in but placed anew.
    window->RaiseDisplayChange();
    EXPECT_EQ(window->moves.back(), "13516,10137");
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(ReadFile("Kalupa.ini"), before);
}

TEST_F(LifecycleTest, ReadsThePositionAndTheWallFromTheSettingsFile) {
    WriteSettings("X=15\nY=30\n");
    form->Load();
    // Each step of Load reads what it needs from the file as it goes, so a key
    // may be read more than once; which keys are read is what counts.
    std::vector<std::string> keys = SettingsReads();
    // std::unique drops equal neighbours only, so the keys have to be sorted first.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"Kalupa.Wall", "Kalupa.X", "Kalupa.Y"}));
}

TEST_F(LifecycleTest, MakesTheWindowTopmostAndTakesTheMonitors) {
    // These are edges in pixels, not sizes: the second monitor reaches from 1280 to 2304 and is
    // 1024 wide.
    services.monitors = {{{0, 0, 1280, 1024}, MONITORINFOF_PRIMARY}, {{1280, 0, 2304, 768}, 0}};
    form->Load();
    // SWP_NOSIZE and SWP_NOMOVE make the four zeros count for nothing, so the call changes the
    // stacking order and leaves the place alone; SWP_NOACTIVATE keeps the focus where it is.
    EXPECT_EQ(services.CallsOf<SetWindowPosCall>(),
              (std::vector<SetWindowPosCall>{
                  {window->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE}}));
    EXPECT_EQ(form->modMouse().Monitors, (std::vector<Rect>{{0, 0, 1280, 1024}, {1280, 0, 2304, 768}}));
}

TEST_F(LifecycleTest, RemembersTheSkinAndItsColours) {
    WriteFile("dusk.jpg", "picture");
    WriteFile("dusk.dat", "[Color]\nText=&H00FF00&\n1=&H111111&\n");
    WriteSettings("X=15\nWall=dusk.jpg\n");
    form->Load();
    EXPECT_EQ(window->picture, Path("dusk.jpg"));
    // Key 1 of dusk.dat fills entry 0. The scheme has no key 2, so entry 1 keeps its default.
    EXPECT_EQ(form->ColorInfo[0], "&H111111&");
    EXPECT_EQ(form->ColorInfo[1], "&H00C0C0&");
    EXPECT_EQ(Label1(2).foreColor, 0x00FF00);
}

TEST_F(LifecycleTest, AWallThatIsNoFileStillNamesItsColours) {
    // The scheme's name is what follows the last slash, cut at its last dot, plus ".dat". For ".."
    // the cut leaves one dot, which gives "..dat".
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
    // Reads of the settings are recorded here as well, so an empty list shows that the second copy
    // did not even look at its position.
    EXPECT_EQ(services.calls, std::vector<ServiceCall>{});
    EXPECT_EQ(ReadFile("Kalupa.ini"), before);
}

// A copy that ends before its window ever showed (a session end or a signal
// during the start, a start that fails) keeps the settings file as it was,
// whatever the window's place was meant to be.
TEST_F(LifecycleTest, AnEndBeforeTheFirstShowSavesNothing) {
    struct Case {
        const char* name;
        const char* settings;
    };
    const Case cases[] = {{"a saved place", "X=3000\nY=4500\n"}, {"no place yet", "Wall=a.bmp\n"}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        GaugeRig rig;
        testing::WriteSettings(rig, row.settings);
        const std::string before = rig.ReadFile("Kalupa.ini");
        rig.form->Load();
        rig.window->OnSessionSave();
        rig.window->Unload();
        EXPECT_EQ(rig.ReadFile("Kalupa.ini"), before);
        EXPECT_TRUE(rig.services.CallsOf<WritePrivateProfileStringACall>().empty());
    }
}

TEST_F(LifecycleTest, UnloadSavesThePositionVisibleOrNot) {
    form->Load();
    form->Show();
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
    form->Show();
    window->Move(1515, -30);
    window->OnSessionSave();
    EXPECT_EQ(ReadFile("Kalupa.ini"), "[Kalupa]\nX=1515\nY=-30\n");
    EXPECT_TRUE(window->Loaded());
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(toolkit.ends, 0);
}

}  // namespace
}  // namespace kalupa::testing
