#pragma once

#include <optional>
#include <string>

#include "platform/picture/picture_reading.h"

namespace kalupa {

// The picture file at path, as ReadPictureBytes reads it, for the toolkit's
// loader: only a regular file (or a link to one) is opened at all, so that
// a device, a FIFO or a folder under a picture's name is never read, and
// opening it has no effect on the device.
std::optional<PictureBytes> ReadPictureFile(const std::string& path);

}  // namespace kalupa
