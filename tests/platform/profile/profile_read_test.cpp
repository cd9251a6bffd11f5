/*
 * Checks how settings are read from profile files: the syntax accepted, the length limit, the
 * kinds and sizes of file that are turned down, and the locale's encoding. Most tests write bytes
 * to one path in a temporary folder and read them back through GetPrivateProfileStringA, with
 * kDefault showing that nothing was found. The EUC-JP tests build on the same fixture but first
 * switch the whole process to a locale made for them, and undo that afterwards. Two of them also
 * write, to see the locale's bytes arrive in the file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/profile/profile_file.h"
#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

using testing::TemporaryFolder;
using testing::WriteBytes;

// A default no file holds, so that a missing value cannot pass for an empty one.
constexpr std::string_view kDefault = "DEFAULT";

// One file and one lookup in it. Where expected is kDefault the key must not be found; an empty
// expected value means it was found, or that the size left no room.
struct ReadRow {
    std::string name;
    std::string fileText;
    std::string section;
    std::string key;
    std::string expected;
    // The value may take one byte less than this: 254 bytes for 255, and 3 for 4, which turns
    // "abcdef" into "abc".
    std::uint32_t size = 255;
};

std::string Repeat(char character, std::size_t count) { return std::string(count, character); }

std::vector<ReadRow> ReadRows() {
    // In the commented-section row Top is still found under Main, because ";[Other]" is a comment
    // and ends nothing. "[Junk" without its bracket does not end a section either. Of two sections
    // with the same name the second is not searched, even when the key is missing from the first.
    // Size 0 must give an empty value just as size 1 does, so the limit must not wrap round when
    // one is taken from it.
    return {
        {"plain value", "[Main]\nLeft=100\n", "Main", "Left", "100"},
        {"section and key ignore case", "[MAIN]\nleft=100\n", "main", "LEFT", "100"},
        {"blanks inside the brackets", "[ \tMain  ]\nLeft=1\n", "Main", "Left", "1"},
        {"blanks before the section line", "   [Main]\nLeft=1\n", "Main", "Left", "1"},
        {"blanks around key, equals sign and value", "[Main]\n \t Left \t= \t100 \t\n", "Main", "Left", "100"},
        {"blanks inside a value stay", "[Main]\nName = a  b\n", "Main", "Name", "a  b"},
        {"blanks inside a section name stay", "[My Skin]\nk=1\n", "My Skin", "k", "1"},
        {"text after the closing bracket is ignored", "[Main] old\nk=1\n", "Main", "k", "1"},
        {"first matching key wins", "[Main]\nLeft=1\nLEFT=2\nleft=3\n", "Main", "Left", "1"},
        {"first matching section wins", "[Main]\nLeft=1\n[main]\nLeft=2\n", "Main", "Left", "1"},
        {"only the first matching section is searched", "[Main]\nTop=1\n[Main]\nLeft=2\n", "Main", "Left",
         std::string(kDefault)},
        {"a key of another section is not found", "[Main]\n[Other]\nLeft=1\n", "Main", "Left",
         std::string(kDefault)},
        {"keys before the first section belong to none", "Left=1\n[Main]\n", "Main", "Left", std::string(kDefault)},
        {"a comment is no key", "[Main]\n;Left=1\n", "Main", "Left", std::string(kDefault)},
        {"a comment after blanks is no key", "[Main]\n \t; Left=1\nLeft=2\n", "Main", "Left", "2"},
        {"a commented section opens nothing", "[Main]\nLeft=1\n;[Other]\nTop=2\n", "Main", "Top", "2"},
        {"a semicolon inside a value is kept", "[Main]\nName=a ; b\n", "Main", "Name", "a ; b"},
        {"a line without equals sign is no key", "[Main]\nLeft\nLeft=2\n", "Main", "Left", "2"},
        {"only a line without equals sign", "[Main]\nLeft\n", "Main", "Left", std::string(kDefault)},
        {"an unclosed bracket opens no section", "[Main\nLeft=1\n", "Main", "Left", std::string(kDefault)},
        {"an unclosed bracket does not end the section", "[Main]\n[Junk\nLeft=1\n", "Main", "Left", "1"},
        {"the value runs to the end of the line past further equals signs", "[Main]\nk=a=b\n", "Main", "k", "a=b"},
        {"an empty value is not missing", "[Main]\nLeft=\n", "Main", "Left", ""},
        {"double quotes are dropped", "[Main]\nk=\"val2\"\n", "Main", "k", "val2"},
        {"single quotes are dropped", "[Main]\nk='val2'\n", "Main", "k", "val2"},
        {"blanks inside quotes stay", "[Main]\nk = \" a \" \n", "Main", "k", " a "},
        {"quotes around part of a value stay", "[Main]\nk=\"hello\" world\n", "Main", "k", "\"hello\" world"},
        {"quotes that do not match stay", "[Main]\nk=\"val'\n", "Main", "k", "\"val'"},
        {"a lone quote stays", "[Main]\nk=\"\n", "Main", "k", "\""},
        {"an empty quoted value", "[Main]\nk=\"\"\n", "Main", "k", ""},
        {"only one pair of quotes is dropped", "[Main]\nk=\"\"v\"\"\n", "Main", "k", "\"v\""},
        {"CRLF lines", "[Main]\r\nLeft=100\r\nTop=5\r\n", "Main", "Top", "5"},
        {"CRLF after blanks", "[Main] \r\nLeft = 100 \r\n", "Main", "Left", "100"},
        {"byte-order mark", "\xEF\xBB\xBF[Main]\nLeft=1\n", "Main", "Left", "1"},
        {"byte-order mark and CRLF", "\xEF\xBB\xBF[Main]\r\nLeft=1\r\n", "Main", "Left", "1"},
        {"last line without line break", "[Main]\nLeft=1", "Main", "Left", "1"},
        {"missing section", "[Main]\nLeft=1\n", "Other", "Left", std::string(kDefault)},
        {"missing key", "[Main]\nLeft=1\n", "Main", "Top", std::string(kDefault)},
        {"empty file", "", "Main", "Left", std::string(kDefault)},
        {"value of 254 bytes is whole", "[M]\nk=" + Repeat('x', 254) + "\n", "M", "k", Repeat('x', 254)},
        {"value of 300 bytes is cut to 254", "[M]\nk=" + Repeat('x', 300) + "\n", "M", "k", Repeat('x', 254)},
        {"two-byte character on bytes 253 and 254 goes", "[M]\nk=" + Repeat('x', 253) + "\xC3\xA9\n", "M", "k",
         Repeat('x', 253)},
        {"three-byte character across byte 254 goes", "[M]\nk=" + Repeat('x', 252) + "\xE6\x97\xA5z\n", "M", "k",
         Repeat('x', 252)},
        {"three-byte character ending at byte 254 stays", "[M]\nk=" + Repeat('x', 251) + "\xE6\x97\xA5z\n", "M",
         "k", Repeat('x', 251) + "\xE6\x97\xA5"},
        {"the cut is taken from the size", "[M]\nk=abcdef\n", "M", "k", "abc", 4},
        {"size 1 leaves room for nothing", "[M]\nk=abc\n", "M", "k", "", 1},
        {"size 0 leaves room for nothing", "[M]\nk=abc\n", "M", "k", "", 0},
        {"the default is cut like a value", "", "M", "k", "DEF", 4},
    };
}

class ProfileReadTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    // Declared after folder, which it is made from. This gives a path and no file:
    // MissingFileGivesTheDefault reads it without writing first.
    std::string path = folder.File("Kalupa.ini");
};

TEST_F(ProfileReadTest, ReadsTheWayUsersFilesExpect) {
    for (const ReadRow& row : ReadRows()) {
        // Each row replaces the file at the same path, so an answer kept from an earlier row would
        // show up as a failure.
        WriteBytes(path, row.fileText);
        EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA(row.section, row.key, kDefault, row.size, path), row.expected) << row.name;
    }
}

// Asks the parser directly, where a missing key is nullopt and an empty value is "". Through
// GetPrivateProfileStringA the two could be confused if the default were empty.
TEST_F(ProfileReadTest, ParseTellsMissingFromEmpty) {
    EXPECT_EQ(ParseProfileValue("[Main]\nLeft=\n", "Main", "Left"), std::optional<std::string>(""));
    EXPECT_EQ(ParseProfileValue("[Main]\nLeft=\n", "Main", "Top"), std::nullopt);
    EXPECT_EQ(ParseProfileValue("[Main]\nLeft=1\n", "Other", "Left"), std::nullopt);
}

TEST_F(ProfileReadTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Main", "Left", kDefault, 255, path), kDefault);
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Main", "Left", kDefault, 255, folder.File("no/such/folder/Kalupa.ini")), kDefault);
}

TEST_F(ProfileReadTest, WhatIsNoRegularFileGivesTheDefault) {
    std::string directory = folder.File("directory.ini");
    // On POSIX systems a directory can be opened for reading and fails only once it is read, so a
    // successful open proves nothing about the file.
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Main", "Left", kDefault, 255, directory), kDefault);

    // Opening a FIFO for reading would wait for a writer forever.
    std::string fifo = folder.File("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Main", "Left", kDefault, 255, fifo), kDefault);
}

TEST_F(ProfileReadTest, FollowsALinkToARegularFile) {
    WriteBytes(path, "[Main]\nLeft=7\n");
    std::string link = folder.File("link.ini");
    // What counts is what the link leads to, not the link itself, so settings kept elsewhere and
    // linked into place still work.
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Main", "Left", kDefault, 255, link), "7");
}

TEST_F(ProfileReadTest, FileOverAMebibyteIsNoSettingsFile) {
    // A sparse 50 MB file whose first bytes would read as a setting.
    WriteBytes(path, "[Main]\nLeft=1\n");
    // Growing a file this way fills it with zero bytes. The setting stands in its first 14 bytes,
    // so the default shows that the file is refused as a whole, not read up to a limit.
    ASSERT_EQ(::truncate(path.c_str(), 50 * 1024 * 1024), 0);
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Main", "Left", kDefault, 255, path), kDefault);
}

TEST_F(ProfileReadTest, FileOfExactlyAMebibyteIsRead) {
    std::string text = "[Main]\nLeft=1\n";
    // Padded with line breaks because empty lines change no setting: the file is 1,048,576 bytes
    // long and still valid. The one byte added below takes it over the limit, which pins the limit
    // from both sides.
    text.resize(1024 * 1024, '\n');
    WriteBytes(path, text);
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Main", "Left", kDefault, 255, path), "1");
    text += "\n";
    WriteBytes(path, text);
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Main", "Left", kDefault, 255, path), kDefault);
}

// What a command printed, standard error included.
std::string CommandOutput(const std::string& command) {
    std::string output;
    // The redirection joins the command's error messages to the pipe, since popen captures
    // standard output alone.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    // The message is returned like output, so it ends up in the text of the caller's failed
    // assertion.
    if (pipe == nullptr) return "cannot run: " + command;
    char buffer[256];
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
    ::pclose(pipe);
    return output;
}

// Runs the profile functions in an EUC-JP locale built for the test, the way a
// Japanese desktop of the older kind is set up. The locale is built from the
// sources the locales package installs, into the test's own folder, so the
// system's locales stay as they are.
class EucJpLocaleTest : public ProfileReadTest {
protected:
    // The order matters: the folder must be there for localedef to write into, and LOCPATH must be
    // set before setlocale, which looks there for the locale. If an assertion fails here, gtest
    // skips the test's body but still runs TearDown.
    void SetUp() override {
        std::string locales = folder.File("locales");
        ASSERT_EQ(::mkdir(locales.c_str(), 0755), 0);
        // localedef ends with status 1 when it only warned; what counts is
        // that the locale loads.
        std::string output = CommandOutput("localedef -i ja_JP -f EUC-JP '" + locales + "/ja_JP.EUC-JP'");
        ::setenv("LOCPATH", locales.c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, "ja_JP.EUC-JP"), nullptr)
            << "localedef did not build ja_JP.EUC-JP; its sources come with the locales package, which "
               "scripts/test installs. localedef said:\n"
            << output;
    }
    // The locale and the environment belong to the whole process, so without this later tests
    // would read and write EUC-JP too.
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
};

// 日本 in EUC-JP and in UTF-8.
const std::string kNipponEucJp = "\xC6\xFC\xCB\xDC";
// The same two characters take four bytes in EUC-JP and six here, which is what lets the cutting
// test tell the two counts apart.
const std::string kNipponUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC";

TEST_F(EucJpLocaleTest, ReadsLocaleBytesAsUtf8) {
    // The section name is looked up in UTF-8 but stands in the file as EUC-JP, so a plain
    // comparison of bytes would not find it.
    WriteBytes(path, "[" + kNipponEucJp + "]\nName=" + kNipponEucJp + "\n");
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA(kNipponUtf8, "Name", kDefault, 255, path), kNipponUtf8);
}

TEST_F(EucJpLocaleTest, CutsInLocaleBytesBeforeConverting) {
    // 63 times 日本, "x", then 日: 253 bytes and a character on bytes 254 and
    // 255 that does not fit. In UTF-8 the part kept is 379 bytes.
    std::string value;
    std::string expected;
    // Each turn adds 4 bytes to the file's value and 6 to the expected text. Had the cut been made
    // after converting, 254 bytes would have held 日本 just 42 times, or 252 bytes.
    for (int index = 0; index < 63; ++index) {
        value += kNipponEucJp;
        expected += kNipponUtf8;
    }
    WriteBytes(path, "[M]\nk=" + value + "x\xC6\xFC\n");
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("M", "k", kDefault, 255, path), expected + "x");
}

TEST_F(EucJpLocaleTest, WritesLocaleBytes) {
    // No file exists yet, so this also creates it. Section and value are both given in UTF-8 and
    // must both be converted.
    ASSERT_NE(ProfileFiles().WritePrivateProfileStringA(kNipponUtf8, "Name", kNipponUtf8, path), 0);
    EXPECT_EQ(testing::ReadBytes(path), "[" + kNipponEucJp + "]\nName=" + kNipponEucJp + "\n");
}

TEST_F(EucJpLocaleTest, RefusesAValueTheLocaleCannotHold) {
    WriteBytes(path, "[M]\nk=1\n");
    EXPECT_EQ(ProfileFiles().WritePrivateProfileStringA("M", "k", "\xE2\x82\xAC", path), 0);  // the euro sign
    EXPECT_EQ(testing::ReadBytes(path), "[M]\nk=1\n");
}

}  // namespace
}  // namespace kalupa
