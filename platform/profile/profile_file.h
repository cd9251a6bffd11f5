#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gauge_services.h"

namespace kalupa {

// Profile files: "[section]" lines open sections, "key=value" lines give values.
// Their bytes are in the locale's character set unless a byte-order mark says
// otherwise; the program's texts are UTF-8.
//
// How a file reads:
// - Blanks (space, tab) around a section name inside its brackets, around a key,
//   around "=" and around a value are dropped.
// - Section and key names match ignoring ASCII case. Only the first section of a
//   name is searched, and the first matching key in it wins.
// - A line whose first non-blank character is ";" is a comment; a line without
//   "=" is no key; keys before the first section belong to none.
// - A value enclosed in one matching pair of double or single quotes loses them.
// - Lines end in LF or CRLF; a UTF-8 byte-order mark at the start is skipped.
// - A file that starts with a byte-order mark is Unicode (profile_encoding.h):
//   UTF-16 is read and written as UTF-16, UTF-8 as UTF-8, whatever the locale.
// - A "[" line without "]" opens no section and is no key.

// The value of key in section of a profile file's text (bytes as stored), or
// nullopt when the section or key is missing.
std::optional<std::string> ParseProfileValue(std::string_view fileText, std::string_view section,
                                             std::string_view key);

// The file's text after setting key in section to value, every other byte kept.
// The value of the first matching key is replaced in place; a new key goes after
// the last key of its section (right after the section line when it has none); a
// new section goes at the end of the file. New lines end the way the file's first
// line does, LF when the file has no line yet.
// Callers check the names with ProfileWriteAllowed first.
std::string UpdateProfileText(std::string_view fileText, std::string_view section, std::string_view key,
                              std::string_view value);

// False for a write that could not be read back or would add lines of its own: a
// CR, LF or NUL anywhere; a "]" in the section; a "=" in the key, or a key that
// would start a comment (";") or a section line ("[").
bool ProfileWriteAllowed(std::string_view section, std::string_view key, std::string_view value);

// The profile files of GaugeServices, the same code on every system: the
// reading and the atomic replacement of a file and the character sets are the
// system's part (small_file.h, locale_text.h).
class ProfileFiles final : public ProfileServices {
public:
    // Reads the value from the file at path, converted to UTF-8 and cut to at
    // most size - 1 bytes of the locale's character set, never inside a
    // character; defaultValue when the file, section or key is missing, when the
    // path is not a regular file or when the file is larger than
    // kMaxProfileFileBytes.
    std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                         std::string_view defaultValue, std::uint32_t size,
                                         const std::string& path) override;
    // Writes the value into the file at path, replacing the file atomically; a
    // missing file is created. Nonzero on success; 0 leaves the file as it was.
    std::int32_t WritePrivateProfileStringA(std::string_view section, std::string_view key, std::string_view value,
                                            const std::string& path) override;
};

}  // namespace kalupa
