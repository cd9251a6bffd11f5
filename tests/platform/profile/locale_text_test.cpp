/*
 * Checks the cutting of UTF-8 at a byte limit, the conversions to and from a locale's character
 * set, and the test for sets that need no conversion. The conversion tables are shared by POSIX
 * systems and Windows: each row carries a Codeset, which gives the name for the system the test is
 * built on. A null name makes the loops pass over the row. The names are handed in directly, so
 * the locale the test runs in does not matter.
 */
#include "platform/profile/locale_text.h"

#include <gtest/gtest.h>

#include <optional>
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
    // With limit 4, "ab\xE6\x97\xA5" would end in E6 97, an unfinished character, so both bytes go
    // and "ab" is left. Stray continuation bytes belong to no character, so there is nothing to
    // keep whole: six of them at limit 4 leave four.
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

// A character set by the name each system knows it by: the C library's iconv
// names on POSIX systems, "CP" and the code page's number on Windows. A set
// one system lacks is null there, and its rows are left out on it.
struct Codeset {
    const char* posix;
    const char* windows;
    // Chosen when the test is compiled. Callers must check for null before using the name.
    const char* Here() const {
#ifdef _WIN32
        return windows;
#else
        return posix;
#endif
    }
};
// The two sets agree on the characters these rows convert, such as \xE9, but not on 0x80 to 0x9F,
// where Windows-1252 has the euro sign among others. Rows with the euro sign therefore name a set
// for one system and null for the other.
constexpr Codeset kLatin1{"ISO-8859-1", "CP1252"};
constexpr Codeset kShiftJis{"SHIFT_JIS", "CP932"};
constexpr Codeset kEucJp{"EUC-JP", nullptr};
constexpr Codeset kIso2022Jp{"ISO-2022-JP", nullptr};
constexpr Codeset kUtf8{"UTF-8", "UTF-8"};
// The name glibc gives for the character set of the "C" locale, which is plain ASCII.
constexpr Codeset kAscii{"ANSI_X3.4-1968", nullptr};
constexpr Codeset kWindows1252Only{nullptr, "CP1252"};
// Not a name of the "CP" and number form, unlike the next one, which has the right form but a
// number without a code page.
constexpr Codeset kUnknown{"NO-SUCH-CODESET", "NO-SUCH-CODESET"};
constexpr Codeset kCodePageWindowsLacks{nullptr, "CP1"};

struct ToUtf8Row {
    std::string name;
    std::string bytes;
    // Counts bytes of the locale's text, not of the UTF-8 that comes out: four bytes of EUC-JP
    // become six.
    std::size_t maxBytes;
    Codeset codeset;
    std::string expected;
};

TEST(LocaleBytesToUtf8Test, CutsInTheLocaleBytesThenConverts) {
    // In "a\x95\x5C" the last byte is a backslash if read as ASCII. At limit 2 the lone 95 must go
    // and leave "a"; at limit 3 the pair is one character and stays.
    const std::vector<ToUtf8Row> rows = {
        {"latin-1 is converted", "caf\xE9", 10, kLatin1, "caf\xC3\xA9"},
        {"latin-1 cut counts its one-byte characters", "caf\xE9s", 4, kLatin1, "caf\xC3\xA9"},
        {"Windows-1252 has the euro sign at 0x80", "\x80", 1, kWindows1252Only, "\xE2\x82\xAC"},
        {"EUC-JP whole", "\xC6\xFC\xCB\xDC", 4, kEucJp, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"EUC-JP character straddling the limit goes", "\xC6\xFC\xCB\xDC", 3, kEucJp, "\xE6\x97\xA5"},
        {"EUC-JP first character split", "\xC6\xFC", 1, kEucJp, ""},
        {"Shift_JIS whole", "\x93\xFA\x96\x7B", 4, kShiftJis, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"Shift_JIS character straddling the limit goes", "\x93\xFA\x96\x7B", 3, kShiftJis, "\xE6\x97\xA5"},
        {"Shift_JIS second byte in the ASCII range is no character of its own", "a\x95\x5C", 2, kShiftJis, "a"},
        {"Shift_JIS character ending at the limit stays", "a\x95\x5C", 3, kShiftJis, "a\xE8\xA1\xA8"},
        {"a byte that is no character becomes U+FFFD", "a\xFF" "b", 3, kEucJp, "a\xEF\xBF\xBD" "b"},
        {"UTF-8 passes unconverted and is cut at a character", "ab\xE6\x97\xA5", 4, kUtf8, "ab"},
        {"ASCII passes unconverted", "abc", 2, kAscii, "ab"},
        {"an unknown codeset gives the cut bytes", "ab\xC6\xFC", 3, kUnknown, "ab\xC6"},
        {"a code page the system does not have gives the cut bytes", "ab\xC6\xFC", 3, kCodePageWindowsLacks,
         "ab\xC6"},
    };
    for (const ToUtf8Row& row : rows) {
        // Must come before the name is passed on, as making a string from a null pointer is
        // undefined behaviour.
        if (!row.codeset.Here()) continue;
        EXPECT_EQ(LocaleBytesToUtf8(row.bytes, row.maxBytes, row.codeset.Here()), row.expected) << row.name;
    }
}

