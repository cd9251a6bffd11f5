#pragma once

// Picture files made field by field, for the tests of what a header must
// agree with: each builder's defaults make a well-formed file, and a test
// changes the one field it is about. The pixel data is zeros (a GIF's and a
// JPEG's coded data too): the header check reads no pixel.

#include <cstdint>
#include <string>
#include <vector>

namespace kalupa::testing {

inline void PutLittle(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
    if (bytes.size() < at + width) bytes.resize(at + width, '\0');
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void AppendLittle(std::string& bytes, std::uint32_t value, int width) { PutLittle(bytes, bytes.size(), value, width); }

inline void AppendBig16(std::string& bytes, std::uint32_t value) {
    bytes += static_cast<char>((value >> 8) & 0xFF);
    bytes += static_cast<char>(value & 0xFF);
}

struct BmpFields {
    std::uint32_t infoBytes = 40;
    std::int32_t width = 111;
    std::int32_t height = 55;
    std::uint32_t planes = 1;
    std::uint32_t depth = 24;
    std::uint32_t compression = 0;
    std::uint32_t imageBytes = 0;
    std::uint32_t colorsUsed = 0;
    // The colour table's entries written (for a depth of 8 or less, all the
    // depth allows unless colorsUsed says fewer), and the masks of BI_BITFIELDS.
    bool writeTables = true;
    // The offset of the pixels; 0: right after the tables.
    std::uint32_t pixelsAt = 0;
    // The bytes of pixel data written; -1: every row, padded.
    std::int64_t pixelBytes = -1;
};

inline std::string Bmp(const BmpFields& fields = {}) {
    std::string bytes = "BM";
    AppendLittle(bytes, 0, 4);  // the file's size, filled in at the end
    AppendLittle(bytes, 0, 4);
    AppendLittle(bytes, 0, 4);  // the pixels' offset, likewise
    AppendLittle(bytes, fields.infoBytes, 4);
    if (fields.infoBytes == 12) {
        AppendLittle(bytes, static_cast<std::uint32_t>(fields.width), 2);
        AppendLittle(bytes, static_cast<std::uint32_t>(fields.height), 2);
        AppendLittle(bytes, fields.planes, 2);
        AppendLittle(bytes, fields.depth, 2);
    } else {
        AppendLittle(bytes, static_cast<std::uint32_t>(fields.width), 4);
        AppendLittle(bytes, static_cast<std::uint32_t>(fields.height), 4);
        AppendLittle(bytes, fields.planes, 2);
        AppendLittle(bytes, fields.depth, 2);
        AppendLittle(bytes, fields.compression, 4);
        AppendLittle(bytes, fields.imageBytes, 4);
        AppendLittle(bytes, 2835, 4);
        AppendLittle(bytes, 2835, 4);
        AppendLittle(bytes, fields.colorsUsed, 4);
        AppendLittle(bytes, 0, 4);
        if (fields.infoBytes > 40 && fields.infoBytes < 0x10000) bytes.resize(14 + fields.infoBytes, '\0');
    }
    if (fields.writeTables) {
        if (fields.compression == 3 && fields.infoBytes == 40) bytes.append(12, '\0');
        std::uint32_t colors = fields.colorsUsed;
        if (fields.depth <= 8 && colors == 0) colors = 1u << fields.depth;
        bytes.append(static_cast<std::size_t>(colors) * (fields.infoBytes == 12 ? 3 : 4), '\0');
    }
    const std::uint32_t pixelsAt = fields.pixelsAt ? fields.pixelsAt : static_cast<std::uint32_t>(bytes.size());
    PutLittle(bytes, 10, pixelsAt, 4);
    if (fields.pixelsAt && fields.pixelsAt > bytes.size() && fields.pixelsAt < 0x100000)
        bytes.resize(fields.pixelsAt, '\0');
    std::int64_t rows = fields.height < 0 ? -static_cast<std::int64_t>(fields.height) : fields.height;
    std::int64_t pixelBytes = fields.pixelBytes;
    if (pixelBytes < 0) pixelBytes = (static_cast<std::int64_t>(fields.width) * fields.depth + 31) / 32 * 4 * rows;
    if (pixelBytes > 0) bytes.append(static_cast<std::size_t>(pixelBytes), '\0');
    PutLittle(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
    return bytes;
}

struct GifFields {
    const char* signature = "GIF89a";
    std::uint32_t width = 111;
    std::uint32_t height = 55;
    // The colour tables' size fields (entries: 2 << size), or -1 for none.
    int globalTable = 1;
    int localTable = -1;
    // Entries of the global table written; -1: all it says.
    int globalEntriesWritten = -1;
    // Extension blocks before the picture, each given whole.
    std::vector<std::string> extensions = {};
    bool picture = true;
    std::uint32_t left = 0, top = 0;
    // -1: the screen's size.
    std::int64_t frameWidth = -1, frameHeight = -1;
    unsigned codeSize = 2;
    // Coded data, in sub-blocks of up to 255 bytes.
    std::size_t dataBytes = 40;
};

inline std::string GifComment(const std::string& text) {
    std::string block = "\x21\xFE";
    block += static_cast<char>(text.size());
    return block + text + std::string(1, '\0');
}

inline std::string Gif(const GifFields& fields = {}) {
    std::string bytes = fields.signature;
    AppendLittle(bytes, fields.width, 2);
    AppendLittle(bytes, fields.height, 2);
    bytes += static_cast<char>(fields.globalTable >= 0 ? 0x80 | fields.globalTable : 0);
    bytes += '\0';
    bytes += '\0';
    if (fields.globalTable >= 0) {
        int entries = fields.globalEntriesWritten >= 0 ? fields.globalEntriesWritten : 2 << fields.globalTable;
        bytes.append(static_cast<std::size_t>(entries) * 3, '\x40');
    }
    for (const std::string& extension : fields.extensions) bytes += extension;
    if (fields.picture) {
        bytes += '\x2C';
        AppendLittle(bytes, fields.left, 2);
        AppendLittle(bytes, fields.top, 2);
        AppendLittle(bytes, static_cast<std::uint32_t>(fields.frameWidth >= 0 ? fields.frameWidth : fields.width), 2);
        AppendLittle(bytes, static_cast<std::uint32_t>(fields.frameHeight >= 0 ? fields.frameHeight : fields.height), 2);
        bytes += static_cast<char>(fields.localTable >= 0 ? 0x80 | fields.localTable : 0);
        if (fields.localTable >= 0) bytes.append(static_cast<std::size_t>(2 << fields.localTable) * 3, '\x20');
        bytes += static_cast<char>(fields.codeSize);
        for (std::size_t left = fields.dataBytes; left > 0;) {
            std::size_t block = left < 255 ? left : 255;
            bytes += static_cast<char>(block);
            bytes.append(block, '\0');
            left -= block;
        }
        bytes += '\0';
    }
    bytes += ';';
    return bytes;
}

struct JpegFields {
    unsigned frameMarker = 0xC0;
    unsigned precision = 8;
    std::uint32_t width = 111;
    std::uint32_t height = 55;
    unsigned components = 3;
    unsigned sampling = 0x11;
    // 0: the length the components take.
    std::uint32_t frameLength = 0;
    // Segments before the frame, each given whole (marker, length, contents).
    std::vector<std::string> before = {};
    // Coded data after the scan's header.
    std::size_t dataBytes = 600;
};

inline std::string JpegSegment(unsigned marker, const std::string& contents, std::uint32_t length = 0) {
    std::string segment = "\xFF";
    segment += static_cast<char>(marker);
    AppendBig16(segment, length ? length : static_cast<std::uint32_t>(contents.size() + 2));
    return segment + contents;
}

inline std::string Jpeg(const JpegFields& fields = {}) {
    std::string bytes = "\xFF\xD8";
    bytes += JpegSegment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    for (const std::string& segment : fields.before) bytes += segment;
    std::string frame;
    frame += static_cast<char>(fields.precision);
    AppendBig16(frame, fields.height);
    AppendBig16(frame, fields.width);
    frame += static_cast<char>(fields.components);
    for (unsigned component = 0; component < fields.components; ++component) {
        frame += static_cast<char>(component + 1);
        frame += static_cast<char>(fields.sampling);
        frame += '\0';
    }
    bytes += JpegSegment(fields.frameMarker, frame, fields.frameLength);
    bytes += JpegSegment(0xC4, std::string(30, '\0'));
    bytes += JpegSegment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
    bytes.append(fields.dataBytes, '\0');
    return bytes + "\xFF\xD9";
}

}  // namespace kalupa::testing
