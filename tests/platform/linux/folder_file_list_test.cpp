/*
 * Fills a temporary folder with matching names, near misses and odd entries, then checks which
 * names the listing gives and in what order.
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
    // "gif" has no dot and "x.gif.txt" ends in another extension, so neither may match.
    for (const char* name : {"b.JPG", "A.bmp", "c.gif", "notes.txt", "a2.Bmp", "gif", "x.gif.txt", "Z.GIF"})
        std::ofstream(folder.File(name)) << "x";
    // This folder and the next name, which holds a newline, both fit "*.bmp" but must be left out.
    std::filesystem::create_directory(folder.File("dir.bmp"));
    std::ofstream(folder.File("bad\nname.bmp")) << "x";
    EXPECT_EQ(ListMatchingFiles(folder.Path(), "*.bmp;*.jpg;*.gif"),
              (std::vector<std::string>{"A.bmp", "a2.Bmp", "b.JPG", "c.gif", "Z.GIF"}));
    EXPECT_TRUE(ListMatchingFiles(folder.File("missing"), "*.bmp").empty());
}

}  // namespace
}  // namespace kalupa
