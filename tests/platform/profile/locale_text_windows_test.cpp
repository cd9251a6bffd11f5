#include "platform/profile/locale_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/windows_headers.h"

// The conversions through Windows' code pages, named "CP" and the number.
namespace kalupa {
namespace {

TEST(LocaleCodesetOnWindows, TheAnsiCodePage) {
    UINT codePage = GetACP();
    EXPECT_EQ(LocaleCodeset(), codePage == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage));
}

struct ToUtf8Row {
    std::string name;
    std::string bytes;
    std::size_t maxBytes;
    std::string codeset;
    std::string expected;
};

TEST(LocaleBytesToUtf8OnWindows, CutsInTheCodePagesBytesThenConverts) {
    const std::vector<ToUtf8Row> rows = {
        {"Windows-1252", "caf\xE9", 10, "CP1252", "caf\xC3\xA9"},
        {"Windows-1252 has the euro sign at 0x80", "\x80", 1, "CP1252", "\xE2\x82\xAC"},
        {"Shift_JIS whole", "\x93\xFA\x96\x7B", 4, "CP932", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"Shift_JIS character straddling the limit goes", "\x93\xFA\x96\x7B", 3, "CP932", "\xE6\x97\xA5"},
        {"Shift_JIS second byte in the ASCII range is no character of its own", "a\x95\x5C", 2, "CP932", "a"},
        {"Shift_JIS character ending at the limit stays", "a\x95\x5C", 3, "CP932", "a\xE8\xA1\xA8"},
        {"UTF-8 passes unconverted and is cut at a character", "ab\xE6\x97\xA5", 4, "UTF-8", "ab"},
        {"an unknown codeset gives the cut bytes", "ab\xC6\xFC", 3, "NO-SUCH-CODESET", "ab\xC6"},
        {"a code page Windows does not have gives the cut bytes", "ab\xC6\xFC", 3, "CP1", "ab\xC6"},
    };
    for (const ToUtf8Row& row : rows)
        EXPECT_EQ(LocaleBytesToUtf8(row.bytes, row.maxBytes, row.codeset), row.expected) << row.name;
}

struct FromUtf8Row {
    std::string name;
    std::string text;
    std::string codeset;
    std::optional<std::string> expected;
};

TEST(Utf8ToLocaleBytesOnWindows, ConvertsOrRefuses) {
    const std::vector<FromUtf8Row> rows = {
        {"Windows-1252", "caf\xC3\xA9", "CP1252", "caf\xE9"},
        {"Shift_JIS", "\xE6\x97\xA5\xE6\x9C\xAC", "CP932", "\x93\xFA\x96\x7B"},
        {"a character Windows-1252 has no form for", "\xE6\x97\xA5", "CP1252", std::nullopt},
        {"no look-alike: a with macron is not written as a", "\xC4\x81", "CP1252", std::nullopt},
        {"text that is not UTF-8", "a\xFF", "CP1252", std::nullopt},
        {"UTF-8 passes as it is", "\xE6\x97\xA5", "UTF-8", "\xE6\x97\xA5"},
        {"an unknown codeset", "abc", "NO-SUCH-CODESET", std::nullopt},
        {"empty text", "", "CP932", ""},
    };
    for (const FromUtf8Row& row : rows) EXPECT_EQ(Utf8ToLocaleBytes(row.text, row.codeset), row.expected) << row.name;
}

}  // namespace
}  // namespace kalupa
