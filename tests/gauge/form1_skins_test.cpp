/*
 * Checks how a skin gets its colours and how a double click moves on to the next skin.
 * LoadColorInfo turns a picture's name into that of the ".dat" file beside it and fills ColorInfo
 * from there, with defaults for the gaps. A double click takes the next loadable entry of File1,
 * shows it, applies its colours and stores its name as Wall in Kalupa.ini. WallIndex carries the
 * place in the list from one click to the next.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/profile/profile_file.h"
#include "tests/gauge/gauge_fixture.h"

namespace kalupa::testing {
namespace {

using Scheme = std::array<std::string, 5>;
// Entries 0 to 3 belong to the keys 1 to 4 of a scheme and entry 4 to "Text", the colour of the
// captions.
const Scheme kDefaults{"&H8080FF&", "&H00C0C0&", "&HFFC0C0&", "&H80FF80&", "&H0000FF&"};

class ColorInfoTest : public GaugeTest {};

TEST_F(ColorInfoTest, SchemeFilesAndTheirGaps) {
    struct Case {
        const char* name;
        const char* schemeFile;
        const char* schemeText;  // nullptr: no scheme file
        Scheme expected;
        Color captions;
    };
    // The "full" row shows that case does not matter in section and key names, nor do blanks
    // around the equals sign. The "text" and "my.skin" rows each name one key, and the other four
    // entries keep their defaults. "odd" keeps the text "blue" in ColorInfo as it stands; it turns
    // black only when made into a caption colour.
    const Case cases[] = {
        {"plain.bmp", "plain.dat", nullptr, kDefaults, 0x0000FF},
        {"text.bmp", "text.dat", "[Color]\nText=&H00FF00&\n",
         {kDefaults[0], kDefaults[1], kDefaults[2], kDefaults[3], "&H00FF00&"}, 0x00FF00},
        {"full.gif", "full.dat", "[color]\n1 = &H1&\n2=&H2&\n3=&H3&\n4=&H4&\ntext=&H5&\n",
         {"&H1&", "&H2&", "&H3&", "&H4&", "&H5&"}, 5},
        // A key with an empty value counts as missing.
        {"empty.jpg", "empty.dat", "[Color]\n1=\nText=\n", kDefaults, 0x0000FF},
        // A caption colour that is not a number is black.
        {"odd.jpg", "odd.dat", "[Color]\nText=blue\n",
         {kDefaults[0], kDefaults[1], kDefaults[2], kDefaults[3], "blue"}, 0},
        // Two dots: the base name keeps everything before the last one.
        {"my.skin.bmp", "my.skin.dat", "[Color]\n4=&H44&\n",
         {kDefaults[0], kDefaults[1], kDefaults[2], "&H44&", kDefaults[4]}, 0x0000FF},
        // An empty name reads ".dat".
        {"", ".dat", "[Color]\n1=&H99&\n", {"&H99&", kDefaults[1], kDefaults[2], kDefaults[3], kDefaults[4]},
         0x0000FF},
    };
    for (const Case& row : cases) {
        GaugeRig rig;
        if (row.schemeText) rig.WriteFile(row.schemeFile, row.schemeText);
        // Called directly, without Load and without a picture in the folder: the name alone
        // decides which scheme is read.
        rig.form->LoadColorInfo(row.name);
        EXPECT_EQ(rig.form->ColorInfo, row.expected) << row.name;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.Label1(i).foreColor, row.captions) << row.name << " caption " << i;
        // Every key is read from the scheme beside the picture, and nothing else.
        std::set<std::string> keys;
        for (const auto& read : rig.services.CallsOf<GetPrivateProfileStringACall>()) {
            EXPECT_EQ(read.section, "Color") << read;
            EXPECT_EQ(read.path, rig.Path(row.schemeFile)) << read;
            keys.insert(read.key);
        }
        // All five keys are asked for even when there is no scheme file. A set is compared, so
        // repeated reads of a key do not matter.
        EXPECT_EQ(keys, (std::set<std::string>{"1", "2", "3", "4", "Text"})) << row.name;
    }
}

class DoubleClickTest : public GaugeTest {
protected:
    void Images(std::vector<std::string> names) { File1().files = std::move(names); }
    std::string Wall() { return ParseProfileValue(ReadFile("Kalupa.ini"), "Kalupa", "Wall").value_or(""); }
};

TEST_F(DoubleClickTest, StepsFromEntryOneWhateverWasRemembered) {
    // The pictures have to exist, as Load shows no picture for a remembered name without a file.
    for (const char* name : {"A.bmp", "B.bmp", "C.bmp"}) WriteFile(name, "x");
    WriteFile("Kalupa.ini", "[Kalupa]\nX=15\nWall=C.bmp\n");
    Images({"A.bmp", "B.bmp", "C.bmp"});
    form->Load();
    EXPECT_EQ(window->picture, Path("C.bmp"));
    std::vector<std::string> shown;
    // WallIndex starts at 0 although C is shown, so the first click goes to entry 1. Four clicks
    // visit the entries 1, 2, 0 and 1.
    for (int i = 0; i < 4; ++i) {
        window->RaiseDblClick();
        shown.push_back(std::filesystem::path(window->picture).filename().string());
        EXPECT_EQ(Wall(), shown.back());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"B.bmp", "C.bmp", "A.bmp", "B.bmp"}));
}

TEST_F(DoubleClickTest, EveryCaptionAndValueTextForwardsIt) {
    Images({"A.bmp", "B.bmp"});
    WriteFile("B.dat", "[Color]\nText=&H00FF00&\n");
    Label2(3).RaiseDblClick();
    EXPECT_EQ(window->picture, Path("B.bmp"));
    EXPECT_EQ(Label1(0).foreColor, 0x00FF00) << "the new skin's colours apply";
    Label1(2).RaiseDblClick();
    EXPECT_EQ(window->picture, Path("A.bmp"));
    // A.bmp has no scheme, so the defaults must come back; the green of B.bmp must not stay.
    EXPECT_EQ(Label1(0).foreColor, 0x0000FF);
    EXPECT_EQ(Wall(), "A.bmp");
}

TEST_F(DoubleClickTest, AShrinkingListGoesBackToTheFirstEntry) {
    Images({"A.bmp", "B.bmp", "C.bmp", "D.bmp"});
    window->RaiseDblClick();
    window->RaiseDblClick();  // WallIndex 2: C
    // The next index would be 3, but the list now has only the entries 0 to 2, so the click starts
    // over at 0.
    Images({"A.bmp", "B.bmp", "C.bmp"});
    window->RaiseDblClick();
    EXPECT_EQ(form->WallIndex, 0);
    EXPECT_EQ(window->picture, Path("A.bmp"));
}

TEST_F(DoubleClickTest, ASingleImageIsLoadedAgainEachTime) {
    Images({"only.gif"});
    // With one entry the step leads from 0 back to 0. The picture is loaded all the same, which
    // shows as a second attempt.
    window->RaiseDblClick();
    window->RaiseDblClick();
    EXPECT_EQ(window->pictureAttempts, (std::vector<std::string>{Path("only.gif"), Path("only.gif")}));
    EXPECT_EQ(Wall(), "only.gif");
}

TEST_F(DoubleClickTest, AnImageThatCannotBeLoadedIsPassedOver) {
    Images({"A.bmp", "B.bmp", "C.bmp"});
    // The click tries B, fails and goes on to C. Index, picture and stored name all have to be
    // those of the entry that was loaded.
    toolkit.badPictures = {Path("B.bmp")};
    window->RaiseDblClick();
    EXPECT_EQ(window->picture, Path("C.bmp"));
    EXPECT_EQ(form->WallIndex, 2);
    EXPECT_EQ(Wall(), "C.bmp");
    // When none can be loaded each is tried once and nothing changes.
    toolkit.badPictures = {Path("A.bmp"), Path("B.bmp"), Path("C.bmp")};
    window->pictureAttempts.clear();
    window->RaiseDblClick();
    // Starting after C, the search tries A, B and C and stops after one round; without that limit
    // it would never end.
    EXPECT_EQ(window->pictureAttempts.size(), 3u);
    EXPECT_EQ(window->picture, Path("C.bmp"));
    EXPECT_EQ(Wall(), "C.bmp");
}

// With an empty list there is no next entry to compute: the click must leave index, picture and
// settings file as they are.
TEST_F(DoubleClickTest, NoImageChangesAndWritesNothing) {
    Images({});
    window->RaiseDblClick();
    EXPECT_TRUE(window->pictureAttempts.empty());
    EXPECT_TRUE(services.CallsOf<WritePrivateProfileStringACall>().empty());
    EXPECT_EQ(form->WallIndex, 0);
}

}  // namespace
}  // namespace kalupa::testing
