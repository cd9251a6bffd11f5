#include "platform/picture/picture_header.h"

#include <algorithm>

namespace kalupa {
namespace {

// Every reader below checks with Holds first that the bytes it reads are there.
bool Holds(std::string_view head, std::uint64_t at, std::uint64_t count) {
    return at <= head.size() && count <= head.size() - at;
}

unsigned Byte(std::string_view head, std::uint64_t at) { return static_cast<unsigned char>(head[at]); }

std::uint32_t Little(std::string_view head, std::uint64_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | Byte(head, at + i);
    return value;
}

std::uint32_t Big16(std::string_view head, std::uint64_t at) { return Byte(head, at) << 8 | Byte(head, at + 1); }

bool SizeIsASkins(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPicturePixels && height <= kMaxPicturePixels &&
           width * height <= kMaxPicturePixels;
}

std::uint64_t CeilingOf(std::uint64_t count, std::uint64_t per) { return (count + per - 1) / per; }

// BMP: a 14-byte file header ("BM", the file's size, which writers get wrong
// and nobody reads, and the offset of the pixels), an info header that gives
// its own size, then the colour masks and the colour table, then the pixels.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

std::optional<PictureHeader> CheckBmp(std::string_view head, std::uint64_t fileBytes) {
    if (!Holds(head, 0, 18)) return std::nullopt;
    const std::uint64_t pixelsAt = Little(head, 10, 4);
    const std::uint32_t infoBytes = Little(head, 14, 4);
    if (!Holds(head, 14, infoBytes)) return std::nullopt;
    std::int64_t width = 0, height = 0;
    std::uint32_t planes = 0, depth = 0, compression = kRgb, imageBytes = 0, colorsUsed = 0;
    std::uint64_t entryBytes = 4;
    if (infoBytes == 12) {
        // The OS/2 core header: unsigned 16-bit sizes, three-byte colour entries.
        width = Little(head, 18, 2);
        height = Little(head, 20, 2);
        planes = Little(head, 22, 2);
        depth = Little(head, 24, 2);
        entryBytes = 3;
        if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return std::nullopt;
    } else if (infoBytes == 40 || infoBytes == 52 || infoBytes == 56 || infoBytes == 108 || infoBytes == 124) {
        // BITMAPINFOHEADER and its later forms: signed sizes, a negative
        // height for a picture stored top row first.
        width = static_cast<std::int32_t>(Little(head, 18, 4));
        height = static_cast<std::int32_t>(Little(head, 22, 4));
        planes = Little(head, 26, 2);
        depth = Little(head, 28, 2);
        compression = Little(head, 30, 4);
        imageBytes = Little(head, 34, 4);
        colorsUsed = Little(head, 46, 4);
        if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return std::nullopt;
    } else {
        return std::nullopt;
    }
    const bool topRowFirst = height < 0;
    const std::int64_t rows = topRowFirst ? -height : height;
    if (planes != 1 || !SizeIsASkins(width, rows)) return std::nullopt;
    // The compressions the loaders decode, each at its own depth; run-length
    // coded pictures are stored bottom row first.
    switch (compression) {
        case kRgb: break;
        case kRle8:
            if (depth != 8 || topRowFirst) return std::nullopt;
            break;
        case kRle4:
            if (depth != 4 || topRowFirst) return std::nullopt;
            break;
        case kBitFields:
            if (depth != 16 && depth != 32) return std::nullopt;
            break;
        default: return std::nullopt;
    }
    // BITMAPINFOHEADER is followed by the three masks of a BI_BITFIELDS
    // picture; the later headers hold them.
    const std::uint64_t masks = compression == kBitFields && infoBytes == 40 ? 12 : 0;
    std::uint64_t colors = colorsUsed;
    if (depth <= 8) {
        if (colors == 0) colors = 1u << depth;
        if (colors > (1u << depth)) return std::nullopt;
    } else if (colors > 256) {
        return std::nullopt;
    }
    const std::uint64_t tablesEnd = 14 + infoBytes + masks + colors * entryBytes;
    if (tablesEnd > pixelsAt || pixelsAt > fileBytes) return std::nullopt;

    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows);
    std::uint64_t shortest = 0, longest = 0;
    if (compression == kRle8 || compression == kRle4) {
        // At most two bytes a pixel (runs of one), two more at each row's end
        // and two at the picture's; at least the two of the picture's end.
        longest = pixelsAt + (imageBytes != 0 ? imageBytes : 2 * pixels + 2 * rows + 2);
        shortest = pixelsAt + (imageBytes != 0 ? imageBytes : 2);
    } else {
        // Rows padded to four bytes, every one of them in the file.
        const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * depth + 31) / 32 * 4;
        shortest = longest = pixelsAt + rowBytes * rows;
        if (longest > kMaxPictureBytes) return std::nullopt;
    }
    if (shortest > fileBytes) return std::nullopt;
    return PictureHeader{static_cast<int>(width), static_cast<int>(rows), std::min(longest, kMaxPictureBytes)};
}