struct FromUtf8Row {
    std::string name;
    std::string text;
    Codeset codeset;
    std::optional<std::string> expected;
};

TEST(Utf8ToLocaleBytesTest, ConvertsOrRefuses) {
    // The euro row spells out its own Codeset because kLatin1 is CP1252 on Windows, which does
    // have that sign. The macron row guards against best-fit mapping, by which Windows may write a
    // plain a for a letter the code page lacks; the text would then be changed without notice
    // instead of refused.
    const std::vector<FromUtf8Row> rows = {
        {"latin-1", "caf\xC3\xA9", kLatin1, "caf\xE9"},
        {"Shift_JIS", "\xE6\x97\xA5\xE6\x9C\xAC", kShiftJis, "\x93\xFA\x96\x7B"},
        {"EUC-JP", "\xE6\x97\xA5\xE6\x9C\xAC", kEucJp, "\xC6\xFC\xCB\xDC"},
        {"a stateful set returns to its initial state at the end", "\xE6\x97\xA5", kIso2022Jp,
         "\x1B$BF|\x1B(B"},
        {"a character latin-1 has no form for", "\xE6\x97\xA5", kLatin1, std::nullopt},
        {"the euro sign is not in latin-1", "\xE2\x82\xAC", {"ISO-8859-1", nullptr}, std::nullopt},
        {"no look-alike: a with macron is not written as a", "\xC4\x81", kLatin1, std::nullopt},
        {"text that is not UTF-8", "a\xFF", kLatin1, std::nullopt},
        {"a character cut short", "a\xE6\x97", kShiftJis, std::nullopt},
        {"UTF-8 passes as it is", "\xE6\x97\xA5", kUtf8, "\xE6\x97\xA5"},
        {"an unknown codeset", "abc", kUnknown, std::nullopt},
        {"empty text", "", kShiftJis, ""},
    };
    for (const FromUtf8Row& row : rows) {
        if (!row.codeset.Here()) continue;
        EXPECT_EQ(Utf8ToLocaleBytes(row.text, row.codeset.Here()), row.expected) << row.name;
    }
}

// ASCII counts as compatible since its bytes mean the same in UTF-8. Latin-1 does not, because its
// bytes from 0x80 up are no UTF-8 by themselves.
TEST(IsUtf8CompatibleTest, KnowsTheNamesTheCLibraryGives) {
    EXPECT_TRUE(IsUtf8Compatible("UTF-8"));
    EXPECT_TRUE(IsUtf8Compatible("utf8"));
    EXPECT_TRUE(IsUtf8Compatible("ANSI_X3.4-1968"));
    EXPECT_FALSE(IsUtf8Compatible("EUC-JP"));
    EXPECT_FALSE(IsUtf8Compatible("ISO-8859-1"));
}

}  // namespace
}  // namespace kalupa
