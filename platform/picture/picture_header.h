#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kalupa {

// The systems' own picture loaders (OleLoadPicture on Windows, Qt's image
// plugins on Linux) believe what a file's header says: Wine's reads pixels at
// whatever offset a BMP names, past the end of the file too, and dies there.
// So a skin reaches a loader only once its header agrees with the file:
// every offset and size it gives lies inside the file, its tables and fields
// hold values a decoder knows, and the file holds at least as many bytes as
// a picture of its width and height needs. Everything here is plain
// arithmetic on the bytes, the same on every system.

// No skin is larger than this, and the pixels of a larger picture are never
// allocated.
inline constexpr std::int64_t kMaxPicturePixels = 4096LL * 4096LL;

// How much of a file's beginning is read to find its header: a JPEG keeps its
// size after any metadata segments (64 KiB at most each), a GIF after its
// colour table and extension blocks.
inline constexpr std::size_t kPictureHeadBytes = 256 * 1024;

// The most of a file that is ever read as a picture: a 4096 x 4096 picture at
// 32 bits a pixel, with room for its headers and tables.
inline constexpr std::uint64_t kMaxPictureBytes = 4096ULL * 4096ULL * 4 + 1024 * 1024;

struct PictureHeader {
    int width = 0;
    int height = 0;
    // The most of the file that a picture of this header can need: its
    // headers and tables, and the longest its pixel data can be for its size
    // and kind. A longer file is read only that far.
    std::uint64_t neededBytes = 0;
};

// The header of the BMP, GIF or JPEG file that begins with head (all of the
// file when it is shorter than kPictureHeadBytes) and is fileBytes long, when
// it agrees with the file; nullopt for any other file, and for one whose
// header gives a size over kMaxPicturePixels, a part outside the file, a
// value no decoder knows, or a size its bytes are too few for.
std::optional<PictureHeader> CheckPictureHeader(std::string_view head, std::uint64_t fileBytes);

}  // namespace kalupa
