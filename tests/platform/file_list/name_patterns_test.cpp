/*
 * Checks how file names are matched against wildcard patterns, sorted and screened for control
 * characters, and how the file list built on patterns caches a folder. The list gets its folder
 * reader as a function, so the test can change the "disk" and count the reads.
 */
#include "platform/file_list/name_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_list/matching_file_list.h"

namespace kalupa {
namespace {

TEST(NamePatterns, Wildcards) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // The star may stand for nothing (".bmp"), and a pattern has to cover the whole name ("a.bmpx"
    // fails). For "a.b.bmp" the star must reach past the first ".b".
    for (Case row : {Case{"a.bmp", "*.bmp", true}, Case{"A.BMP", "*.bmp", true}, Case{".bmp", "*.bmp", true},
                     Case{"a.bmpx", "*.bmp", false}, Case{"a.b.bmp", "*.bmp", true}, Case{"ab", "a?", true},
                     Case{"a", "a?", false}, Case{"abc", "*", true}, Case{"", "*", true},
                     Case{"aXbXc", "a*b*c", true}, Case{"aXbX", "a*b*c", false}}) {
        EXPECT_EQ(MatchesPattern(row.name, row.pattern), row.matches) << row.name << " ~ " << row.pattern;
    }
}

TEST(NamePatterns, AnyOfTheListedPatterns) {
    struct Case {
        const char* name;
        const char* patterns;
        bool matches;
    };
    // Empty pieces between semicolons match nothing, and neither does an empty list.
    for (Case row : {Case{"a.jpg", "*.bmp;*.jpg;*.gif", true}, Case{"a.gif", "*.bmp;*.jpg;*.gif", true},
                     Case{"a.png", "*.bmp;*.jpg;*.gif", false}, Case{"a.bmp", ";;*.bmp;", true},
                     Case{"a.bmp", "", false}, Case{"a.jpeg", "*.jpg", false}}) {
        EXPECT_EQ(MatchesAnyPattern(row.name, row.patterns), row.matches) << row.name << " ~ " << row.patterns;
    }
}

TEST(NamePatterns, SortedIgnoringCaseInAFixedOrder) {
    // "A.bmp" and "a.bmp" tie when case is ignored, so their order is pinned too.
    std::vector<std::string> names{"b.JPG", "_x.bmp", "A.bmp", "a.bmp", "a2.Bmp", "Z.GIF", "c.gif"};
    SortIgnoringCase(names);
    // "_" (0x5F) sorts before the letters, which compare as small letters.
    EXPECT_EQ(names, (std::vector<std::string>{"_x.bmp", "A.bmp", "a.bmp", "a2.Bmp", "b.JPG", "c.gif", "Z.GIF"}));
    EXPECT_TRUE(HasControlCharacter("bad\nname.bmp"));
    EXPECT_TRUE(HasControlCharacter("del\x7F.bmp"));
    // The bytes of UTF-8 letters outside ASCII lie above 0x7F and must not count as control
    // characters.
    EXPECT_FALSE(HasControlCharacter("夕焼け.jpg"));
}

TEST(MatchingFileList, ReadsTheFolderOnlyWhenAskedTo) {
    std::vector<std::string> onDisk{"a.bmp", "b.bmp"};
    std::vector<std::string> asked;
    // Captures by reference, so removing a name from onDisk later changes what the next read
    // returns.
    MatchingFileList list("*.bmp", [&](const std::string& folder, std::string_view patterns) {
        asked.push_back(folder + " " + std::string(patterns));
        return onDisk;
    });
    list.SetPath("/skins");
    EXPECT_EQ(list.ListCount(), 2);
    onDisk.pop_back();
    EXPECT_EQ(list.ListCount(), 2) << "the list is read again only on Refresh";
    list.Refresh();
    EXPECT_EQ(list.ListCount(), 1);
    // Two reads in total: one for SetPath and one for Refresh, none for the repeated ListCount.
    EXPECT_EQ(asked, (std::vector<std::string>{"/skins *.bmp", "/skins *.bmp"}));
    EXPECT_EQ(list.List(0), "a.bmp");
    // An index past the end or below zero gives an empty string.
    EXPECT_EQ(list.List(1), "");
    EXPECT_EQ(list.List(-1), "");
}

}  // namespace
}  // namespace kalupa
