#include "platform/profile/locale_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalupa {
namespace {

struct CutRow {
    std::string name;
    std::string text;
    std::size_t maxBytes;
    std::string expected;
};

TEST(CutUtf8Test, NeverEndsInsideACharacter) {
    const std::vector<CutRow> rows = {
        {"short text is whole", "abc", 3, "abc"},
        {"ascii is cut at the limit", "abcd", 2, "ab"},
        {"nothing is kept of zero bytes", "abc", 0, ""},
        {"two-byte character straddling the limit goes", "a\xC3\xA9", 2, "a"},
        {"two-byte character ending at the limit stays", "a\xC3\xA9z", 3, "a\xC3\xA9"},
        {"three-byte character cut after its first byte", "ab\xE6\x97\xA5", 3, "ab"},
        {"three-byte character cut after its second byte", "ab\xE6\x97\xA5", 4, "ab"},
        {"four-byte character cut after its third byte", "x\xF0\x9F\x98\x80", 4, "x"},
        {"four-byte character ending at the limit stays", "x\xF0\x9F\x98\x80y", 5, "x\xF0\x9F\x98\x80"},
        {"a run of stray continuation bytes is cut anywhere", "\x80\x80\x80\x80\x80\x80", 4, "\x80\x80\x80\x80"},
        {"continuation bytes past a complete character are cut at the limit", "\xC3\xA9\x80\x80", 3,
         "\xC3\xA9\x80"},
        {"a byte that leads nothing counts as a character", "a\xFF\x80", 2, "a\xFF"},
    };
    for (const CutRow& row : rows)
        EXPECT_EQ(std::string(CutUtf8(row.text, row.maxBytes)), row.expected) << row.name;
}

TEST(IsUtf8CompatibleTest, KnowsTheNamesTheCLibraryGives) {
    EXPECT_TRUE(IsUtf8Compatible("UTF-8"));
    EXPECT_TRUE(IsUtf8Compatible("utf8"));
    EXPECT_TRUE(IsUtf8Compatible("ANSI_X3.4-1968"));
    EXPECT_FALSE(IsUtf8Compatible("EUC-JP"));
    EXPECT_FALSE(IsUtf8Compatible("ISO-8859-1"));
}

}  // namespace
}  // namespace kalupa
