#pragma once

#include <memory>
#include <string>

#include "platform/windows/windows_headers.h"

namespace kalupa {

// A decoded picture: a 32-bit bitmap, selected into a memory device context
// of its own so that painting only copies it.
class Picture {
public:
    Picture(HBITMAP bitmap, int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    HBITMAP bitmap_;
    HDC dc_;
    HGDIOBJ previous_;
    int width_;
    int height_;
};

// Decodes the picture file at path (a UTF-8 path) with OleLoadPicture and
// keeps at most keepWidth x keepHeight pixels of it, from its top-left, over
// background (0x00BBGGRR) where it is transparent. Null when the path is no
// ordinary file or the file is no BMP, JPEG or GIF whose header agrees with
// it (CheckPictureHeader: also one that declares more than 4096 x 4096
// pixels, which are never allocated): OLE is handed no other.
std::unique_ptr<Picture> LoadPicture(const std::string& path, int keepWidth, int keepHeight, Color background);

}  // namespace kalupa