// GIF: the signature, the logical screen (its size, and whether a colour
// table follows), extension blocks, then the first picture's descriptor, its
// own colour table, the LZW code size and the coded data in sub-blocks of up
// to 255 bytes, each after its length.
std::uint64_t ColorTableBytes(unsigned flags) { return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0; }

bool SkipSubBlocks(std::string_view head, std::uint64_t& at) {
    while (Holds(head, at, 1)) {
        const unsigned length = Byte(head, at);
        if (!Holds(head, at + 1, length)) return false;
        at += 1 + length;
        if (length == 0) return true;
    }
    return false;
}

std::optional<PictureHeader> CheckGif(std::string_view head, std::uint64_t fileBytes) {
    if (!Holds(head, 0, 13)) return std::nullopt;
    const std::int64_t width = Little(head, 6, 2);
    const std::int64_t height = Little(head, 8, 2);
    if (!SizeIsASkins(width, height)) return std::nullopt;
    std::uint64_t at = 13 + ColorTableBytes(Byte(head, 10));
    // Extensions (a comment, the transparent colour, an animation's loop) up to the first picture.
    while (Holds(head, at, 2) && Byte(head, at) == 0x21) {
        at += 2;
        if (!SkipSubBlocks(head, at)) return std::nullopt;
    }
    if (!Holds(head, at, 10) || Byte(head, at) != 0x2C) return std::nullopt;
    const std::int64_t left = Little(head, at + 1, 2), top = Little(head, at + 3, 2);
    const std::int64_t frameWidth = Little(head, at + 5, 2), frameHeight = Little(head, at + 7, 2);
    at += 10 + ColorTableBytes(Byte(head, at + 9));
    if (frameWidth == 0 || frameHeight == 0 || left + frameWidth > width || top + frameHeight > height)
        return std::nullopt;
    if (!Holds(head, at, 1) || Byte(head, at) < 2 || Byte(head, at) > 8) return std::nullopt;
    const std::uint64_t dataAt = at + 1;
    const auto framePixels = static_cast<std::uint64_t>(frameWidth) * static_cast<std::uint64_t>(frameHeight);
    // No code is longer than 12 bits, and an encoder may send a clear code
    // before each: at most three bytes a pixel, a length byte for every 255,
    // then the empty sub-block and the trailer. No code is shorter than 3
    // bits or stands for more than 4096 pixels.
    const std::uint64_t longest = framePixels * 3 + CeilingOf(framePixels * 3, 255) + 2;
    const std::uint64_t shortest = 1 + CeilingOf(CeilingOf(framePixels, 4096) * 3, 8);
    if (dataAt + shortest > fileBytes) return std::nullopt;
    return PictureHeader{static_cast<int>(width), static_cast<int>(height), std::min(dataAt + longest, kMaxPictureBytes)};
}

