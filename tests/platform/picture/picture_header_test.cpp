/*
 * Builds BMP, GIF and JPEG files in memory, most with one field changed or the end cut off, and
 * checks which ones CheckPictureHeader accepts, the size it reports and how many bytes it says the
 * picture needs. The row tables for each format go through CheckRows, where a width of 0 stands
 * for an expected refusal. Two further tests look at the byte count on its own, first for heads
 * said to belong to a file of a tebibyte, then for real picture files read from disk. The tests
 * share no state, but the last one depends on the working directory.
 */
#include "platform/picture/picture_header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/picture/picture_builders.h"

namespace kalupa {
namespace {

using testing::Bmp;
using testing::BmpFields;
using testing::Gif;
using testing::GifComment;
using testing::GifFields;
using testing::Jpeg;
using testing::JpegFields;
using testing::JpegSegment;

// A row that stops after its bytes expects a refusal, because width then keeps its default of 0.
// The members are filled by position in the tables, so a new one belongs at the end.
struct Row {
    const char* what;
    std::string bytes;
    // The size it declares, or 0 x 0 for a header that does not agree with its file.
    int width = 0;
    // Not looked at when width is 0. Rows that refuse a file and also set fileBytes still spell
    // out 0, 0 to reach the last member.
    int height = 0;
    // The file's length when it is not the bytes' (a head standing for a longer file).
    std::uint64_t fileBytes = 0;
};

// Shortens a finished file, so the sizes and offsets written in it still describe the whole.
// Asking for more than there is gives the bytes unchanged.
std::string Cut(std::string bytes, std::size_t keep) { return bytes.substr(0, keep); }

// The default BMP has rows of (111 * 24 + 31) / 32 * 4 = 336 bytes, so it takes 54 + 336 * 55 =
// 18534 bytes. Dropping a single byte from that must already be refused, which pins the check to
// the exact end of the last row.
std::vector<Row> BmpRows() {
    // The two largest rows hand over 54 bytes of header and state the length of the full file,
    // which saves building some 50 MB. At 4097 pixels a row is padded to 12292 bytes, at 4096 it
    // is 12288. As the stated length covers all the rows, 4097 x 4096 can't be refused for missing
    // pixels, only for its size.
    return {
        {"a BMP", Bmp(), 111, 55},
        {"stored top row first", Bmp({.height = -55}), 111, 55},
        {"with the OS/2 core header", Bmp({.infoBytes = 12, .width = 20, .height = 10}), 20, 10},
        {"8 bits a pixel, with its colour table", Bmp({.depth = 8}), 111, 55},
        {"4 bits a pixel, with fewer colours than it may have", Bmp({.depth = 4, .colorsUsed = 5}), 111, 55},
        {"32 bits a pixel in BI_BITFIELDS, with its masks", Bmp({.depth = 32, .compression = 3}), 111, 55},
        {"with a BITMAPV5HEADER", Bmp({.infoBytes = 124, .depth = 32}), 111, 55},
        {"run-length coded", Bmp({.depth = 8, .compression = 1, .pixelBytes = 200}), 111, 55},
        {"a pixel offset past the end of the file",
         Bmp({.depth = 32, .pixelsAt = 0xFFFFFFF0, .pixelBytes = 0})},
        {"a pixel offset inside the headers", Bmp({.pixelsAt = 20})},
        {"a colour table running over the pixel offset", Bmp({.depth = 8, .writeTables = false})},
        {"its last row cut off", Cut(Bmp(), Bmp().size() - 1)},
        {"no pixels at all", Bmp({.pixelBytes = 0})},
        {"an info header longer than the file", Bmp({.infoBytes = 0x7FFFFFF0})},
        {"an info header of no known size", Bmp({.infoBytes = 20})},
        {"cut inside its info header", Cut(Bmp(), 30)},
        {"cut before its info header's size", Cut(Bmp(), 16)},
        {"no width", Bmp({.width = 0})},
        {"a negative width", Bmp({.width = -111, .pixelBytes = 0})},
        {"no height", Bmp({.height = 0})},
        {"two planes", Bmp({.planes = 2})},
        {"a depth no decoder knows", Bmp({.depth = 7, .pixelBytes = 1000})},
        {"more colours than its depth allows", Bmp({.depth = 4, .colorsUsed = 17})},
        {"a colour table of over 256 entries at 24 bits", Bmp({.colorsUsed = 257})},
        {"run-length coded at 24 bits", Bmp({.compression = 1})},
        {"run-length coded and stored top row first", Bmp({.height = -55, .depth = 8, .compression = 1})},
        {"run-length coded data said to run past the end",
         Bmp({.depth = 8, .compression = 1, .imageBytes = 5000, .pixelBytes = 200})},
        {"BI_BITFIELDS at 24 bits", Bmp({.compression = 3})},
        {"a compression no loader decodes here (BI_JPEG)", Bmp({.compression = 4})},
        {"more pixels than a skin has", Bmp({.width = 4097, .height = 4096, .pixelBytes = 0}).substr(0, 54), 0, 0,
         54 + 12292ULL * 4096},
        {"a size as large as a skin may be", Bmp({.width = 4096, .height = 4096, .pixelBytes = 0}).substr(0, 54), 4096,
         4096, 54 + 12288ULL * 4096},
    };
}

// The size expected is the screen's, not the frame's: a frame of 100 x 50 at 11, 5 still gives 111
// x 55. That frame ends exactly on the screen's edges (11 + 100 and 5 + 50), while the refused
// ones overstep them, with 20 + 100 = 120 across and 1 + 55 = 56 down.
std::vector<Row> GifRows() {
    // A table size field of 7 means 2 << 7 = 256 entries or 768 bytes, so after the 13 bytes
    // before it the table ends at 781 and a cut at 400 falls inside it. Without a table the
    // picture's descriptor fills bytes 13 to 22, and a cut at 18 splits it.
    return {
        {"a GIF", Gif(), 111, 55},
        {"a GIF87a without a colour table", Gif({.signature = "GIF87a", .globalTable = -1}), 111, 55},
        {"with comments before its picture", Gif({.extensions = {GifComment("drawn"), GifComment("by hand")}}), 111,
         55},
        {"a smaller picture on its screen", Gif({.localTable = 7, .left = 11, .top = 5, .frameWidth = 100,
                                                  .frameHeight = 50}),
         111, 55},
        {"a colour table past the end of the file", Gif({.globalTable = 7, .globalEntriesWritten = 10, .picture = false})},
        {"a colour table cut short before its picture", Cut(Gif({.globalTable = 7}), 400)},
        {"no picture, only the trailer", Gif({.picture = false})},
        {"an extension running past the end", Gif({.extensions = {std::string("\x21\xFE\x40" "cut", 6)}})},
        {"a picture beyond the screen's right edge", Gif({.left = 20, .frameWidth = 100, .frameHeight = 55})},
        {"a picture beyond the screen's bottom", Gif({.top = 1, .frameWidth = 111, .frameHeight = 55})},
        {"a picture of no pixels", Gif({.frameWidth = 111, .frameHeight = 0, .dataBytes = 0})},
        {"an LZW code size over 8", Gif({.codeSize = 12})},
        {"an LZW code size under 2", Gif({.codeSize = 1})},
        {"a screen with no width", Gif({.width = 0, .frameWidth = 10})},
        {"more pixels than a skin has", Gif({.width = 4097, .height = 4096, .frameWidth = 1, .frameHeight = 1})},
        {"too few bytes for its pixels", Gif({.width = 4096, .height = 4096, .dataBytes = 100})},
        {"cut inside its screen descriptor", Cut(Gif(), 9)},
        {"cut inside its picture's descriptor", Cut(Gif({.globalTable = -1}), 18)},
    };
}

// A frame of three components has a length of 2 + 6 + 3 * 3 = 17, so a stated 20 doesn't match
// although the file has bytes enough. The sampling byte holds two factors, one in each half: 0x01
// has a 0 in the upper half and 0x51 a 5.
std::vector<Row> JpegRows() {
    // The segments with zero bytes are made with an explicit length, since a string built from a
    // bare literal would end at its first zero. The start marker and the first segment take 20
    // bytes, so a cut at 22 leaves just the frame's marker, and one at 28 ends between the two
    // bytes of its width.
    return {
        {"a JPEG", Jpeg(), 111, 55},
        {"a progressive JPEG", Jpeg({.frameMarker = 0xC2}), 111, 55},
        {"an arithmetic-coded JPEG", Jpeg({.frameMarker = 0xC9}), 111, 55},
        {"a grey JPEG", Jpeg({.components = 1}), 111, 55},
        {"halved colour, with fill bytes and a comment before its frame",
         Jpeg({.sampling = 0x22, .before = {std::string("\xFF\xFF", 2), JpegSegment(0xFE, "a comment")}}), 111, 55},
        {"a segment running past the end", Jpeg({.before = {JpegSegment(0xE1, "Exif", 0xFFF0)}}).substr(0, 300)},
        {"a segment shorter than its length field", Jpeg({.before = {JpegSegment(0xE1, "", 1)}})},
        {"a scan before any frame", Jpeg({.before = {JpegSegment(0xDA, std::string(10, '\0'))}})},
        {"the end before any frame", Jpeg({.before = {std::string("\xFF\xD9", 2)}})},
        {"something that is no marker between its segments", Jpeg({.before = {std::string("\x00\x10", 2)}})},
        {"no height: it is to follow the first scan", Jpeg({.height = 0})},
        {"no width", Jpeg({.width = 0})},
        {"a lossless frame, which no loader here decodes", Jpeg({.frameMarker = 0xC3})},
        {"a hierarchical frame", Jpeg({.frameMarker = 0xC5})},
        {"five components", Jpeg({.components = 5})},
        {"no component", Jpeg({.components = 0})},
        {"a frame length that its components do not fill", Jpeg({.frameLength = 20})},
        {"a frame length running past the end", Jpeg({.frameLength = 0xFFFF}).substr(0, 100)},
        {"a sampling factor of 0", Jpeg({.sampling = 0x01})},
        {"a sampling factor of 5", Jpeg({.sampling = 0x51})},
        {"16 bits a sample in a DCT frame", Jpeg({.precision = 16})},
        {"more pixels than a skin has", Jpeg({.width = 8192, .height = 4096})},
        {"too few bytes for its blocks", Jpeg({.width = 4096, .height = 4096, .dataBytes = 0})},
        {"cut before its frame", Cut(Jpeg(), 22)},
        {"cut inside its frame", Cut(Jpeg(), 28)},
    };
}

// The ASSERT in the loop returns from this function when it fails, so the rows after a wrongly
// refused picture aren't checked in that run. An accepted file that should have been refused fails
// softly and the loop goes on.
void CheckRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        // All rows fail at the same few source lines, so the trace is what tells which one it was.
        SCOPED_TRACE(row.what);
        std::uint64_t fileBytes = row.fileBytes ? row.fileBytes : row.bytes.size();
        std::optional<PictureHeader> header = CheckPictureHeader(row.bytes, fileBytes);
        if (row.width == 0) {
            EXPECT_FALSE(header.has_value());
            continue;
        }
        // Has to come before the header is dereferenced, which is undefined for an empty optional.
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->width, row.width);
        EXPECT_EQ(header->height, row.height);
        // The need may exceed the file's length, as it can be an upper bound for coded data. The
        // smaller of the two limits is taken because the need is capped at kMaxPictureBytes even
        // when a file is longer.
        EXPECT_GE(header->neededBytes, std::min<std::uint64_t>(fileBytes, kMaxPictureBytes))
            << "all of a file made to its header's measure is read";
    }
}

