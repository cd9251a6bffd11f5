/*
 * Turns a BMP, GIF or JPEG file into a 32-bit bitmap that painting can copy from. LoadPicture
 * reads the whole file, takes the size from its header bytes, and refuses a picture that is too
 * large before OLE is asked to decode it. The decoded picture is drawn over a background colour
 * into a bitmap no larger than the caller wants, and a Picture then owns that bitmap. A file that
 * cannot be read, measured or decoded gives null.
 */
#include "platform/win32/picture_file.h"

#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/windows/utf16_text.h"

namespace kalupa {
namespace {

// The limit is on the product, not on each side: 8192 x 2048 passes too.
constexpr long long kMaxPicturePixels = 4096LL * 4096LL;
// A 4096 x 4096 picture at 32 bits a pixel, with room for its headers.
constexpr LONGLONG kMaxPictureFileBytes = 4096LL * 4096LL * 4 + 65536;

// Reads width bytes, at most 4, lowest byte first: 0x80 0x02 gives 0x0280, or 640. The caller
// checks that they lie within bytes.
std::uint32_t Little(std::string_view bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint32_t Big16(std::string_view bytes, std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
}

// Takes long long so that unsigned 32-bit values and negated heights arrive intact and are refused
// here, not wrapped by the cast to int.
std::optional<PictureSize> Positive(long long width, long long height) {
    if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
    return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

std::optional<PictureSize> BmpSize(std::string_view bytes) {
    // 26 bytes reach the end of the height field in the longer header form, so they cover the
    // reads of both forms.
    if (bytes.size() < 26) return std::nullopt;
    std::uint32_t headerSize = Little(bytes, 14, 4);
    if (headerSize == 12) return Positive(Little(bytes, 18, 2), Little(bytes, 20, 2));
    // Later headers hold signed widths and heights; a negative height means
    // the rows are stored top first.
    if (headerSize < 40) return std::nullopt;
    auto width = static_cast<std::int32_t>(Little(bytes, 18, 4));
    auto height = static_cast<std::int32_t>(Little(bytes, 22, 4));
    // Widened before the negation, because -2147483648 has no positive counterpart in 32 bits;
    // Positive then refuses the result.
    return Positive(width, height < 0 ? -static_cast<long long>(height) : height);
}

std::optional<PictureSize> GifSize(std::string_view bytes) {
    if (bytes.size() < 10) return std::nullopt;
    return Positive(Little(bytes, 6, 2), Little(bytes, 8, 2));
}

std::optional<PictureSize> JpegSize(std::string_view bytes) {
    // Segments follow the start marker; the first start-of-frame segment
    // holds the size: length, precision, height, width.
    std::size_t at = 2;
    // Both marker bytes must be in range. On each pass at stands on the 0xFF that opens a segment.
    while (at + 1 < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) return std::nullopt;
        unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
        at += 2;
        if (marker == 0xFF) {
            --at;  // a fill byte before the marker
            continue;
        }
        // These markers stand alone with no length after them, so the next marker follows
        // directly.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        if (marker == 0xD9 || at + 2 > bytes.size()) return std::nullopt;
        std::uint32_t length = Big16(bytes, at);
        // 0xC4, 0xC8 and 0xCC lie inside the range but do not start a frame.
        bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (length < 7 || at + 7 > bytes.size()) return std::nullopt;
            return Positive(Big16(bytes, at + 5), Big16(bytes, at + 3));
        }
        // The length counts its own two bytes but not the marker. With at on 4 and a length of 16,
        // the next marker is at 20; a length of 0 would leave at where it is.
        if (length < 2) return std::nullopt;
        at += length;
    }
    return std::nullopt;
}

std::optional<std::string> ReadPictureFile(const std::string& path) {
    HANDLE file = CreateFileW(Utf16FromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> bytes;
    LARGE_INTEGER size{};
    // Pipes and devices are ruled out first, and the size is checked before the buffer is
    // allocated. The upper limit also keeps the size within the DWORD that ReadFile takes. An
    // empty file counts as unreadable.
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
        size.QuadPart <= kMaxPictureFileBytes) {
        std::string buffer(static_cast<std::size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        // A short read counts as a failure, so the header readers and the decoder get the whole
        // file or nothing.
        if (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read == buffer.size())
            bytes = std::move(buffer);
    }
    CloseHandle(file);
    return bytes;
}

// The picture OLE decodes from bytes, or null.
IPicture* Decode(const std::string& bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return nullptr;
    if (void* data = GlobalLock(memory)) {
        std::memcpy(data, bytes.data(), bytes.size());
        GlobalUnlock(memory);
    }
    IStream* stream = nullptr;
    // TRUE makes the stream the owner of memory, which goes with the stream's last reference. Only
    // when no stream was made must it be freed here.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    IPicture* picture = nullptr;
    HRESULT result = OleLoadPicture(stream, static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                                    reinterpret_cast<void**>(&picture));
    stream->Release();
    if (FAILED(result)) return nullptr;
    // LoadPicture treats the picture's handle as an HBITMAP, so icons and metafiles are turned
    // away here. On success the caller owns the reference and must release it.
    short type = PICTYPE_UNINITIALIZED;
    if (FAILED(picture->get_Type(&type)) || type != PICTYPE_BITMAP) {
        picture->Release();
        return nullptr;
    }
    return picture;
}

}  // namespace

// Takes ownership of bitmap, which must not be selected into another device context. The
// initialisers run in the order the members are declared, and previous_ needs dc_ to exist
// already.
Picture::Picture(HBITMAP bitmap, int width, int height)
    : bitmap_(bitmap), dc_(CreateCompatibleDC(nullptr)), previous_(SelectObject(dc_, bitmap)), width_(width),
      height_(height) {}

Picture::~Picture() {
    // The bitmap has to leave the device context before it can be deleted.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

// The leading bytes decide the format; the file's name plays no part.
std::optional<PictureSize> DeclaredPictureSize(std::string_view bytes) {
    if (bytes.starts_with("BM")) return BmpSize(bytes);
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return GifSize(bytes);
    if (bytes.starts_with("\xFF\xD8")) return JpegSize(bytes);
    return std::nullopt;
}

std::unique_ptr<Picture> LoadPicture(const std::string& path, int keepWidth, int keepHeight, Color background) {
    std::optional<std::string> bytes = ReadPictureFile(path);
    if (!bytes) return nullptr;
    std::optional<PictureSize> declared = DeclaredPictureSize(*bytes);
    // Must come before Decode, which allocates the pixels. The product is taken in 64 bits, since
    // two int sides can overflow 32.
    if (!declared || static_cast<long long>(declared->width) * declared->height > kMaxPicturePixels) return nullptr;
    IPicture* picture = Decode(*bytes);
    if (!picture) return nullptr;

    OLE_HANDLE handle = 0;
    BITMAP decoded{};
    // Render takes its source rectangle in HIMETRIC units, whose y axis points up. That is why it
    // is given the full height as its start and a negative height as its extent.
    OLE_XSIZE_HIMETRIC widthHimetric = 0;
    OLE_YSIZE_HIMETRIC heightHimetric = 0;
    if (FAILED(picture->get_Handle(&handle)) ||
        !GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof decoded, &decoded) ||
        FAILED(picture->get_Width(&widthHimetric)) || FAILED(picture->get_Height(&heightHimetric))) {
        picture->Release();
        return nullptr;
    }
    // At least one pixel is kept each way, as a bitmap cannot have a zero side: 800 x 600 with 500
    // x 0 asked for gives 500 x 1.
    int width = std::min<int>(decoded.bmWidth, std::max(keepWidth, 1));
    int height = std::min<int>(decoded.bmHeight, std::max(keepHeight, 1));

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP kept = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!kept) {
        picture->Release();
        return nullptr;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, kept);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(background));
    // Filled before rendering, so the colour stays wherever the picture draws nothing.
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The whole picture at its own size; the bitmap keeps its top-left part.
    picture->Render(dc, 0, 0, decoded.bmWidth, decoded.bmHeight, 0, heightHimetric, widthHimetric, -heightHimetric,
                    nullptr);
    // A bitmap can be selected into only one device context at a time, and the Picture made below
    // selects kept into its own.
    SelectObject(dc, previous);
    DeleteDC(dc);
    picture->Release();
    return std::make_unique<Picture>(kept, width, height);
}

}  // namespace kalupa
