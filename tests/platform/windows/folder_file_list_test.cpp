/*
 * Fills temporary folders and checks which files a pattern list picks out, in what order, and when
 * a path counts as naming an ordinary file. Each test builds a folder of its own, and the expected
 * names are spelled out in full, so letter case is compared too.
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
    // The name matches *.bmp, so only being a directory keeps it out of the list.
    std::filesystem::create_directory(folder.File("dir.bmp"));
    std::wstring japanese = Utf16FromUtf8(folder.File("夕焼け.jpg"));
    CloseHandle(CreateFileW(japanese.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    // By plain character codes Z.GIF would come before a2.Bmp. The name "gif" has no dot and
    // photo.jpeg does not end in .jpg, so neither matches.
    EXPECT_EQ(ListMatchingFiles(folder.Path(), "*.bmp;*.jpg;*.gif"),
              (std::vector<std::string>{"A.bmp", "a2.Bmp", "b.JPG", "c.gif", "Z.GIF", "夕焼け.jpg"}));
    EXPECT_TRUE(ListMatchingFiles(folder.File("missing"), "*.bmp").empty());
}

TEST(WindowsOrdinaryFileName, OnlyAnOrdinaryFileNamedWithoutWildcardsWithEitherSeparator) {
    testing::TemporaryFolder folder;
    std::ofstream(folder.File("skin.bmp")) << "x";
    std::filesystem::create_directory(folder.File("dir.bmp"));
    std::string backslashed = folder.File("skin.bmp");
    for (char& character : backslashed)
        if (character == '/') character = '\\';
    struct Case {
        std::string path;
        std::string name;
    };
    // SKIN.BMP comes back as the path spells it, not as the disk does. Taken as a search pattern,
    // *.bmp would find skin.bmp; here it must give no name.
    for (const Case& row : {Case{folder.File("skin.bmp"), "skin.bmp"}, Case{backslashed, "skin.bmp"},
                            Case{folder.File("SKIN.BMP"), "SKIN.BMP"}, Case{folder.File("dir.bmp"), ""},
                            Case{folder.File("missing.bmp"), ""}, Case{folder.File("*.bmp"), ""},
                            Case{folder.File("skin?.bmp"), ""}, Case{folder.Path() + "\\", ""},
                            Case{"", ""}})
        EXPECT_EQ(OrdinaryFileName(row.path), row.name) << row.path;
}

}  // namespace
}  // namespace kalupa
