#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kalupa {

// A settings file is a few hundred bytes; anything past a mebibyte is something
// else put in its place, and reading it whole would stall the gauge.
inline constexpr std::size_t kMaxProfileFileBytes = 1024 * 1024;

// The whole text of the regular file at path, or nullopt when it is missing, is
// no regular file (a FIFO is never waited on), cannot be read or holds more
// than maxBytes bytes. At most maxBytes + 1 bytes are read.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t maxBytes);

// A file about to be rewritten, as it was found.
struct FileToReplace {
    // The path that is replaced: the path itself, or the regular file a symbolic
    // link leads to, so that the link stays a link.
    std::string target;
    bool exists = false;
    std::string text;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// What is at path, read for a rewrite; nullopt when a rewrite must not go ahead:
// the path is no regular file (or a link to none), cannot be read or holds more
// than maxBytes bytes. A missing file gives exists == false and an empty text.
std::optional<FileToReplace> ReadFileToReplace(const std::string& path, std::size_t maxBytes);

// Puts text in place of file.target in one step: a new file in the same folder,
// created exclusively, written, flushed to the disk and renamed over the target,
// with the old file's permissions and owner, or 0644 less the umask for a new
// one. False when any step fails; the target is then as it was and the new file
// is gone.
bool ReplaceFile(const FileToReplace& file, std::string_view text);

}  // namespace kalupa
