#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kalupa {

// Reading and replacing the profile files: with the character sets of
// locale_text.h, the part of the profile code that is the system's
// (small_file_posix.cpp).

// A settings file is a few hundred bytes; anything past a mebibyte is something
// else put in its place, and reading it whole would stall the gauge.
inline constexpr std::size_t kMaxProfileFileBytes = 1024 * 1024;

// The whole text of the regular file at path, or nullopt when it is missing, is
// no regular file (a FIFO is never waited on), cannot be read or holds more
// than maxBytes bytes. At most maxBytes + 1 bytes are read.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t maxBytes);

// Puts the text update makes of the file's current text in place of the file
// at path in one step, so that a reader sees the old text or the new one and
// never a part; a missing file is read as "" and created. A symbolic link
// stays a link: the file it leads to is replaced. The file keeps its
// permissions and owner. False, with the file as it was, when the path is no
// regular file (or a link to none), cannot be read, holds more than maxBytes
// bytes, update gives nullopt, or any step of the replacement fails.
bool RewriteSmallFile(const std::string& path, std::size_t maxBytes,
                      const std::function<std::optional<std::string>(std::string_view)>& update);

}  // namespace kalupa
