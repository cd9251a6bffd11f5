#include "common/number_text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/hot.h"

namespace kalupa {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Walks a text one significant character at a time, skipping blanks.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    char Peek() {
        while (position_ < text_.size() && IsBlank(text_[position_])) ++position_;
        return position_ < text_.size() ? text_[position_] : '\0';
    }
    void Next() { ++position_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

int DigitValue(char c, int radix) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < radix ? value : -1;
}

double ParseRadix(Scanner& scanner, int radix) {
    // Digits beyond 2^64 no longer change which range the value falls in, so
    // the count is kept in a double once it outgrows 64 bits.
    std::uint64_t exact = 0;
    double large = 0;
    bool overflow = false;
    for (int digit; (digit = DigitValue(scanner.Peek(), radix)) >= 0; scanner.Next()) {
        if (!overflow && exact > (std::numeric_limits<std::uint64_t>::max() - digit) / radix) {
            overflow = true;
            large = static_cast<double>(exact);
        }
        if (overflow) large = large * radix + digit;
        else exact = exact * radix + digit;
    }
    bool longForm = false;
    if (scanner.Peek() == '&') {
        longForm = true;
        scanner.Next();
    }
    if (overflow) return large;
    if (!longForm && exact <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(exact));
    if (exact <= 0xFFFFFFFF) return static_cast<std::int32_t>(static_cast<std::uint32_t>(exact));
    return static_cast<double>(exact);
}

// A whole number of up to 19 significant digits written without blanks, point
// or exponent is read as an integer: exact in 64 bits and rounded once into a
// double, just as the standard conversion rounds it. The readings of every
// tick are such numbers. Any other text gives nullopt and is read in full.
std::optional<double> ParseWholeDecimal(std::string_view text) {
    const char* position = text.data();
    const char* const end = position + text.size();
    const bool negative = position != end && *position == '-';
    if (position != end && (*position == '-' || *position == '+')) ++position;
    const char* const firstDigit = position;
    while (position != end && *position == '0') ++position;
    const char* const firstSignificant = position;
    std::uint64_t value = 0;
    for (; position != end && *position >= '0' && *position <= '9'; ++position) {
        value = value * 10 + static_cast<std::uint64_t>(*position - '0');
    }
    if (position == firstDigit || position - firstSignificant > 19) return std::nullopt;
    if (position != end) {
        const char next = *position;
        if (IsBlank(next) || next == '.' || next == 'e' || next == 'E' || next == 'd' || next == 'D') {
            return std::nullopt;
        }
    }
    const double whole = static_cast<double>(value);
    return negative ? -whole : whole;
}

double ParseDecimal(Scanner& scanner) {
    // The number is rebuilt without blanks and handed to the standard
    // conversion, which rounds correctly and ignores the locale.
    std::string digits;
    bool negative = false;
    if (scanner.Peek() == '+' || scanner.Peek() == '-') {
        negative = scanner.Peek() == '-';
        scanner.Next();
    }
    bool anyDigit = false;
    // Where the first significant digit sits, to tell overflow from underflow.
    long significantIntegerDigits = 0;
    long fractionLeadingZeros = 0;
    bool seenSignificant = false;
    for (char c; (c = scanner.Peek()) >= '0' && c <= '9'; scanner.Next()) {
        digits += c;
        anyDigit = true;
        if (c != '0') seenSignificant = true;
        if (seenSignificant) ++significantIntegerDigits;
    }
    if (scanner.Peek() == '.') {
        scanner.Next();
        digits += '.';
        for (char c; (c = scanner.Peek()) >= '0' && c <= '9'; scanner.Next()) {
            digits += c;
            anyDigit = true;
            if (c != '0') seenSignificant = true;
            if (!seenSignificant) ++fractionLeadingZeros;
        }
    }
    if (!anyDigit) return 0;
    long exponent = 0;
    char marker = scanner.Peek();
    if (marker == 'e' || marker == 'E' || marker == 'd' || marker == 'D') {
        scanner.Next();
        bool negativeExponent = false;
        if (scanner.Peek() == '+' || scanner.Peek() == '-') {
            negativeExponent = scanner.Peek() == '-';
            scanner.Next();
        }
        // Exponents are capped: anything past 99999 is already out of range.
        for (char c; (c = scanner.Peek()) >= '0' && c <= '9'; scanner.Next()) {
            if (exponent < 100000) exponent = exponent * 10 + (c - '0');
        }
        if (negativeExponent) exponent = -exponent;
        digits += 'e';
        digits += std::to_string(exponent);
    }
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone when it overflows or underflows; the
        // first significant digit's place tells which.
        long magnitude = significantIntegerDigits > 0 ? significantIntegerDigits + exponent
                                                      : exponent - fractionLeadingZeros;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

// Writes the decimal digits of value so that they end just before end, with
// separator between groups of three (none when it is empty), and returns where
// they begin. The tick writes seven numbers this way, mostly of two or three
// digits, without the general conversions' set-up.
char* WriteDigitsBackwards(std::uint64_t value, char* end, std::string_view separator) {
    int groupDigits = 0;
    do {
        if (groupDigits == 3) {
            for (std::size_t i = separator.size(); i-- > 0;) *--end = separator[i];
            groupDigits = 0;
        }
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
        ++groupDigits;
    } while (value != 0);
    return end;
}

// Decimal digits with separator between groups of three, from the right.
std::string GroupedDigits(std::string_view digits, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += separator;
        text += digits[i];
    }
    return text;
}

// Any other text (see ParseWholeDecimal): hexadecimal, octal, a fraction, an
// exponent, blanks or more digits, which no reading of the tick gives.
KALUPA_COLD double ParseOtherNumber(std::string_view text) {
    Scanner scanner(text);
    if (scanner.Peek() == '&') {
        scanner.Next();
        char kind = scanner.Peek();
        if (kind == 'h' || kind == 'H') {
            scanner.Next();
            return ParseRadix(scanner, 16);
        }
        if (kind == 'o' || kind == 'O') {
            scanner.Next();
            return ParseRadix(scanner, 8);
        }
        return 0;
    }
    return ParseDecimal(scanner);
}

}  // namespace

