/*
 * Checks the conversions between a locale's bytes and UTF-8, with the codeset passed by name so
 * that the process's own locale plays no part. One table goes from locale bytes to UTF-8 with a
 * limit on length, the other goes back without one. Towards UTF-8 bad input still gives some text,
 * while the way back refuses with nullopt.
 */
#include "platform/profile/locale_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The conversions through the C library's iconv, by the codeset names it knows.
namespace kalupa {
namespace {

struct ToUtf8Row {
    std::string name;
    std::string bytes;
    // Counts bytes before conversion: "caf\xE9s" cut to 4 gives 5 bytes of UTF-8.
    std::size_t maxBytes;
    std::string codeset;
    std::string expected;
};

TEST(LocaleBytesToUtf8Test, CutsInTheLocaleBytesThenConverts) {
    // At limit 3 the EUC-JP text keeps C6 FC and loses the lone CB. An unknown codeset has no
    // known character bounds, so there the cut may leave half a character, as in "ab\xC6". "\xFF"
    // and "b" are separate literals because b is a hex digit and would be read into the escape.
    const std::vector<ToUtf8Row> rows = {
        {"latin-1 is converted", "caf\xE9", 10, "ISO-8859-1", "caf\xC3\xA9"},
        {"latin-1 cut counts its one-byte characters", "caf\xE9s", 4, "ISO-8859-1", "caf\xC3\xA9"},
        {"EUC-JP whole", "\xC6\xFC\xCB\xDC", 4, "EUC-JP", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"EUC-JP character straddling the limit goes", "\xC6\xFC\xCB\xDC", 3, "EUC-JP", "\xE6\x97\xA5"},
        {"EUC-JP first character split", "\xC6\xFC", 1, "EUC-JP", ""},
        {"Shift_JIS whole", "\x93\xFA\x96\x7B", 4, "SHIFT_JIS", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"Shift_JIS second byte in the ASCII range is no character of its own", "a\x95\x5C", 2, "SHIFT_JIS", "a"},
        {"Shift_JIS character ending at the limit stays", "a\x95\x5C", 3, "SHIFT_JIS", "a\xE8\xA1\xA8"},
        {"a byte that is no character becomes U+FFFD", "a\xFF" "b", 3, "EUC-JP", "a\xEF\xBF\xBD" "b"},
        {"UTF-8 passes unconverted and is cut at a character", "ab\xE6\x97\xA5", 4, "UTF-8", "ab"},
        {"ASCII passes unconverted", "abc", 2, "ANSI_X3.4-1968", "ab"},
        {"an unknown codeset gives the cut bytes", "ab\xC6\xFC", 3, "NO-SUCH-CODESET", "ab\xC6"},
    };
    for (const ToUtf8Row& row : rows)
        EXPECT_EQ(LocaleBytesToUtf8(row.bytes, row.maxBytes, row.codeset), row.expected) << row.name;
}

struct FromUtf8Row {
    std::string name;
    std::string text;
    std::string codeset;
    // nullopt is a refusal; empty text is no refusal and gives an empty string.
    std::optional<std::string> expected;
};

TEST(Utf8ToLocaleBytesTest, ConvertsOrRefuses) {
    // In ISO-2022-JP the escape ESC $ B switches to two-byte characters and ESC ( B back to ASCII.
    // Without the second one, whatever follows the text would be read as two-byte characters.
    const std::vector<FromUtf8Row> rows = {
        {"latin-1", "caf\xC3\xA9", "ISO-8859-1", "caf\xE9"},
        {"EUC-JP", "\xE6\x97\xA5\xE6\x9C\xAC", "EUC-JP", "\xC6\xFC\xCB\xDC"},
        {"a stateful set returns to its initial state at the end", "\xE6\x97\xA5", "ISO-2022-JP",
         "\x1B$BF|\x1B(B"},
        {"a character latin-1 has no form for", "\xE2\x82\xAC", "ISO-8859-1", std::nullopt},
        {"text that is not UTF-8", "a\xFF", "ISO-8859-1", std::nullopt},
        {"a character cut short", "a\xE6\x97", "EUC-JP", std::nullopt},
        {"UTF-8 passes as it is", "\xE6\x97\xA5", "UTF-8", "\xE6\x97\xA5"},
        {"an unknown codeset", "abc", "NO-SUCH-CODESET", std::nullopt},
        {"empty text", "", "EUC-JP", ""},
    };
    for (const FromUtf8Row& row : rows) EXPECT_EQ(Utf8ToLocaleBytes(row.text, row.codeset), row.expected) << row.name;
}

}  // namespace
}  // namespace kalupa
