#include "platform/profile/locale_text.h"

namespace kalupa {

namespace {

bool EqualIgnoringAsciiCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t index = 0; index < left.size(); ++index) {
        auto lower = [](char character) {
            return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
        };
        if (lower(left[index]) != lower(right[index])) return false;
    }
    return true;
}

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length a UTF-8 lead byte announces; 1 for bytes that lead nothing.
std::size_t SequenceLength(unsigned char byte) {
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    if (byte >= 0xE0) return byte <= 0xEF ? 3 : 1;
    if (byte >= 0xC2) return 2;
    return 1;
}

}  // namespace

bool IsUtf8Compatible(std::string_view codeset) {
    for (std::string_view name : {"UTF-8", "UTF8", "ANSI_X3.4-1968", "ASCII", "US-ASCII", ""})
        if (EqualIgnoringAsciiCase(codeset, name)) return true;
    return false;
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t start = maxBytes;
    // A character is at most four bytes, so a run of more continuation bytes is
    // no character and may be cut anywhere.
    for (int steps = 0; steps < 3 && start > 0 && IsContinuationByte(static_cast<unsigned char>(text[start])); ++steps)
        --start;
    if (start < maxBytes && start + SequenceLength(static_cast<unsigned char>(text[start])) > maxBytes)
        return text.substr(0, start);
    return text.substr(0, maxBytes);
}

}  // namespace kalupa
