#include "platform/linux/folder_file_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

TEST(FolderFileList, OrdinaryMatchingFilesSortedIgnoringCase) {
    testing::TemporaryFolder folder;
    for (const char* name : {"b.JPG", "A.bmp", "c.gif", "notes.txt", "a2.Bmp", "gif", "x.gif.txt", "Z.GIF"})
        std::ofstream(folder.File(name)) << "x";
    std::filesystem::create_directory(folder.File("dir.bmp"));
    std::ofstream(folder.File("bad\nname.bmp")) << "x";
    EXPECT_EQ(ListMatchingFiles(folder.Path(), "*.bmp;*.jpg;*.gif"),
              (std::vector<std::string>{"A.bmp", "a2.Bmp", "b.JPG", "c.gif", "Z.GIF"}));
    EXPECT_TRUE(ListMatchingFiles(folder.File("missing"), "*.bmp").empty());

    FolderFileList list("*.bmp;*.jpg;*.gif");
    list.SetPath(folder.Path() + "/");
    EXPECT_EQ(list.ListCount(), 5);
    std::filesystem::remove(folder.File("A.bmp"));
    EXPECT_EQ(list.ListCount(), 5) << "the list is read again only on Refresh";
    list.Refresh();
    EXPECT_EQ(list.ListCount(), 4);
    EXPECT_EQ(list.List(0), "a2.Bmp");
    EXPECT_EQ(list.List(4), "");
    EXPECT_EQ(list.List(-1), "");
}

TEST(FolderFileList, Wildcards) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    for (Case row : {Case{"a.bmp", "*.bmp", true}, Case{"A.BMP", "*.bmp", true}, Case{".bmp", "*.bmp", true},
                     Case{"a.bmpx", "*.bmp", false}, Case{"a.b.bmp", "*.bmp", true}, Case{"ab", "a?", true},
                     Case{"a", "a?", false}, Case{"abc", "*", true}, Case{"", "*", true},
                     Case{"aXbXc", "a*b*c", true}, Case{"aXbX", "a*b*c", false}}) {
        EXPECT_EQ(MatchesPattern(row.name, row.pattern), row.matches) << row.name << " ~ " << row.pattern;
    }
}

}  // namespace
}  // namespace kalupa
