// The number reader and writers on arbitrary bytes. Each input is read as a
// number text; the value it gives is checked against a plain reading of the
// same text by the C library, then rounded and written back in every form the
// program writes numbers, and each written text must read back as the value it
// came from. The input's first bytes are also taken as the bits of a double and
// of an int64, so that the rounding and the writers see values no text gives.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/number_text.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text, double value) {
    // The text has no terminating zero, so the precision bounds the read. A zero byte inside it
    // still ends the printed text early, which the byte count reveals. Seventeen significant
    // digits tell any two doubles apart.
    std::fprintf(stderr, "%s\n  text (%zu bytes): \"%.*s\"\n  value: %.17g\n", what, text.size(),
                 static_cast<int>(text.size()), text.data(), value);
    std::abort();
}

// NaN is unequal even to itself and needs its own clause. 0.0 and -0.0 count as the same here, so
// CheckParse compares signs separately for decimal texts.
bool SameValue(double left, double right) { return left == right || (std::isnan(left) && std::isnan(right)); }

bool IsBlank(char character) { return character == ' ' || character == '\t' || character == '\r' || character == '\n'; }

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

// The reference readers below do not skip blanks, so CheckParse has to pass its text through here
// before handing it to them.
std::string WithoutBlanks(std::string_view text) {
    std::string kept;
    for (char character : text)
        if (!IsBlank(character)) kept += character;
    return kept;
}

// Gives the index just past the digits that start at position, or position itself when there are
// none; position may equal text.size(). From 0, "1F&" gives 2 in radix 16 but 1 in radix 8, where
// F is too large a digit.
std::size_t DigitRun(std::string_view text, std::size_t position, int radix) {
    std::size_t end = position;
    while (end < text.size()) {
        char character = text[end];
        int digit = -1;
        if (IsDigit(character))
            digit = character - '0';
        else if (character >= 'a' && character <= 'f')
            digit = character - 'a' + 10;
        else if (character >= 'A' && character <= 'F')
            digit = character - 'A' + 10;
        if (digit < 0 || digit >= radix) break;
        ++end;
    }
    return end;
}

// What a hexadecimal or octal text reads as, following the ranges the reader
// documents. Past 64 bits only a lower bound is known: the reader no longer
// counts exactly there.
struct RadixValue {
    std::optional<double> exact;
    double atLeast = 0;
};

// Without any digits the value stays 0. "FFFF" becomes 65535 - 65536 = -1, while the "&" in
// "FFFF&" skips the 16-bit range and leaves 65535.
RadixValue ReferenceRadix(std::string_view digitsAndRest, int radix) {
    std::size_t end = DigitRun(digitsAndRest, 0, radix);
    bool longForm = end < digitsAndRest.size() && digitsAndRest[end] == '&';
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < end; ++index) {
        char character = digitsAndRest[index];
        // DigitRun has let only valid digits through, so whatever is not 0 to 9 is a letter, and
        // setting bit 0x20 makes it lower case: "F" becomes "f", which gives 15.
        std::uint64_t digit = IsDigit(character) ? character - '0' : (character | 0x20) - 'a' + 10;
        // Further digits can only make the number larger, so the first overflow already settles
        // the lower bound of 2^64.
        if (__builtin_mul_overflow(value, static_cast<std::uint64_t>(radix), &value) ||
            __builtin_add_overflow(value, digit, &value))
            return RadixValue{std::nullopt, 18446744073709551616.0};
    }
    if (!longForm && value <= 0xFFFF)
        return {static_cast<double>(value >= 0x8000 ? static_cast<std::int64_t>(value) - 0x10000
                                                    : static_cast<std::int64_t>(value))};
    if (value <= 0xFFFFFFFF)
        return {static_cast<double>(value >= 0x80000000 ? static_cast<std::int64_t>(value) - 0x100000000
                                                        : static_cast<std::int64_t>(value))};
    return {static_cast<double>(value)};
}

