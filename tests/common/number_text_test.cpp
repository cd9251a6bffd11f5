/*
 * Checks the conversions between text and numbers: reading a number from the start of a text,
 * rounding to 32 bits, writing plain and grouped decimals, and turning text into a colour. Most
 * tables pair a row struct and its PrintTo with a parameterized fixture, one TEST_P body and an
 * instantiation, so a new case is one more row. Cases that need built strings, exact comparison or
 * a sequence of calls on one object are plain tests.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

#include "common/color_value.h"

namespace kalupa {
namespace {

struct ParseCase {
    const char* text;
    double expected;
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Quoting the text makes blanks and tabs visible in a failing row.
void PrintTo(const ParseCase& row, std::ostream* out) { *out << ::testing::PrintToString(row.text); }

// The fixture holds no state; it only ties the row type to the tests.
class ParseNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTest, ReadsTheNumberAtTheStart) {
    const ParseCase& row = GetParam();
    // This comparison allows a difference of four units in the last place and holds 0 and -0
    // equal. Exact rounding and the sign of zero are therefore checked separately below.
    EXPECT_DOUBLE_EQ(ParseNumber(row.text), row.expected) << "text: \"" << row.text << "\"";
}

// The 16-bit rule at work: "&HFFFF" is 65535, which wraps to 65535 - 65536 = -1, while "&HFFFF&"
// stays 65535. "&H0FFFF" has five digits and still gives -1, so a leading zero does not widen the
// number. An exponent without digits is dropped, so "1e+" is 1, and a sign or point without digits
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseNumberTest,
    ::testing::Values(
        // Decimal forms.
        ParseCase{"", 0}, ParseCase{"abc", 0}, ParseCase{"57", 57}, ParseCase{"-12", -12}, ParseCase{"+7", 7},
        ParseCase{"3.25", 3.25}, ParseCase{".5", 0.5}, ParseCase{"5.", 5}, ParseCase{"1e3", 1000},
        ParseCase{"1.5E-2", 0.015}, ParseCase{"2D2", 200}, ParseCase{"2e+2", 200}, ParseCase{"1e", 1},
        ParseCase{"1e+", 1}, ParseCase{"-", 0}, ParseCase{".", 0}, ParseCase{"+.e5", 0},
        // Blanks are skipped before and inside the number.
        ParseCase{"  42", 42}, ParseCase{"1 2 3", 123}, ParseCase{"\t- 1 . 5", -1.5}, ParseCase{"1 e 2", 100},
        // Reading stops at the first character that does not fit.
        ParseCase{"12abc", 12}, ParseCase{"1.5.3", 1.5}, ParseCase{"10,5", 10}, ParseCase{"57%", 57},
        ParseCase{"1,234KB", 1},
        // Whole numbers: signs, leading zeros, and more digits than 64 bits hold.
        ParseCase{"-0", 0}, ParseCase{"- 57", -57}, ParseCase{"0000000000000000000000042", 42},
        ParseCase{"100%", 100}, ParseCase{"12 3.5", 123.5}, ParseCase{"7 e1", 70},
        ParseCase{"99999999999999999999999", 1e23}, ParseCase{"-18446744073709551616", -18446744073709551616.0},
        // Hexadecimal: up to four digits without "&" is signed 16-bit.
        ParseCase{"&HFFFF", -1}, ParseCase{"&H8000", -32768}, ParseCase{"&H7FFF", 32767}, ParseCase{"&hff", 255},
        ParseCase{"&H0FFFF", -1},
        // With the trailing "&" or more digits it is signed 32-bit.
        ParseCase{"&HFFFF&", 65535}, ParseCase{"&H8080FF&", 8421631}, ParseCase{"&H10000", 65536},
        ParseCase{"&HFFFFFFFF", -1}, ParseCase{"&H80000000&", -2147483648.0}, ParseCase{"&H7FFFFFFF", 2147483647},
        // Beyond 32 bits the value keeps its size.
        ParseCase{"&H100000000", 4294967296.0},
        ParseCase{"&H", 0}, ParseCase{"&HG", 0}, ParseCase{"&H1G", 1}, ParseCase{"& H 1 F", 31},
        // Octal follows the same ranges.
        ParseCase{"&O17", 15}, ParseCase{"&o177777", -1}, ParseCase{"&O177777&", 65535}, ParseCase{"&O8", 0},
        ParseCase{"&X12", 0}, ParseCase{"&", 0}));

TEST(ParseNumberLimits, HugeAndTinyDecimalsDoNotFail) {
    // The exponent itself does not fit in 32 bits, so it must not wrap round to a small or
    // negative one.
    EXPECT_TRUE(std::isinf(ParseNumber("1e999999999999")));
    EXPECT_LT(ParseNumber("-1e400"), 0);
    EXPECT_DOUBLE_EQ(ParseNumber("1e-999999"), 0);
    // 400 nines overflow a double without any exponent, whose largest value is about 1.8e308. The
    // "x" makes the digits stop before the end of the text.
    EXPECT_TRUE(std::isinf(ParseNumber(std::string(400, '9') + "x")));
    // The value is 1e-401, below the smallest positive double (about 4.9e-324), so it comes out as
    // 0.
    EXPECT_DOUBLE_EQ(ParseNumber("0." + std::string(400, '0') + "1"), 0);
    // Forty hexadecimal digits are 2^160 - 1. The bound is the largest unsigned 32-bit value, so a
    // result wrapped to 32 bits would not pass.
    EXPECT_GT(ParseNumber("&H" + std::string(40, 'F')), 4294967295.0);
}

// 9007199254740993 is 2^53 + 1, halfway between the doubles ending in 992 and 994; ties go to the
// even one, 992. Adding up digits in a double could round more than once and land on a neighbour.
TEST(ParseNumberLimits, WholeNumbersRoundAsTheStandardConversionDoes) {
    // Exact comparisons: a whole number beyond 2^53 must land on the same double
    // as the correctly rounded conversion of its digits.
    for (const char* text : {"9007199254740993", "9007199254740995", "9223372036854775807", "9999999999999999999",
                             "18446744073709551615", "123456789012345678901", "2147483648", "-9007199254740993"}) {
        std::string_view digits(text);
        double expected = 0;
        bool negative = digits.front() == '-';
        // The reference conversion sees digits alone and the sign is put back after. Rounding to
        // nearest is symmetric about zero, so this changes no result.
        if (negative) digits.remove_prefix(1);
        std::from_chars(digits.data(), digits.data() + digits.size(), expected);
        if (negative) expected = -expected;
        EXPECT_EQ(ParseNumber(text), expected) << "text: " << text;
    }
    // Comparing with == cannot tell -0 from 0, so the sign bit is read directly.
    EXPECT_TRUE(std::signbit(ParseNumber("-0")));
}

struct RoundCase {
    double value;
    std::int32_t expected;
};

void PrintTo(const RoundCase& row, std::ostream* out) { *out << row.value; }

class RoundToInt32Test : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundToInt32Test, RoundsHalvesToEvenAndSaturates) {
    EXPECT_EQ(RoundToInt32(GetParam().value), GetParam().expected) << "value: " << GetParam().value;
}

// Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2 again. Values outside
// the range, infinities included, stop at the nearest limit, and NaN gives 0. The lower limit is
// written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundToInt32Test,
    ::testing::Values(RoundCase{0, 0}, RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2}, RoundCase{3.5, 4},
                      RoundCase{-0.5, 0}, RoundCase{-1.5, -2}, RoundCase{-2.5, -2}, RoundCase{2.4999, 2},
                      RoundCase{2.5001, 3}, RoundCase{2147483647.0, 2147483647},
                      RoundCase{2147483647.4, 2147483647}, RoundCase{2147483648.0, 2147483647},
                      RoundCase{1e300, 2147483647}, RoundCase{-2147483648.0, -2147483647 - 1},
                      RoundCase{-2147483649.0, -2147483647 - 1}, RoundCase{-1e300, -2147483647 - 1},
                      RoundCase{std::numeric_limits<double>::infinity(), 2147483647},
                      RoundCase{-std::numeric_limits<double>::infinity(), -2147483647 - 1},
                      RoundCase{std::numeric_limits<double>::quiet_NaN(), 0}));

TEST(DecimalText, IntegersWithoutGrouping) {
    EXPECT_EQ(DecimalText(std::int64_t{0}), "0");
    EXPECT_EQ(DecimalText(std::int64_t{57}), "57");
    EXPECT_EQ(DecimalText(std::int64_t{-12}), "-12");
    EXPECT_EQ(DecimalText(std::int64_t{1234567}), "1234567");
    EXPECT_EQ(DecimalText(std::int64_t{-2147483648LL}), "-2147483648");
    EXPECT_EQ(DecimalText(std::int64_t{100}), "100");
    EXPECT_EQ(DecimalText(std::int64_t{-7}), "-7");
    EXPECT_EQ(DecimalText(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
    // The smallest 64-bit value has no positive counterpart, so code that negates first and then
    // writes digits would overflow here.
    EXPECT_EQ(DecimalText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(DecimalText, SinglePrecisionPositions) {
    EXPECT_EQ(DecimalText(13515.0f, "."), "13515");
    EXPECT_EQ(DecimalText(-150.0f, "."), "-150");
    EXPECT_EQ(DecimalText(0.0f, "."), "0");
    EXPECT_EQ(DecimalText(12.5f, "."), "12.5");
    // A fraction takes the locale's separator, which the reader does not take back.
    EXPECT_EQ(DecimalText(12.5f, ","), "12,5");
    // Reading stops at the comma, so "12,5" comes back as 12 and the fraction is lost.
    EXPECT_DOUBLE_EQ(ParseNumber(DecimalText(12.5f, ",")), 12);
    // Whole numbers too large for an int are still written as digits.
    EXPECT_EQ(DecimalText(1e10f, "."), "10000000000");
}

struct GroupCase {
    std::uint64_t value;
    const char* separator;
    const char* expected;
};

void PrintTo(const GroupCase& row, std::ostream* out) { *out << row.value << " grouped by " << ::testing::PrintToString(row.separator); }

class GroupedWholeNumberTest : public ::testing::TestWithParam<GroupCase> {};

// Groups are counted from the right, so the first one has one to three digits: 1234567 becomes
// "1,234,567". Zero gives an empty text here, where DecimalText gives "0".
TEST_P(GroupedWholeNumberTest, GroupsByThrees) {
    const GroupCase& row = GetParam();
    EXPECT_EQ(GroupedWholeNumber(row.value, row.separator), row.expected) << "value: " << row.value;
}

// Separators of one byte, of several (a narrow no-break space), none, and
// longer than any locale's, which take the general path; the largest count.
INSTANTIATE_TEST_SUITE_P(
    Table, GroupedWholeNumberTest,
    ::testing::Values(GroupCase{0, ",", ""}, GroupCase{1, ",", "1"}, GroupCase{999, ",", "999"},
                      GroupCase{1000, ",", "1,000"}, GroupCase{1024, ",", "1,024"}, GroupCase{1024, ".", "1.024"},
                      GroupCase{123456, ",", "123,456"}, GroupCase{1234567, ",", "1,234,567"},
                      GroupCase{1234567, ".", "1.234.567"}, GroupCase{4194303, ",", "4,194,303"},
                      GroupCase{16777216, ",", "16,777,216"}, GroupCase{1234567890123, ",", "1,234,567,890,123"},
                      GroupCase{1234, "\xe2\x80\xaf", "1\xe2\x80\xaf" "234"},
                      GroupCase{1234567, "\xe2\x80\xaf", "1\xe2\x80\xaf" "234\xe2\x80\xaf" "567"},
                      GroupCase{1234, "", "1234"},
                      GroupCase{18446744073709551615ULL, ",", "18,446,744,073,709,551,615"},
                      GroupCase{18446744073709551615ULL, "<sep>", "18<sep>446<sep>744<sep>073<sep>709<sep>551<sep>615"}));

// Nothing here sets a locale: the test relies on a program starting in the C locale until
// setlocale is called.
TEST(LocaleGroupSeparator, FallsBackToCommaInTheCLocale) {
    // The C locale names no group separator.
    EXPECT_EQ(LocaleGroupSeparator(), ",");
}

struct ColorCase {
    const char* text;
    Color expected;
};

void PrintTo(const ColorCase& row, std::ostream* out) { *out << ::testing::PrintToString(row.text); }

class ColorFromTextTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorFromTextTest, OnlyColoursAreColours) {
    EXPECT_EQ(ColorFromText(GetParam().text), GetParam().expected) << "text: " << GetParam().text;
}

// The accepted values end at 0xFFFFFF; "&H1000000&" is one more and gives 0. "&HFFFF" gives 0 too,
// because without the trailing "&" it reads as -1, and negative numbers are no colours.
INSTANTIATE_TEST_SUITE_P(Table, ColorFromTextTest,
                         ::testing::Values(ColorCase{"&H8080FF&", 0x8080FF}, ColorCase{"&H0000FF&", 0xFF},
                                           ColorCase{"255", 255}, ColorCase{"&HFFFFFF&", 0xFFFFFF},
                                           ColorCase{"", 0}, ColorCase{"red", 0}, ColorCase{"&H1000000&", 0},
                                           ColorCase{"&HFFFF", 0}, ColorCase{"-5", 0},
                                           ColorCase{"&H123456789&", 0}, ColorCase{"1e30", 0}));

// One object takes all the calls, so their order is the test: a repeated text must give the same
// colour, and a changed one must not return what was remembered.
TEST(RememberedColor, FollowsTheTextItIsGiven) {
    RememberedColor color;
    EXPECT_EQ(color.FromText(""), 0);
    EXPECT_EQ(color.FromText("&H8080FF&"), 0x8080FF);
    EXPECT_EQ(color.FromText("&H8080FF&"), 0x8080FF);
    EXPECT_EQ(color.FromText("&H0000FF&"), 0xFF);
    // A text that is no colour must give 0, not the 0xFF of the call before.
    EXPECT_EQ(color.FromText("red"), 0);
    EXPECT_EQ(color.FromText("255"), 255);
    EXPECT_EQ(color.FromText(""), 0);
}

}  // namespace
}  // namespace kalupa
