/*
 * Checks two lookups in a folder: one lists the ordinary files that fit a set of patterns, the
 * other gives a path's last part if it names an ordinary file. Both tests fill a temporary folder
 * with real entries and compare the answers with names written out by hand.
 */
#include "platform/linux/folder_file_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

TEST(ListMatchingFiles, OrdinaryMatchingFilesSortedIgnoringCase) {
    testing::TemporaryFolder folder;
    // "gif" has no dot and "x.gif.txt" ends otherwise, so neither may match *.gif.
    for (const char* name : {"b.JPG", "A.bmp", "c.gif", "notes.txt", "a2.Bmp", "gif", "x.gif.txt", "Z.GIF"})
        std::ofstream(folder.File(name)) << "x";
    std::filesystem::create_directory(folder.File("dir.bmp"));
    std::ofstream(folder.File("bad\nname.bmp")) << "x";
    // Ignoring case puts Z.GIF last; plain byte order would put it second, before a2.Bmp.
    EXPECT_EQ(ListMatchingFiles(folder.Path(), "*.bmp;*.jpg;*.gif"),
              (std::vector<std::string>{"A.bmp", "a2.Bmp", "b.JPG", "c.gif", "Z.GIF"}));
    EXPECT_TRUE(ListMatchingFiles(folder.File("missing"), "*.bmp").empty());
}

TEST(OrdinaryFileName, OnlyAnOrdinaryFileNamedWithoutWildcards) {
    testing::TemporaryFolder folder;
    std::ofstream(folder.File("skin.bmp")) << "x";
    std::filesystem::create_directory(folder.File("dir.bmp"));
    std::filesystem::create_symlink(folder.File("skin.bmp"), folder.File("link.bmp"));
    // Linux allows these names; Dir takes them for wildcards, as on Windows.
    std::ofstream(folder.File("*.bmp")) << "x";
    std::ofstream(folder.File("skin?.bmp")) << "x";
    std::ofstream(folder.File("back\\slash.bmp")) << "x";
    struct Case {
        std::string path;
        std::string name;
    };
    // An empty name means the path was refused. The link row expects the link's own name, not its
    // target's.
    for (const Case& row : {Case{folder.File("skin.bmp"), "skin.bmp"}, Case{folder.File("link.bmp"), "link.bmp"},
                            Case{folder.File("back\\slash.bmp"), "back\\slash.bmp"},
                            Case{folder.File("dir.bmp"), ""}, Case{folder.File("missing.bmp"), ""},
                            Case{folder.File("*.bmp"), ""}, Case{folder.File("skin?.bmp"), ""},
                            Case{"/dev/null", ""}, Case{folder.Path() + "/", ""}, Case{"", ""}})
        EXPECT_EQ(OrdinaryFileName(row.path), row.name) << row.path;
}

}  // namespace
}  // namespace kalupa