// A decimal text rebuilt in the form strtod reads, "D" exponents and all.
double ReferenceDecimal(std::string_view text) {
    std::size_t position = 0;
    std::string plain;
    // The sign is kept even before a zero, so that strtod gives -0.0 for "-0" and the sign
    // comparison in CheckParse has something to compare.
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) plain += text[position++];
    std::size_t integerEnd = DigitRun(text, position, 10);
    std::string_view integer = text.substr(position, integerEnd - position);
    position = integerEnd;
    std::string_view fraction;
    if (position < text.size() && text[position] == '.') {
        std::size_t fractionEnd = DigitRun(text, position + 1, 10);
        fraction = text.substr(position + 1, fractionEnd - position - 1);
        position = fractionEnd;
    }
    // A sign or a point without digits is a plain positive 0, also for "-".
    if (integer.empty() && fraction.empty()) return 0;
    // Point and exponent are written whether the text had them or not: ".5D3" becomes "0.5e3" and
    // "7" becomes "7.e0".
    plain.append(integer.empty() ? "0" : integer).append(".").append(fraction).append("e");
    // strchr also finds the terminating zero of its list, so a zero byte in the input would pass
    // for an exponent marker without the last test.
    if (position < text.size() && std::strchr("eEdD", text[position]) != nullptr && text[position] != '\0') {
        ++position;
        if (position < text.size() && (text[position] == '+' || text[position] == '-')) plain += text[position++];
        std::string_view exponent = text.substr(position, DigitRun(text, position, 10) - position);
        // A marker without digits counts as exponent 0: "5E-" becomes "5.e-0", which is 5.
        plain.append(exponent.empty() ? "0" : exponent);
    } else {
        plain.append("0");
    }
    return std::strtod(plain.c_str(), nullptr);
}

// Expects value to be what ParseNumber gave for this same text; CheckValue, by contrast, takes
// values unrelated to the text.
void CheckParse(std::string_view text, double value) {
    std::string compact = WithoutBlanks(text);
    // This also compares the reader's two paths: "1 2" is turned away by ParseWholeDecimal and
    // read in full, while "12" takes the short way.
    if (!SameValue(kalupa::ParseNumber(compact), value)) Fail("blanks changed the value read", text, value);
    if (kalupa::ParseInt32(text) != kalupa::RoundToInt32(value))
        Fail("ParseInt32 is not ParseNumber rounded", text, value);

    // A view into compact, which has to outlive it.
    std::string_view rest = compact;
    if (rest.starts_with('&')) {
        rest.remove_prefix(1);
        int radix = 0;
        if (rest.starts_with('h') || rest.starts_with('H')) radix = 16;
        if (rest.starts_with('o') || rest.starts_with('O')) radix = 8;
        if (radix == 0) {
            if (value != 0) Fail("an \"&\" without H or O read as a number", text, value);
            return;
        }
        RadixValue expected = ReferenceRadix(rest.substr(1), radix);
        // Where only the lower bound is known, the negated comparison also fails a NaN, which
        // value < atLeast would let pass.
        if (expected.exact ? !SameValue(value, *expected.exact) : !(value >= expected.atLeast))
            Fail("hexadecimal or octal text read wrongly", text, value);
        return;
    }
    double expected = ReferenceDecimal(rest);
    // SameValue cannot tell -0.0 from 0.0, so the sign bits are compared as well.
    if (!SameValue(value, expected) || std::signbit(value) != std::signbit(expected)) {
        std::fprintf(stderr, "strtod reads %.17g\n", expected);
        Fail("decimal text read differently from strtod", text, value);
    }
}

// The caller must have ruled out NaN and values beyond 32 bits, or the cast is undefined. 2.5 has
// floor 2, even, and stays 2; 3.5 goes up to 4; -2.5 has floor -3, odd, and goes up to -2.
std::int64_t NearestEvenInRange(double value) {
    double below = std::floor(value);
    double fraction = value - below;
    std::int64_t whole = static_cast<std::int64_t>(below);
    if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0)) ++whole;
    return whole;
}

void CheckRounding(std::string_view text, double value) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    std::int32_t rounded = kalupa::RoundToInt32(value);
    std::int64_t expected = 0;
    // NaN compares false with both ends, so without this branch it would reach the cast in
    // NearestEvenInRange.
    if (std::isnan(value))
        expected = 0;
    else if (value <= lowest)
        expected = lowest;
    else if (value >= highest)
        expected = highest;
    else
        expected = NearestEvenInRange(value);
    if (rounded != expected) {
        std::fprintf(stderr, "RoundToInt32 gives %d, nearest even is %lld\n", rounded,
                     static_cast<long long>(expected));
        Fail("RoundToInt32 does not round to the nearest even", text, value);
    }

    std::string decimal = kalupa::DecimalText(std::int64_t{rounded});
    char plain[32];
    std::snprintf(plain, sizeof plain, "%d", rounded);
    if (decimal != plain) Fail("DecimalText of the rounded value is not its digits", text, value);
    // A double holds every 32-bit integer exactly, so the comparison needs no tolerance.
    if (kalupa::ParseNumber(decimal) != rounded)
        Fail("DecimalText of the rounded value reads back otherwise", text, value);
}

