#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalupa {

// Profile files: "[section]" lines open sections, "key=value" lines give values.
// Their bytes are in the locale's character set; the program's texts are UTF-8.

// The value of key in section of a profile file's text (bytes as stored), or
// nullopt when the section or key is missing.
std::optional<std::string> ParseProfileValue(std::string_view fileText, std::string_view section,
                                             std::string_view key);

// The file's text after setting key in section to value, every other byte kept.
std::string UpdateProfileText(std::string_view fileText, std::string_view section, std::string_view key,
                              std::string_view value);

// Reads the value from the file at path, converted to UTF-8 and cut to at most
// size - 1 bytes of the locale's character set, never inside a character;
// defaultValue when the file, section or key is missing.
std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::uint32_t size, const std::string& path);

// Writes the value into the file at path, replacing the file atomically.
// Nonzero on success; 0 leaves the file as it was.
std::int32_t WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                                const std::string& path);

}  // namespace kalupa
