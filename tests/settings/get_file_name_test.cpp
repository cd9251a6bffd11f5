/*
 * Checks GetBaseName with a table of short paths and with very long ones. The expected result is
 * the text after the last slash or backslash and before the last dot, and it is empty when that
 * last part has no dot, even if a folder name has one.
 */
#include "settings/get_file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalupa {
namespace {

struct BaseNameRow {
    std::string path;
    std::string expected;
};

TEST(GetBaseNameTest, NameBetweenTheLastSeparatorAndTheLastDot) {
    const std::vector<BaseNameRow> rows = {
        {"a.bmp", "a"},
        {"a.b.bmp", "a.b"},
        {"noext", ""},
        {"", ""},
        {".bmp", ""},
        {"skin.", "skin"},
        {"dir/x.jpg", "x"},
        {"/opt/kalupa/skins/blue.gif", "blue"},
        {"c:\\dir\\x.jpg", "x"},
        {"c:\\dir/mixed\\x.y.jpg", "x.y"},
        {"dir\\sub/x.jpg", "x"},
        {"dir.d/file", ""},
        {"dir.d\\file", ""},
        {"dir.d/x.jpg", "x"},
        {"dir/.jpg", ""},
        {"/", ""},
        {"\xE6\x97\xA5\xE6\x9C\xAC.bmp", "\xE6\x97\xA5\xE6\x9C\xAC"},
    };
    for (const BaseNameRow& row : rows) EXPECT_EQ(GetBaseName(row.path), row.expected) << "path \"" << row.path << "\"";
}

// 40000 exceeds 32767 and 70000 exceeds 65535, so a position kept in a 16-bit integer would wrap.
TEST(GetBaseNameTest, PathsPastSixteenBitPositions) {
    std::string folder(40000, 'd');
    EXPECT_EQ(GetBaseName(folder + "/skin.bmp"), "skin");
    std::string name(70000, 'n');
    EXPECT_EQ(GetBaseName("dir/" + name + ".bmp"), name);
    EXPECT_EQ(GetBaseName(name + ".bmp"), name);
}

}  // namespace
}  // namespace kalupa
