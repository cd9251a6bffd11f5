#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/gauge/gauge_fixture.h"

namespace kalupa::testing {
namespace {

using Told = std::vector<std::pair<UnsavedSetting, std::string>>;

// Each save that does not reach the settings file is told once, whatever
// number of keys it writes; a save that does is not told at all.
TEST(SavingTest, EachSaveThatFailsIsToldOnce) {
    struct Case {
        const char* name;
        std::function<void(GaugeRig&)> save;
        UnsavedSetting what;
    };
    const Case cases[] = {
        {"the end of the gauge, X and Y", [](GaugeRig& rig) { rig.window->Unload(); }, UnsavedSetting::Position},
        {"before a shut down, X and Y",
         [](GaugeRig& rig) {
             rig.toolkit.answers = {vbYes};
             rig.form->mnWinExit_Click();
         },
         UnsavedSetting::Position},
        {"a new skin, Wall",
         [](GaugeRig& rig) {
             rig.File1().files = {"a.bmp", "b.bmp"};
             rig.form->DblClick();
         },
         UnsavedSetting::Skin},
    };
    for (const Case& row : cases) {
        for (bool writable : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (writable ? ", writable" : ", not writable"));
            GaugeRig rig;
            rig.form->Load();
            rig.form->Show();
            // A folder where the settings file should be: no write reaches it.
            if (!writable) std::filesystem::create_directory(rig.folder / "Kalupa.ini");
            row.save(rig);
            const Told expected = writable ? Told{} : Told{{row.what, rig.Path("Kalupa.ini")}};
            EXPECT_EQ(rig.toolkit.notSaved, expected);
            if (writable) {
                EXPECT_FALSE(rig.ReadFile("Kalupa.ini").empty());
            }
        }
    }
}

// Where the system tells it in a box, the gauge is not hidden under it by
// an edge touched meanwhile, as with its other boxes.
TEST(SavingTest, TheEdgesToggleNothingWhileAFailedSaveIsTold) {
    GaugeRig rig;
    rig.form->Load();
    rig.form->Show();
    rig.services.cursor = {500, 300};
    rig.Timer1().Fire();
    std::filesystem::create_directory(rig.folder / "Kalupa.ini");
    rig.File1().files = {"a.bmp", "b.bmp"};
    std::vector<bool> shown;
    rig.toolkit.whileMessage = [&] {
        for (Point pointer : {Point{500, 300}, Point{0, 300}, Point{500, 300}, Point{1023, 767}}) {
            rig.services.cursor = pointer;
            rig.Timer1().Fire();
            shown.push_back(rig.window->visible);
        }
    };
    rig.form->DblClick();
    ASSERT_EQ(rig.toolkit.notSaved.size(), 1u);
    EXPECT_EQ(shown, std::vector<bool>(4, true));
}

TEST(SavingTest, AKeyThatFailsDoesNotKeepTheNextFromBeingTried) {
    GaugeRig rig;
    rig.form->Load();
    rig.form->Show();
    std::filesystem::create_directory(rig.folder / "Kalupa.ini");
    rig.window->Unload();
    EXPECT_EQ(rig.services.CallsOf<WritePrivateProfileStringACall>().size(), 2u) << "X and Y were both tried";
}

}  // namespace
}  // namespace kalupa::testing