// JPEG: segments, each a marker (0xFF and a code) and a 16-bit length that
// counts itself, up to the frame header, which gives the size and the
// components; tables and scans follow it.
//
// The frames the loaders decode: sequential and progressive, with Huffman or
// arithmetic coding. Lossless and hierarchical frames are decoded by neither.
bool IsDecodedFrame(unsigned marker) {
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}
bool IsOtherFrame(unsigned marker) {
    return marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC &&
           !IsDecodedFrame(marker);
}

// A block of 64 coefficients in a sequential scan takes at most 16 + 11 bits
// for the first and 16 + 10 for each other; a zero byte follows every 0xFF
// of the coded data, and a progressive picture may code every coefficient
// again in up to 13 passes of successive approximation.
constexpr std::uint64_t kJpegBlockBytes = (16 + 11 + 63 * (16 + 10) + 7) / 8 * 2 * 14;
// The tables, comments and restart markers among the scans.
constexpr std::uint64_t kJpegTablesBytes = 1024 * 1024;

std::optional<PictureHeader> CheckJpegFrame(std::string_view head, std::uint64_t at, std::uint64_t length,
                                            std::uint64_t fileBytes) {
    if (length < 8 || !Holds(head, at, length)) return std::nullopt;
    const unsigned precision = Byte(head, at + 2);
    const std::int64_t height = Big16(head, at + 3);
    const std::int64_t width = Big16(head, at + 5);
    const unsigned components = Byte(head, at + 7);
    if ((precision != 8 && precision != 12) || components < 1 || components > 4 || length != 8 + 3 * components)
        return std::nullopt;
    for (unsigned component = 0; component < components; ++component) {
        const unsigned sampling = Byte(head, at + 8 + 3 * component + 1);
        const unsigned table = Byte(head, at + 8 + 3 * component + 2);
        if (sampling >> 4 < 1 || sampling >> 4 > 4 || (sampling & 15) < 1 || (sampling & 15) > 4 || table > 3)
            return std::nullopt;
    }
    // A height of 0 is given later, after the first scan; no loader here takes that.
    if (!SizeIsASkins(width, height)) return std::nullopt;
    const std::uint64_t frameEnd = at + length;
    // Each component's blocks, rounded up to whole units of up to 4 x 4 blocks.
    const std::uint64_t blocks =
        (CeilingOf(width, 8) + 4) * (CeilingOf(height, 8) + 4) * components;
    const std::uint64_t longest = frameEnd + kJpegTablesBytes + blocks * kJpegBlockBytes;
    // A scan's header, and at least a bit for each block of the component
    // with the fewest, which is no smaller than a quarter of the picture
    // each way.
    const std::uint64_t shortest = frameEnd + 10 + CeilingOf(CeilingOf(width, 32) * CeilingOf(height, 32), 8);
    if (shortest > fileBytes) return std::nullopt;
    return PictureHeader{static_cast<int>(width), static_cast<int>(height), std::min(longest, kMaxPictureBytes)};
}

std::optional<PictureHeader> CheckJpeg(std::string_view head, std::uint64_t fileBytes) {
    std::uint64_t at = 2;
    while (Holds(head, at, 2)) {
        if (Byte(head, at) != 0xFF) return std::nullopt;
        const unsigned marker = Byte(head, at + 1);
        if (marker == 0xFF) {
            ++at;  // a fill byte before the marker
            continue;
        }
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no segment follows these
        // A second start, the end or a scan before any frame, or a frame no loader decodes.
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || IsOtherFrame(marker)) return std::nullopt;
        if (!Holds(head, at, 2)) return std::nullopt;
        const std::uint64_t length = Big16(head, at);
        if (length < 2) return std::nullopt;
        if (IsDecodedFrame(marker)) return CheckJpegFrame(head, at, length, fileBytes);
        at += length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureHeader> CheckPictureHeader(std::string_view head, std::uint64_t fileBytes) {
    if (head.size() > fileBytes) return std::nullopt;
    if (head.starts_with("BM")) return CheckBmp(head, fileBytes);
    if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return CheckGif(head, fileBytes);
    if (head.starts_with("\xFF\xD8")) return CheckJpeg(head, fileBytes);
    return std::nullopt;
}

}  // namespace kalupa
