#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/gauge/gauge_fixture.h"

namespace kalupa::testing {
namespace {

using Told = std::vector<std::pair<std::string, std::string>>;

// Each save that does not reach the settings file is told once, whatever
// number of keys it writes; a save that does is not told at all.
TEST(SavingTest, EachSaveThatFailsIsToldOnce) {
    struct Case {
        const char* name;
        std::function<void(GaugeRig&)> save;
        const char* what;
    };
    const Case cases[] = {
        {"the end of the gauge, X and Y", [](GaugeRig& rig) { rig.window->Unload(); }, "the position"},
        {"before a shut down, X and Y",
         [](GaugeRig& rig) {
             rig.toolkit.answers = {vbYes};
             rig.form->mnWinExit_Click();
         },
         "the position"},
        {"a new skin, Wall",
         [](GaugeRig& rig) {
             rig.File1().files = {"a.bmp", "b.bmp"};
             rig.form->DblClick();
         },
         "the skin"},
    };
    for (const Case& row : cases) {
        for (bool writable : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (writable ? ", writable" : ", not writable"));
            GaugeRig rig;
            rig.form->Load();
            rig.form->Show();
            // A folder where the settings file should be: no write reaches it.
            if (!writable) std::filesystem::create_directory(rig.folder / "Kalupa.ini");
            Told told;
            rig.form->OnSettingsNotSaved = [&](std::string_view what, const std::string& path) {
                told.emplace_back(std::string(what), path);
            };
            row.save(rig);
            const Told expected = writable ? Told{} : Told{{row.what, rig.Path("Kalupa.ini")}};
            EXPECT_EQ(told, expected);
            if (writable) {
                EXPECT_FALSE(rig.ReadFile("Kalupa.ini").empty());
            }
        }
    }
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
