/*
 * Checks profile files that start with a byte-order mark, at two levels. The first tests call
 * EncodingOf, DecodeProfileText and EncodeProfileText directly; the later ones go through
 * ProfileFiles and compare whole files byte for byte. UnicodeProfileTest runs the same texts in
 * both UTF-16 byte orders and in UTF-8, with File building the bytes for each. Callers pass and
 * get UTF-8 whatever the file holds, and a write that could not keep the rest of the file as it
 * was has to fail.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "platform/profile/profile_encoding.h"
#include "platform/profile/profile_file.h"
#include "tests/support/temporary_folder.h"

// Profile files that Notepad saved as "Unicode" (UTF-16 with a byte-order
// mark) or as UTF-8 with its mark: read and written in their own encoding, on
// every system.
namespace kalupa {
namespace {

using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::WriteBytes;

// The bytes of UTF-16 units in the given byte order; the text is written as
// u"" literals, so the expected files read as what they hold.
std::string Utf16Bytes(std::u16string_view units, ProfileEncoding order) {
    std::string bytes;
    for (char16_t unit : units) {
        // 日 is the unit 65E5, so low is E5 and high is 65: the bytes are E5 65 in little-endian
        // and 65 E5 in big-endian. A character beyond U+FFFF is already two units in the literal
        // and needs no special care.
        char low = static_cast<char>(unit & 0xFF);
        char high = static_cast<char>(unit >> 8);
        if (order == ProfileEncoding::Utf16LittleEndian) {
            bytes += low;
            bytes += high;
        } else {
            bytes += high;
            bytes += low;
        }
    }
    return bytes;
}

const char* NameOf(ProfileEncoding encoding) {
    switch (encoding) {
    case ProfileEncoding::Locale: return "the locale's";
    case ProfileEncoding::Utf8: return "UTF-8";
    case ProfileEncoding::Utf16LittleEndian: return "UTF-16 little-endian";
    case ProfileEncoding::Utf16BigEndian: return "UTF-16 big-endian";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new encoding is left out of it.
    return "?";
}

TEST(ProfileEncoding, TheByteOrderMarkTells) {
    struct Case {
        std::string bytes;
        ProfileEncoding encoding;
    };
    // The first bytes alone decide. Part of a mark, such as FF or EF BB, is not enough and leaves
    // the file in the locale's encoding. The big-endian row gives its length because the NUL in it
    // would otherwise end the string.
    const Case cases[] = {
        {"", ProfileEncoding::Locale},
        {"[Kalupa]\r\nX=1\r\n", ProfileEncoding::Locale},
        {"\xFF", ProfileEncoding::Locale},
        {"\xFF\xFE", ProfileEncoding::Utf16LittleEndian},
        {"\xFF\xFE[\0", ProfileEncoding::Utf16LittleEndian},
        {std::string("\xFE\xFF\0[", 4), ProfileEncoding::Utf16BigEndian},
        {"\xEF\xBB\xBF[Kalupa]", ProfileEncoding::Utf8},
        {"\xEF\xBB", ProfileEncoding::Locale},
    };
    for (const Case& row : cases) EXPECT_EQ(EncodingOf(row.bytes), row.encoding) << NameOf(row.encoding);
}

// 日, U+65E5, and 😀, U+1F600, which UTF-16 writes as two units.
const std::string kSunUtf8 = "\xE6\x97\xA5";
// As UTF-16 this is the pair D83D DE00, so it shows whether two units are joined into one
// character.
const std::string kGrinUtf8 = "\xF0\x9F\x98\x80";

TEST(ProfileEncoding, Utf16ReadsAsUtf8AndWritesBackByteForByte) {
    for (ProfileEncoding order : {ProfileEncoding::Utf16LittleEndian, ProfileEncoding::Utf16BigEndian}) {
        SCOPED_TRACE(NameOf(order));
        const std::string file = Utf16Bytes(u"\uFEFF[Kalupa]\r\nWall=\u65E5\U0001F600.bmp\r\n", order);
        ProfileText decoded = DecodeProfileText(file, order);
        // exact says that nothing was lost in decoding, so encoding the text again gives the same
        // file.
        EXPECT_TRUE(decoded.exact);
        EXPECT_EQ(decoded.text, "[Kalupa]\r\nWall=" + kSunUtf8 + kGrinUtf8 + ".bmp\r\n") << "the mark is not text";
        // The decoded text no longer has the mark, so encoding must put it back for the bytes to
        // match.
        EXPECT_EQ(EncodeProfileText(decoded.text, order), file);
    }
}

TEST(ProfileEncoding, UnitsThatAreNoCharactersAreMarkedAndCannotGoBack) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
    };
    const std::string mark = "\xFF\xFE";
    const std::string replacement = "\xEF\xBF\xBD";
    // 3D D8 is the unit D83D, the first half of a pair. With B after it no pair forms, so it
    // becomes one U+FFFD and the B is kept. The lengths are given because the units hold NUL
    // bytes.
    const Case cases[] = {
        {"a high surrogate alone", mark + std::string("A\0\x3D\xD8" "B\0", 6), "A" + replacement + "B"},
        {"a low surrogate alone", mark + std::string("\x00\xDE", 2), replacement},
        {"a high surrogate at the end", mark + std::string("\x3D\xD8", 2), replacement},
        {"an odd last byte", mark + std::string("A\0B", 3), "A" + replacement},
    };
    for (const Case& row : cases) {
        ProfileText decoded = DecodeProfileText(row.file, ProfileEncoding::Utf16LittleEndian);
        EXPECT_EQ(decoded.text, row.text) << row.name;
        // U+FFFD does not tell which unit it replaced, so the file's bytes could not be made again
        // from this text.
        EXPECT_FALSE(decoded.exact) << row.name;
    }
}

TEST(ProfileEncoding, TextThatIsNoUtf8HasNoUtf16Form) {
    // In turn: a byte UTF-8 does not use, an overlong form, an encoded surrogate, a character cut
    // short, and a value above U+10FFFF.
    for (std::string text : {"\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xE6\x97", "\xF4\x90\x80\x80"}) {
        EXPECT_EQ(EncodeProfileText(text, ProfileEncoding::Utf16LittleEndian), std::nullopt) << text.size();
        EXPECT_EQ(EncodeProfileText(text, ProfileEncoding::Locale), text) << "other files take bytes as they are";
    }
}

class UnicodeProfileTest : public ::testing::TestWithParam<ProfileEncoding> {
protected:
    // The file in the encoding under test, as Notepad saves it: the mark first.
    std::string File(std::u16string_view text) {
        if (GetParam() != ProfileEncoding::Utf8) {
            // The mark is one more unit here, so Utf16Bytes writes it in the right byte order: FF
            // FE or FE FF.
            std::u16string marked(1, u'\uFEFF');
            marked += text;
            return Utf16Bytes(marked, GetParam());
        }
        std::string bytes = "\xEF\xBB\xBF";
        // Goes unit by unit, and the cast keeps just the low byte. A test with another character
        // outside ASCII needs its own case here, or the file will hold the wrong bytes.
        for (char16_t unit : text) {
            // The texts of these tests are ASCII and 日 only.
            if (unit == u'\u65E5') bytes += kSunUtf8;
            else bytes += static_cast<char>(unit);
        }
        return bytes;
    }

    TemporaryFolder folder;
    std::string path = folder.File("Kalupa.ini");
};

TEST_P(UnicodeProfileTest, SettingsAreReadFromTheFile) {
    WriteBytes(path, File(u"[Kalupa]\r\nX=16890\r\nY = 10560\r\nWall=\u65E5.bmp\r\n"));
    ProfileFiles files;
    EXPECT_EQ(files.GetPrivateProfileStringA("Kalupa", "X", "", 255, path), "16890");
    // Case and the blanks around the equals sign are ignored here too, as in files without a mark.
    EXPECT_EQ(files.GetPrivateProfileStringA("kalupa", "y", "", 255, path), "10560");
    EXPECT_EQ(files.GetPrivateProfileStringA("Kalupa", "Wall", "", 255, path), kSunUtf8 + ".bmp");
    EXPECT_EQ(files.GetPrivateProfileStringA("Kalupa", "Missing", "none", 255, path), "none");
}

TEST_P(UnicodeProfileTest, WritesStayInTheFilesEncoding) {
    WriteBytes(path, File(u"; mine\r\n[Kalupa]\r\nX=16890\r\nY=10560\r\n"));
    ProfileFiles files;
    // The three writes take different ways: X is replaced where it stands, Wall is added at the
    // end of its section, and Other is a new section at the end of the file. The comment, Y and
    // the CRLF line ends must survive them all.
    ASSERT_NE(files.WritePrivateProfileStringA("Kalupa", "X", "1500", path), 0);
    ASSERT_NE(files.WritePrivateProfileStringA("Kalupa", "Wall", kSunUtf8 + ".bmp", path), 0);
    ASSERT_NE(files.WritePrivateProfileStringA("Other", "Key", "1", path), 0);
    EXPECT_EQ(ReadBytes(path),
              File(u"; mine\r\n[Kalupa]\r\nX=1500\r\nY=10560\r\nWall=\u65E5.bmp\r\n[Other]\r\nKey=1\r\n"));
    EXPECT_EQ(files.GetPrivateProfileStringA("Kalupa", "Wall", "", 255, path), kSunUtf8 + ".bmp");
    // No other file, such as a temporary copy, may be left beside it.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kalupa.ini"});
}

TEST_P(UnicodeProfileTest, ALongValueIsCutBetweenCharacters) {
    // 84 times 日 is 252 bytes of UTF-8; the 85th would end on byte 255.
    std::u16string value(85, u'\u65E5');
    WriteBytes(path, File(u"[Kalupa]\r\nWall=" + value + u"\r\n"));
    // The limit of 254 bytes is counted in UTF-8, whatever the file's encoding. In UTF-16 all 85
    // characters take just 170 bytes and would fit, yet the last one is still cut off.
    std::string expected;
    for (int index = 0; index < 84; ++index) expected += kSunUtf8;
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Kalupa", "Wall", "", 255, path), expected);
}

INSTANTIATE_TEST_SUITE_P(Encodings, UnicodeProfileTest,
                         ::testing::Values(ProfileEncoding::Utf16LittleEndian, ProfileEncoding::Utf16BigEndian,
                                           ProfileEncoding::Utf8),
                         [](const ::testing::TestParamInfo<ProfileEncoding>& info) {
                             // gtest takes only letters, digits and underscores in these names, so
                             // the texts from NameOf, with their blanks and hyphens, cannot be
                             // used.
                             switch (info.param) {
                             case ProfileEncoding::Utf16LittleEndian: return std::string("Utf16LittleEndian");
                             case ProfileEncoding::Utf16BigEndian: return std::string("Utf16BigEndian");
                             default: return std::string("Utf8");
                             }
                         });

TEST(UnicodeProfileFile, AWriteThatWouldChangeOtherCharactersIsRefused) {
    TemporaryFolder folder;
    std::string path = folder.File("Kalupa.ini");
    struct Case {
        const char* name;
        std::string file;
        std::string value;
    };
    // In the first row the broken unit stands in a comment, away from the key being written. The
    // write is still refused, since encoding the whole text again would put U+FFFD in its place.
    const Case cases[] = {
        {"the file holds a surrogate alone", Utf16Bytes(u"\uFEFF[Kalupa]\r\nX=1\r\n;", ProfileEncoding::Utf16LittleEndian) + std::string("\x3D\xD8", 2), "2"},
        {"the file ends in half a unit", Utf16Bytes(u"\uFEFF[Kalupa]\r\nX=1\r\n", ProfileEncoding::Utf16LittleEndian) + "X", "2"},
        {"the value is not UTF-8", Utf16Bytes(u"\uFEFF[Kalupa]\r\nX=1\r\n", ProfileEncoding::Utf16LittleEndian), "\xFF"},
    };
    for (const Case& row : cases) {
        WriteBytes(path, row.file);
        EXPECT_EQ(ProfileFiles().WritePrivateProfileStringA("Kalupa", "X", row.value, path), 0) << row.name;
        EXPECT_EQ(ReadBytes(path), row.file) << row.name;
        // Reading has no such condition: the intact setting is still found in a file that cannot
        // be written back.
        EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Kalupa", "X", "", 255, path), "1") << row.name;
    }
}

TEST(UnicodeProfileFile, AFileWithoutAMarkIsWrittenAsBefore) {
    TemporaryFolder folder;
    std::string path = folder.File("Kalupa.ini");
    // Creates the file, which gets plain LF line ends and no mark.
    ASSERT_NE(ProfileFiles().WritePrivateProfileStringA("Kalupa", "X", "1500", path), 0);
    EXPECT_EQ(ReadBytes(path), "[Kalupa]\nX=1500\n") << "a new file has no mark";
}

}  // namespace
}  // namespace kalupa