// One test for each format, so a fatal failure in one table leaves the other two to run.
TEST(PictureHeader, BmpHeadersAgreeWithTheirFiles) { CheckRows(BmpRows()); }
TEST(PictureHeader, GifHeadersAgreeWithTheirFiles) { CheckRows(GifRows()); }
TEST(PictureHeader, JpegHeadersAgreeWithTheirFiles) { CheckRows(JpegRows()); }

// The last row is a well-formed BMP of 18534 bytes said to come from a file of 54. A head can't be
// longer than its file, so the mismatch alone must refuse it.
TEST(PictureHeader, OtherFilesAreNoPictures) {
    CheckRows({
        {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"text", "this is not a picture"},
        {"nothing", ""},
        {"a head longer than its file", Bmp(), 0, 0, 54},
    });
}

// A file longer than its picture is read only as far as the picture needs.
TEST(PictureHeader, NoMoreOfAFileIsNeededThanItsPictureTakes) {
    // A tebibyte, so that the file's length is never what limits the need.
    const std::uint64_t huge = 1ULL << 40;
    const std::string bmp = Bmp();
    std::optional<PictureHeader> header = CheckPictureHeader(bmp, huge);
    ASSERT_TRUE(header.has_value());
    // Uncompressed rows have a known length, so equality is asked for here, 18534 bytes, where the
    // coded formats below get a range.
    EXPECT_EQ(header->neededBytes, bmp.size()) << "a BMP's pixels are exactly its rows";

    struct Kind {
        const char* what;
        std::string head;
        // The most a picture of its size can need, by the format's own limits.
        std::uint64_t bound;
    };
    // The GIF's bound comes to 36630 bytes. For the JPEG, 111 x 55 pixels are 14 x 7 blocks when
    // rounded up, so 20 x 12 blocks for each of three components leave room above the real count.
    const Kind kinds[] = {
        // Three bytes a pixel of LZW codes, with their sub-blocks' lengths.
        {"GIF", Gif(), 111 * 55 * 3 * 2},
        // A few kilobytes a block of 8 x 8 pixels of each component, and the tables.
        {"JPEG", Jpeg(), 2 * 1024 * 1024 + 3 * 20 * 12 * 6 * 1024},
        {"run-length coded BMP", Bmp({.depth = 8, .compression = 1, .pixelBytes = 200}), 2 * 111 * 56 + 2048},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        header = CheckPictureHeader(kind.head, huge);
        ASSERT_TRUE(header.has_value());
        // Each head is a complete picture, so a smaller need would cut off part of it.
        EXPECT_GE(header->neededBytes, kind.head.size());
        EXPECT_LE(header->neededBytes, kind.bound);
    }
    // However large a skin may be, no more than that is ever read.
    header = CheckPictureHeader(Jpeg({.width = 4096, .height = 4096, .dataBytes = 3000}), huge);
    // The size itself is accepted; only the need is held down, to the cap and not to the tebibyte
    // the file claims.
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->neededBytes, kMaxPictureBytes);
}

