#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/picture/picture_header.h"

namespace kalupa {

struct PictureBytes {
    PictureHeader header;
    // The file's bytes from its start, as far as a picture of its header needs.
    std::string bytes;
};

// Reads up to count bytes into data from where the last read ended: the count
// read, 0 at the end of the file, or a negative number on an error.
using ReadSome = std::function<std::int64_t(char* data, std::size_t count)>;

// The picture of a regular file fileBytes long, read through readSome: its
// beginning first, and once CheckPictureHeader finds that its header agrees
// with the file, as much more as a picture of that header can need; a longer
// file is never read further. nullopt when the header does not agree, or
// the file gives fewer bytes than it has (it shrank while it was read).
std::optional<PictureBytes> ReadPictureBytes(std::uint64_t fileBytes, const ReadSome& readSome);

}  // namespace kalupa
