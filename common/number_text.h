#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kalupa {

// Reads the number at the start of text, the way the gauge's settings and
// colour files have always been read:
// - decimal digits with an optional sign, decimal point and exponent
//   ("E" or "D", either case, with an optional sign);
// - "&H" and hexadecimal digits, or "&O" and octal digits, each with an
//   optional trailing "&";
// - blanks (space, tab, CR, LF) are skipped, also inside the number;
// - reading stops at the first character that does not fit; a text that does
//   not start with a number gives 0.
// A hexadecimal or octal value up to 0xFFFF without the trailing "&" is a signed
// 16-bit number ("&HFFFF" is -1); otherwise up to 0xFFFFFFFF it is a signed
// 32-bit number ("&HFFFFFFFF" is -1, "&HFFFF&" is 65535). Larger values keep
// their size, so that they stay out of the 32-bit range.
double ParseNumber(std::string_view text);

// Rounds to the nearest 32-bit integer, halves to the even neighbour.
// Values beyond the range saturate at its ends; NaN gives 0.
std::int32_t RoundToInt32(double value);

// ParseNumber followed by RoundToInt32.
std::int32_t ParseInt32(std::string_view text);

// An integer in decimal without grouping, "-" before a negative one.
std::string DecimalText(std::int64_t value);
// The same text written into a buffer, ending just before end, which has
// room for kLongestDecimal characters before it: where the text starts.
constexpr std::size_t kLongestDecimal = 20;
char* WriteDecimal(std::int64_t value, char* end);

// A single-precision value (a window position in twips) in decimal: whole
// numbers as digits only, a fraction with decimalSeparator.
std::string DecimalText(float value, std::string_view decimalSeparator);
// The same with the locale's decimal separator.
std::string DecimalTextLocale(float value);

// A whole number grouped by threes with separator, as the picture
// "###,###,###" writes it: 0 gives "".
std::string GroupedWholeNumber(std::uint64_t value, std::string_view separator);
// The locale's digit-group separator; "," where the locale names none.
std::string_view LocaleGroupSeparator();

}  // namespace kalupa