// A file that can't be opened gives an empty string and no exception, so callers must check for
// that.
std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The pictures the program ships and the tests decode, as their makers wrote them.
TEST(PictureHeader, TheShippedSkinsAndTheTestPicturesAgreeWithTheirHeaders) {
    struct Picture {
        const char* path;
        int width;
        int height;
    };
    // The paths are relative to the working directory, so the test has to be run from a folder
    // where they resolve.
    const Picture pictures[] = {
        {"../../../skins/aurora.bmp", 111, 55},
        {"../../../skins/dusk.jpg", 111, 55},
        {"../../../skins/slate.gif", 111, 55},
        {"../toolkit/pictures/large.jpg", 300, 200},
        {"../toolkit/pictures/small.gif", 12, 8},
    };
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.path);
        std::string bytes = ReadWhole(picture.path);
        // Separates a picture that wasn't found from one whose header was refused.
        ASSERT_FALSE(bytes.empty());
        // Hands over the beginning of the file together with its full length. For a file shorter
        // than kPictureHeadBytes, substr stops at its end and the whole file is passed.
        std::optional<PictureHeader> header =
            CheckPictureHeader(std::string_view(bytes).substr(0, kPictureHeadBytes), bytes.size());
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->width, picture.width);
        EXPECT_EQ(header->height, picture.height);
        // A need below the file's length would mean that a real picture is cut short when it is
        // read.
        EXPECT_GE(header->neededBytes, bytes.size());
    }
}

}  // namespace
}  // namespace kalupa
