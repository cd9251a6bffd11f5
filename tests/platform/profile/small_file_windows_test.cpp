/*
 * Tries RewriteSmallFile and ReadSmallFile on real files under Windows. A rewrite hands the old
 * text to a function and stores the whole text that this returns, so the tests look at the bytes
 * on disk, the bool returned and the names in the folder. Rewrites that cannot be made must return
 * false and leave the old file and nothing else.
 */
#include "platform/profile/small_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/windows/utf16_text.h"
#include "platform/windows/windows_headers.h"
#include "tests/support/temporary_folder.h"

// The profile files' replacement on Windows: ReplaceFileW or MoveFileExW
// after FlushFileBuffers.
namespace kalupa {
namespace {

std::string AddY(std::string_view old) { return std::string(old) + "Y=2\r\n"; }

TEST(RewriteSmallFileOnWindows, ReplacesTheFileInOneStepAndLeavesNothingBeside) {
    testing::TemporaryFolder folder;
    std::string path = folder.File("Kalupa.ini");
    testing::WriteBytes(path, "[Kalupa]\r\nX=1\r\n");
    ASSERT_TRUE(RewriteSmallFile(path, kMaxProfileFileBytes, AddY));
    EXPECT_EQ(testing::ReadBytes(path), "[Kalupa]\r\nX=1\r\nY=2\r\n");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kalupa.ini"});
}

TEST(RewriteSmallFileOnWindows, MakesAMissingFileInAFolderOfAnyName) {
    testing::TemporaryFolder folder;
    // Paths are UTF-8 here, while the Windows calls take UTF-16. A folder name outside ASCII shows
    // that the conversion takes place on the way to the file.
    std::string japanese = folder.File("夕焼け");
    ASSERT_TRUE(CreateDirectoryW(Utf16FromUtf8(japanese).c_str(), nullptr));
    std::string path = japanese + "/Kalupa.ini";
    // Starts with a text that no file supplies, so that an empty old text can be told from a
    // function that was never called.
    std::string seen = "not called";
    ASSERT_TRUE(RewriteSmallFile(path, kMaxProfileFileBytes, [&](std::string_view old) {
        seen = std::string(old);
        return std::string("[Kalupa]\r\nX=1\r\n");
    }));
    EXPECT_EQ(seen, "") << "a missing file reads as empty";
    EXPECT_EQ(ReadSmallFile(path, kMaxProfileFileBytes), "[Kalupa]\r\nX=1\r\n");
}

TEST(RewriteSmallFileOnWindows, AReplacementThatCannotBeMadeLeavesTheFileWhole) {
    const std::string old = "[Kalupa]\r\nX=1\r\n";
    struct Case {
        const char* name;
        std::size_t maxBytes;
        bool holdOpen;  // another program has the file open and shares nothing
    };
    // `old` is 15 bytes long, so the second case sets a limit of 14, the smallest step over it.
    for (Case row : {Case{"the file is in use", kMaxProfileFileBytes, true},
                     Case{"the file is larger than a settings file", old.size() - 1, false}}) {
        testing::TemporaryFolder folder;
        std::string path = folder.File("Kalupa.ini");
        testing::WriteBytes(path, old);
        // A share mode of 0 makes further attempts to open the file fail for as long as this
        // handle is open. It therefore has to be closed before ReadBytes looks at the file.
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (row.holdOpen)
            holder = CreateFileW(Utf16FromUtf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_FALSE(RewriteSmallFile(path, row.maxBytes, AddY)) << row.name;
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        EXPECT_EQ(testing::ReadBytes(path), old) << row.name;
        EXPECT_EQ(folder.Names(), std::set<std::string>{"Kalupa.ini"}) << row.name << ": no new file is left behind";
    }
}

TEST(RewriteSmallFileOnWindows, WhatIsNoOrdinaryFileIsNotReplaced) {
    testing::TemporaryFolder folder;
    std::string path = folder.File("Kalupa.ini");
    ASSERT_TRUE(CreateDirectoryW(Utf16FromUtf8(path).c_str(), nullptr));
    EXPECT_FALSE(RewriteSmallFile(path, kMaxProfileFileBytes, AddY));
    EXPECT_EQ(ReadSmallFile(path, kMaxProfileFileBytes), std::nullopt);
    EXPECT_TRUE(GetFileAttributesW(Utf16FromUtf8(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // NUL can be opened and reads as empty, so nullopt here means it was turned down for its kind
    // and not taken for an empty file.
    EXPECT_EQ(ReadSmallFile("NUL", kMaxProfileFileBytes), std::nullopt) << "a device";
    EXPECT_FALSE(RewriteSmallFile("", kMaxProfileFileBytes, AddY));
}

}  // namespace
}  // namespace kalupa