KALUPA_HOT double ParseNumber(std::string_view text) {
    if (std::optional<double> whole = ParseWholeDecimal(text)) return *whole;
    return ParseOtherNumber(text);
}

std::int32_t RoundToInt32(double value) {
    if (std::isnan(value)) return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    if (value <= low) return std::numeric_limits<std::int32_t>::min();
    if (value >= high) return std::numeric_limits<std::int32_t>::max();
    // Halves to even, as nearbyint in the default rounding mode, without a
    // call into the maths library at every tick: adding 1.5 × 2^52 leaves no
    // bits for a fraction, so the sum is rounded to a whole number the way
    // the rounding mode rounds (to nearest, ties to even), and taking the
    // constant away again is exact. It holds for magnitudes below 2^51.
    constexpr double kWholeNumbersOnly = 6755399441055744.0;
    return static_cast<std::int32_t>((value + kWholeNumbersOnly) - kWholeNumbersOnly);
}

KALUPA_HOT std::int32_t ParseInt32(std::string_view text) { return RoundToInt32(ParseNumber(text)); }

KALUPA_HOT char* WriteDecimal(std::int64_t value, char* end) {
    // (Digits alone, without WriteDigitsBackwards' look for a group's end
    // at each of them: the tick writes several such texts.)
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--end = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--end = '-';
    return end;
}

KALUPA_HOT std::string DecimalText(std::int64_t value) {
    char buffer[kLongestDecimal];
    char* const end = buffer + sizeof buffer;
    const char* const start = WriteDecimal(value, end);
    return std::string(start, static_cast<std::size_t>(end - start));
}

std::string DecimalText(float value, std::string_view decimalSeparator) {
    if (!std::isfinite(value)) return "0";
    char buffer[64];
    if (value == std::trunc(value)) {
        int length = std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
        return std::string(buffer, length);
    }
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    (void)error;
    std::string text(buffer, end);
    if (auto point = text.find('.'); point != std::string::npos) text.replace(point, 1, decimalSeparator);
    return text;
}

std::string DecimalTextLocale(float value) {
    const char* point = std::localeconv()->decimal_point;
    return DecimalText(value, point && *point ? point : ".");
}

KALUPA_HOT std::string GroupedWholeNumber(std::uint64_t value, std::string_view separator) {
    if (value == 0) return "";
    // Written 100 times a second: a separator of a few bytes, as locales
    // have, goes with the digits straight into a buffer.
    constexpr std::size_t kShortSeparator = 4;
    if (separator.size() <= kShortSeparator) {
        char buffer[19 + 6 * kShortSeparator + 1];
        char* const end = buffer + sizeof buffer;
        return std::string(WriteDigitsBackwards(value, end, separator), end);
    }
    char digits[20];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    (void)error;
    return GroupedDigits(std::string_view(digits, static_cast<std::size_t>(end - digits)), separator);
}

std::string_view LocaleGroupSeparator() {
    const char* separator = std::localeconv()->thousands_sep;
    return separator && *separator ? std::string_view(separator) : std::string_view(",");
}

}  // namespace kalupa
