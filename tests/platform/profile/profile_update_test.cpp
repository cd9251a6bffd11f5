/*
 * Puts the text side of profile editing through tables of cases, without touching the disk. Each
 * update case runs a whole text through UpdateProfileText, compares the result byte for byte, and
 * then reads the value back with ParseProfileValue, so the writer and the reader have to agree on
 * how sections, keys and blanks are recognised. Further tests make sure that values other than the
 * one written still read the same. ProfileWriteAllowed is tested by itself, on names and values
 * alone, with no text to write into.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/profile/profile_file.h"

namespace kalupa {
namespace {

// One edit: `before` is the whole text of the file, the next three fields are passed on as they
// stand, and `after` is the exact text expected, line breaks included. `name` appears only in
// failure messages.
struct UpdateRow {
    std::string name;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

// A replacement swaps the value and nothing around it: in "  Left =  100  " the blanks on both
// sides stay and only "100" becomes "200". A new key goes behind the last key line of the first
// section of that name, or straight below the section line if it holds no key. Added lines take
// the line break the file already uses, and LF if it has none. A lone CR at the end is completed
// to CRLF first, even in an LF file, where the new lines then still end in LF.
std::vector<UpdateRow> UpdateRows() {
    return {
        {"replacing keeps every other byte", "; Kalupa\r\n\r\n[Main]\r\n  Left =  100  \r\nTop=5\r\n", "Main", "Left",
         "200", "; Kalupa\r\n\r\n[Main]\r\n  Left =  200  \r\nTop=5\r\n"},
        {"replacing a quoted value drops its quotes", "[Main]\nk=\"old\"\n", "Main", "k", "new", "[Main]\nk=new\n"},
        {"replacing an empty value", "[Main]\nk=\nj=1\n", "Main", "k", "v", "[Main]\nk=v\nj=1\n"},
        {"replacing an empty value after blanks", "[Main]\nk =  \n", "Main", "k", "v", "[Main]\nk =  v\n"},
        {"only the first matching key is replaced", "[Main]\nk=1\nK=2\n", "Main", "k", "9", "[Main]\nk=9\nK=2\n"},
        {"names match ignoring case and keep their spelling", "[MAIN]\nleft=1\n", "Main", "Left", "2",
         "[MAIN]\nleft=2\n"},
        {"the value runs past further equals signs", "[Main]\nk=a=b ; c\n", "Main", "k", "d", "[Main]\nk=d\n"},
        {"an empty value writes the key alone", "[Main]\nk=1\n", "Main", "k", "", "[Main]\nk=\n"},
        {"a new key goes after the last key, before blanks and comments",
         "[Main]\nk=1\n\n; colours\n[Skin]\nz=1\n", "Main", "j", "2",
         "[Main]\nk=1\nj=2\n\n; colours\n[Skin]\nz=1\n"},
        {"a new key skips comments and odd lines between keys", "[Main]\na=1\n; note\njunk\nb=2\n\n", "Main", "c",
         "3", "[Main]\na=1\n; note\njunk\nb=2\nc=3\n\n"},
        {"a comment holding an equals sign is no key to follow", "[Main]\nk=1\n; old: k=0\n", "Main", "j", "2",
         "[Main]\nk=1\nj=2\n; old: k=0\n"},
        {"a new key in a section without keys follows its line", "[Main]\n; none yet\n[Skin]\n", "Main", "j", "2",
         "[Main]\nj=2\n; none yet\n[Skin]\n"},
        {"a new key after a last line without line break", "[Main]\nk=1", "Main", "j", "2", "[Main]\nk=1\nj=2\n"},
        {"a new key in a CRLF file", "[Main]\r\nk=1\r\n", "Main", "j", "2", "[Main]\r\nk=1\r\nj=2\r\n"},
        {"a new key goes to the first matching section", "[Main]\nx=1\n[Skin]\n[Main]\nk=2\n", "Main", "k", "3",
         "[Main]\nx=1\nk=3\n[Skin]\n[Main]\nk=2\n"},
        {"keys before the first section are not the section's", "k=1\n[Main]\n", "Main", "k", "2",
         "k=1\n[Main]\nk=2\n"},
        {"a new section goes at the end", "[Main]\nk=1\n", "Skin", "j", "2", "[Main]\nk=1\n[Skin]\nj=2\n"},
        {"a new section in a CRLF file without final line break", "[Main]\r\nk=1", "Skin", "j", "2",
         "[Main]\r\nk=1\r\n[Skin]\r\nj=2\r\n"},
        {"a new key after a last line cut short inside its CRLF", "[Main]\r\nLeft=15\r", "Main", "Top", "0",
         "[Main]\r\nLeft=15\r\nTop=0\r\n"},
        {"a new section after a last line cut short inside its CRLF", "[Main]\r\nLeft=15\r", "Skin", "j", "2",
         "[Main]\r\nLeft=15\r\n[Skin]\r\nj=2\r\n"},
        {"a new section after a lone CR in an LF file", "[Main]\nLeft=15\r", "Skin", "j", "2",
         "[Main]\nLeft=15\r\n[Skin]\nj=2\n"},
        {"a new section after trailing comments", "[Main]\nk=1\n; end\n", "Skin", "j", "2",
         "[Main]\nk=1\n; end\n[Skin]\nj=2\n"},
        {"an unclosed bracket is no section of that name", "[Skin\n", "Skin", "j", "2", "[Skin\n[Skin]\nj=2\n"},
        {"an empty file gets LF lines", "", "Main", "Left", "100", "[Main]\nLeft=100\n"},
        {"the byte-order mark stays", "\xEF\xBB\xBF[Main]\r\nk=1\r\n", "Main", "k", "2",
         "\xEF\xBB\xBF[Main]\r\nk=2\r\n"},
        {"a file of a byte-order mark alone", "\xEF\xBB\xBF", "Main", "k", "2", "\xEF\xBB\xBF[Main]\nk=2\n"},
        {"blanks around the names given are dropped", "", " Main ", " k ", "v", "[Main]\nk=v\n"},
    };
}

TEST(UpdateProfileTextTest, ChangesOnlyWhatTheWriteNeeds) {
    for (const UpdateRow& row : UpdateRows()) {
        std::string after = UpdateProfileText(row.before, row.section, row.key, row.value);
        EXPECT_EQ(after, row.after) << row.name;
        // Reading back uses the names exactly as given to the update, so for the row with " Main "
        // and " k " the reader has to drop the blanks just as the writer does.
        EXPECT_EQ(ParseProfileValue(after, row.section, row.key), row.value) << row.name << ": read back";
    }
}

TEST(UpdateProfileTextTest, OtherValuesReadAsBefore) {
    // `Left` stands in both sections, so an update that looked at the key without its section
    // could be noticed in [Skin]; `Top` is the neighbour within the section written to.
    const std::string before = "[Main]\nLeft=1\nTop=2\n[Skin]\nLeft=3\n";
    std::string after = UpdateProfileText(before, "Main", "Left", "9");
    EXPECT_EQ(ParseProfileValue(after, "Main", "Top"), "2");
    EXPECT_EQ(ParseProfileValue(after, "Skin", "Left"), "3");
}

TEST(UpdateProfileTextTest, ALastLineCutShortInsideItsCrlfKeepsItsValue) {
    // Found by fuzz_profile (tests/fuzz/fuzz_profile/findings/): the CR that
    // ended the last value was left in front of the line break added after it,
    // and the value read came to end in that CR.
    struct Row {
        std::string before;
        std::string section;
        std::string key;
        // These three fields describe the value on the cut-off last line, which must read the same
        // before and after the write, whichever section the new key goes to.
        std::string lastSection;
        std::string lastKey;
        std::string lastValue;
    };
    const std::vector<Row> rows = {
        {"[Main]\r\nLeft=15\r", "Main", "Top", "Main", "Left", "15"},
        {"[Main]\r\nLeft=15\r", "Skin", "Top", "Main", "Left", "15"},
        {"[]\r\n0=\r", "", "", "", "0", ""},
    };
    for (const Row& row : rows) {
        // Confirms the starting point first: the reader already takes "Left=15\r" as "15". Without
        // that, the same check after the write would prove nothing about the write.
        ASSERT_EQ(ParseProfileValue(row.before, row.lastSection, row.lastKey), row.lastValue) << row.before;
        std::string after = UpdateProfileText(row.before, row.section, row.key, "1");
        // The break added has to complete the CR into one CRLF. A full CRLF behind it would give
        // "Left=15\r\r\n", with a CR too many before the break.
        EXPECT_EQ(ParseProfileValue(after, row.lastSection, row.lastKey), row.lastValue) << row.before;
        EXPECT_EQ(ParseProfileValue(after, row.section, row.key), "1") << row.before;
    }
}

struct AllowedRow {
    std::string name;
    std::string section;
    std::string key;
    std::string value;
    bool allowed;
};

// The refusals follow from how a line is read. A closing bracket would end the section name early,
// and an equals sign would end the key early, while both are harmless in a value. A semicolon or
// an opening bracket matters only as the first character of a key that is not a blank: "a;b"
// passes, " ;k" does not.
TEST(ProfileWriteAllowedTest, RefusesWhatWouldAddLinesOrNotReadBack) {
    using namespace std::string_literals;
    // The `s` suffix keeps the NUL and what follows it. As a plain literal, "1\0x" would turn into
    // the string "1", which is allowed, and the row would test something else.
    const std::vector<AllowedRow> rows = {
        {"ordinary names", "Main", "Left", "100", true},
        {"an equals sign and brackets in the value", "Main", "k", "a=b]c[", true},
        {"a bracket inside a section name", "a[b", "k", "v", true},
        {"a semicolon inside a key", "Main", "a;b", "v", true},
        {"an empty value", "Main", "k", "", true},
        {"LF in the value", "Main", "k", "1\n[Evil]", false},
        {"CR in the value", "Main", "k", "1\r", false},
        {"NUL in the value", "Main", "k", "1\0x"s, false},
        {"LF in the key", "Main", "k\nx", "1", false},
        {"CR in the key", "Main", "k\r", "1", false},
        {"NUL in the key", "Main", "k\0"s, "1", false},
        {"LF in the section", "Main\n", "k", "1", false},
        {"CR in the section", "Ma\rin", "k", "1", false},
        {"NUL in the section", "Ma\0in"s, "k", "1", false},
        {"a closing bracket in the section", "Ma]in", "k", "1", false},
        {"an equals sign in the key", "Main", "k=x", "1", false},
        {"a key that would be a comment", "Main", " ;k", "1", false},
        {"a key that would be a section line", "Main", "[k", "1", false},
    };
    for (const AllowedRow& row : rows)
        EXPECT_EQ(ProfileWriteAllowed(row.section, row.key, row.value), row.allowed) << row.name;
}

}  // namespace
}  // namespace kalupa
