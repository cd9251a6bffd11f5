#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kalupa {

// How a profile file's bytes hold its text, told by the byte-order mark at its
// start as Windows' own profile functions tell it: a file that Notepad saved
// as "Unicode" (UTF-16, little-endian) or "Unicode big endian" is read and
// written in UTF-16, one saved as "UTF-8" with its mark in UTF-8, and any
// other file (a new one too) is in the locale's character set.
enum class ProfileEncoding { Locale, Utf8, Utf16LittleEndian, Utf16BigEndian };

ProfileEncoding EncodingOf(std::string_view fileBytes);

// A file's text as the profile parser reads it: the bytes as they are for the
// locale's character set and UTF-8 (whose mark the parser skips); UTF-16
// without its mark, as UTF-8.
struct ProfileText {
    std::string text;
    // False when UTF-16 units were no characters (an unpaired surrogate, an odd
    // last byte): each became U+FFFD, so the text would not write back as the
    // file was.
    bool exact = true;
};
ProfileText DecodeProfileText(std::string_view fileBytes, ProfileEncoding encoding);

// The file's bytes for a text that DecodeProfileText gave: the mark and the
// text in UTF-16 again, or the bytes as they are. nullopt when a UTF-16 file
// would get text that is not UTF-8.
std::optional<std::string> EncodeProfileText(std::string_view text, ProfileEncoding encoding);

}  // namespace kalupa
