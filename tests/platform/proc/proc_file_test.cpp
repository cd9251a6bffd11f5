/*
 * Checks that a ProcFile, opened once, gives the file's present text from its start at every Read,
 * cut to the whole lines that fit the caller's buffer, and an empty text when nothing can be read.
 * The fixture's tests write their own file in a temporary folder; the others open fixed paths, one
 * of them a live kernel file.
 */
#include "platform/proc/proc_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

class ProcFileTest : public ::testing::Test {
protected:
    void Write(const std::string& text) const { testing::WriteBytes(path_, text); }

    testing::TemporaryFolder folder_;
    // Must stay below folder_: members are initialised in the order of declaration, and this one
    // calls folder_.
    std::string path_ = folder_.File("figure");
};

TEST_F(ProcFileTest, ReadsFromTheStartEveryTime) {
    Write("1234\n");
    ProcFile file(path_);
    ASSERT_TRUE(file.IsOpen());
    std::array<char, 64> buffer{};
    EXPECT_EQ(file.Read(buffer), "1234\n");
    EXPECT_EQ(file.Read(buffer), "1234\n");
    Write("7\n");
    EXPECT_EQ(file.Read(buffer), "7\n");
}

TEST_F(ProcFileTest, TextThatFillsTheBufferIsCutAfterItsLastWholeLine) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t bufferSize;
        const char* expected;
    };
    // In the first row "first\n" and "second\n" take 13 of the 16 bytes; the three bytes of the
    // third line that still fit are dropped.
    const Case cases[] = {
        {"lines past the buffer are left out", "first\nsecond\nthird line that does not fit\n", 16, "first\nsecond\n"},
        {"a first line longer than the buffer gives nothing", "12345678901234567890\n", 8, ""},
        {"a text that exactly fits is kept", "1234567\n", 8, "1234567\n"},
    };
    for (const Case& row : cases) {
        Write(row.text);
        ProcFile file(path_);
        std::vector<char> buffer(row.bufferSize);
        EXPECT_EQ(file.Read(buffer), row.expected) << row.name;
    }
}

TEST_F(ProcFileTest, MovedFileKeepsReading) {
    Write("42\n");
    ProcFile original(path_);
    ProcFile moved(std::move(original));
    std::array<char, 8> buffer{};
    // The moved-from object is used on purpose: it must report itself closed and read as empty.
    EXPECT_FALSE(original.IsOpen());
    EXPECT_EQ(original.Read(buffer), "");
    EXPECT_EQ(moved.Read(buffer), "42\n");
}

TEST(ProcFile, MissingFileReadsEmpty) {
    ProcFile file("/nonexistent/kalupa/figure");
    std::array<char, 8> buffer{};
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(buffer), "");
}

TEST(ProcFile, FolderReadsEmpty) {
    // A folder can be opened for reading on POSIX systems, but reading it fails, so only the text
    // is checked.
    ProcFile file("/");
    std::array<char, 8> buffer{};
    EXPECT_EQ(file.Read(buffer), "");
}

TEST(ProcFile, KernelFileRegeneratesAtOffsetZero) {
    ProcFile file("/proc/self/stat");
    // The kernel gives a single line here, so the buffer must hold all of it: a line cut short
    // would read as empty.
    std::array<char, 1024> buffer{};
    const std::string first(file.Read(buffer));
    const std::string second(file.Read(buffer));
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());
    // Both start with this process's id: the second read began at the top again.
    const std::string pid = std::to_string(::getpid()) + " ";
    EXPECT_EQ(first.substr(0, pid.size()), pid);
    EXPECT_EQ(second.substr(0, pid.size()), pid);
}

}  // namespace
}  // namespace kalupa