// "-" once at most, then groups of three digits after a first of one to three.
bool WellGrouped(std::string_view grouped, std::string_view separator) {
    if (grouped.starts_with('-')) grouped.remove_prefix(1);
    std::size_t firstGroup = 0;
    while (firstGroup < grouped.size() && IsDigit(grouped[firstGroup])) ++firstGroup;
    // The order matters: front() is reached only once a first digit is known to exist. "1234"
    // fails here with a first group of four.
    if (firstGroup < 1 || firstGroup > 3 || grouped.front() == '0') return false;
    grouped.remove_prefix(firstGroup);
    while (!grouped.empty()) {
        if (!grouped.starts_with(separator)) return false;
        grouped.remove_prefix(separator.size());
        // The size test keeps the indexing in bounds and turns away a trailing separator, as in
        // "1,".
        if (grouped.size() < 3 || !IsDigit(grouped[0]) || !IsDigit(grouped[1]) || !IsDigit(grouped[2])) return false;
        grouped.remove_prefix(3);
    }
    return true;
}

// The memory text's grouping, of the whole numbers the parsed value holds.
void CheckGrouping(std::string_view text, double value) {
    // Written as a negation so that NaN returns too. The upper limit lies below 2^64, which keeps
    // the cast defined.
    if (!(value >= 0 && value < 1.8e19)) return;
    const auto whole = static_cast<std::uint64_t>(value);
    std::string grouped = kalupa::GroupedWholeNumber(whole, ",");
    // The cast drops the fraction, so 0.7 also lands here and must give the empty text.
    if (whole == 0) {
        if (!grouped.empty()) Fail("GroupedWholeNumber wrote something for nothing", text, value);
        return;
    }
    if (!WellGrouped(grouped, ",")) Fail("GroupedWholeNumber does not group by threes", text, value);
    std::string digits;
    for (char character : grouped)
        if (character != ',') digits += character;
    // WellGrouped sees only the shape, so "1,235" for 1234 would pass it; the digits have to be
    // compared too.
    if (digits != std::to_string(whole)) {
        std::fprintf(stderr, "grouped \"%s\", expected digits of %llu\n", grouped.c_str(),
                     static_cast<unsigned long long>(whole));
        Fail("GroupedWholeNumber's digits are not those of the number", text, value);
    }
    // Three bytes are within GroupedWholeNumber's short-separator limit, so they are written back
    // to front into its buffer, and a wrong byte order would show here.
    std::string wide = kalupa::GroupedWholeNumber(whole, "\xE2\x80\xAF");
    if (!WellGrouped(wide, "\xE2\x80\xAF")) Fail("GroupedWholeNumber mishandles a separator of several bytes", text, value);
}

void CheckFloatText(std::string_view text, float value) {
    std::string written = kalupa::DecimalText(value, ".");
    if (!std::isfinite(value)) {
        if (written != "0") Fail("DecimalText of an infinite float is not 0", text, value);
        return;
    }
    float readBack = 0;
    auto [end, error] = std::from_chars(written.data(), written.data() + written.size(), readBack);
    // The end is checked as well, because from_chars succeeds on a valid start and leaves any
    // trailing characters unread.
    if (error != std::errc() || end != written.data() + written.size() || readBack != value) {
        std::fprintf(stderr, "written \"%s\"\n", written.c_str());
        Fail("DecimalText of a float does not read back as that float", text, value);
    }
    // Fractions are left out because ParseNumber gives a double: the float nearest 0.1 is written
    // "0.1", which reads as a different double.
    if (value == std::trunc(value) && kalupa::ParseNumber(written) != value)
        Fail("DecimalText of a whole float does not read back through ParseNumber", text, value);
}

// A double past the float range is taken as an infinite float: C++ leaves the
// conversion of such a value undefined.
float ToFloat(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // NaN and the infinities skip this test and convert as they are.
    if (std::isfinite(value) && std::fabs(value) > largest) return value > 0 ? infinity : -infinity;
    return static_cast<float>(value);
}

// The text serves only to report the failing input, so value need not come from it.
void CheckValue(std::string_view text, double value) {
    CheckRounding(text, value);
    CheckGrouping(text, value);
    CheckFloatText(text, ToFloat(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double value = kalupa::ParseNumber(text);
    CheckParse(text, value);
    CheckValue(text, value);

    if (size >= sizeof(double)) {
        double bits = 0;
        // The bytes are copied because data may not be aligned for a double. The float and the
        // integer below reuse the same first bytes.
        std::memcpy(&bits, data, sizeof bits);
        CheckValue(text, bits);
        float floatBits = 0;
        std::memcpy(&floatBits, data, sizeof floatBits);
        CheckFloatText(text, floatBits);
        std::int64_t integer = 0;
        std::memcpy(&integer, data, sizeof integer);
        // Beyond 2^53 a double cannot hold every integer, so both sides round once:
        // 9007199254740993 becomes 9007199254740992 on each.
        if (kalupa::ParseNumber(kalupa::DecimalText(integer)) != static_cast<double>(integer))
            Fail("DecimalText of an int64 does not read back as that int64", text, static_cast<double>(integer));
    }
    return 0;
}
