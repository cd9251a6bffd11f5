/*
 * Checks a folder listing against real files: which names match the patterns, in what order they
 * come back, and that a missing folder gives an empty list.
 */
#include "platform/windows/folder_file_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/windows/utf16_text.h"
#include "platform/windows/windows_headers.h"
#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

TEST(WindowsFolderListing, OrdinaryMatchingFilesSortedIgnoringCaseByTheirLongNames) {
    testing::TemporaryFolder folder;
    for (const char* name : {"b.JPG", "A.bmp", "c.gif", "notes.txt", "a2.Bmp", "gif", "photo.jpeg", "Z.GIF"})
        std::ofstream(folder.File(name)) << "x";
    // A folder whose name matches must still be left out.
    std::filesystem::create_directory(folder.File("dir.bmp"));
    // Created through the wide call, so the name does not depend on the code page.
    std::wstring japanese = Utf16FromUtf8(folder.File("夕焼け.jpg"));
    CloseHandle(CreateFileW(japanese.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_EQ(ListMatchingFiles(folder.Path(), "*.bmp;*.jpg;*.gif"),
              (std::vector<std::string>{"A.bmp", "a2.Bmp", "b.JPG", "c.gif", "Z.GIF", "夕焼け.jpg"}));
    EXPECT_TRUE(ListMatchingFiles(folder.File("missing"), "*.bmp").empty());
}

}  // namespace
}  // namespace kalupa
