/*
 * Turns a profile file's bytes into text that can be searched and turns edited text back into
 * bytes. EncodingOf picks the form from the mark, and the caller hands that same value to
 * DecodeProfileText and, when writing, to EncodeProfileText, so the file keeps its form. The two
 * UTF-16 forms are converted character by character to and from UTF-8, while locale and UTF-8
 * bytes pass through unchanged. No state is kept between calls.
 */
#include "platform/profile/profile_encoding.h"

#include <cstdint>

namespace kalupa {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The caller makes sure that index + 1 is still inside bytes. The bytes 41 30 give 0x3041 in
// little-endian order and 0x4130 in big-endian order.
std::uint32_t UnitAt(std::string_view bytes, std::size_t index, ProfileEncoding encoding) {
    auto first = static_cast<unsigned char>(bytes[index]);
    auto second = static_cast<unsigned char>(bytes[index + 1]);
    return encoding == ProfileEncoding::Utf16LittleEndian ? first | (second << 8) : (first << 8) | second;
}

// Puts six bits in each trailing byte and the rest in the lead byte, so U+3042 becomes E3 81 82.
// Surrogates never arrive here, as decoding has joined or replaced them before.
void AppendUtf8(std::string& text, char32_t character) {
    if (character < 0x80) {
        text += static_cast<char>(character);
    } else if (character < 0x800) {
        text += static_cast<char>(0xC0 | (character >> 6));
        text += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        text += static_cast<char>(0xE0 | (character >> 12));
        text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (character >> 18));
        text += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (character & 0x3F));
    }
}

void AppendUnit(std::string& bytes, std::uint32_t unit, ProfileEncoding encoding) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    if (encoding == ProfileEncoding::Utf16LittleEndian) {
        bytes += low;
        bytes += high;
    } else {
        bytes += high;
        bytes += low;
    }
}

// The character that starts text at index, and where the next one starts;
// nullopt for bytes that are no UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> NextCharacter(std::string_view text, std::size_t& index) {
    const auto lead = static_cast<unsigned char>(text[index]);
    // C0 and C1 could start only overlong forms, and bytes above F4 only values past U+10FFFF, so
    // they get length 0 just as stray continuation bytes do.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                       : lead >= 0xF0 && lead <= 0xF4   ? 4
                                                                        : 0;
    if (length == 0 || index + length > text.size()) return std::nullopt;
    // The shift strips the length marker from the lead: for three bytes 0x7F >> 3 is 0x0F, which
    // leaves 3 of E3.
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t offset = 1; offset < length; ++offset) {
        const auto next = static_cast<unsigned char>(text[index + offset]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        character = (character << 6) | (next & 0x3F);
    }
    // Indexed by length. E0 80 80 passes the byte tests but comes to 0, which is below 0x800 and
    // so overlong.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < kSmallest[length] || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return std::nullopt;
    index += length;
    return character;
}

}  // namespace

ProfileEncoding EncodingOf(std::string_view fileBytes) {
    if (fileBytes.starts_with(kUtf16LittleEndianMark)) return ProfileEncoding::Utf16LittleEndian;
    if (fileBytes.starts_with(kUtf16BigEndianMark)) return ProfileEncoding::Utf16BigEndian;
    if (fileBytes.starts_with(kUtf8Mark)) return ProfileEncoding::Utf8;
    return ProfileEncoding::Locale;
}

ProfileText DecodeProfileText(std::string_view fileBytes, ProfileEncoding encoding) {
    if (encoding == ProfileEncoding::Locale || encoding == ProfileEncoding::Utf8) return {std::string(fileBytes)};
    ProfileText decoded;
    decoded.text.reserve(fileBytes.size());
    std::size_t index = 2;  // after the mark
    while (index + 1 < fileBytes.size()) {
        std::uint32_t unit = UnitAt(fileBytes, index, encoding);
        index += 2;
        // A high unit without its partner is replaced alone; the unit after it is not consumed and
        // is read afresh in the next round.
        if (IsHighSurrogate(unit) && index + 1 < fileBytes.size() && IsLowSurrogate(UnitAt(fileBytes, index, encoding))) {
            std::uint32_t low = UnitAt(fileBytes, index, encoding);
            index += 2;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
            // U+1F600.
            AppendUtf8(decoded.text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(decoded.text, kReplacement);
            decoded.exact = false;
        } else {
            AppendUtf8(decoded.text, unit);
        }
    }
    if (index < fileBytes.size()) {
        AppendUtf8(decoded.text, kReplacement);
        decoded.exact = false;
    }
    return decoded;
}

std::optional<std::string> EncodeProfileText(std::string_view text, ProfileEncoding encoding) {
    if (encoding == ProfileEncoding::Locale || encoding == ProfileEncoding::Utf8) return std::string(text);
    std::string bytes(encoding == ProfileEncoding::Utf16LittleEndian ? kUtf16LittleEndianMark : kUtf16BigEndianMark);
    // ASCII grows the most, from one byte to two, so the mark plus twice the length covers any
    // text.
    bytes.reserve(2 + text.size() * 2);
    std::size_t index = 0;
    while (index < text.size()) {
        std::optional<char32_t> character = NextCharacter(text, index);
        // One malformed sequence gives up the whole text, so a half-converted file is never
        // returned.
        if (!character) return std::nullopt;
        if (*character < 0x10000) {
            AppendUnit(bytes, *character, encoding);
        } else {
            AppendUnit(bytes, 0xD800 + ((*character - 0x10000) >> 10), encoding);
            AppendUnit(bytes, 0xDC00 + ((*character - 0x10000) & 0x3FF), encoding);
        }
    }
    return bytes;
}

}  // namespace kalupa
