#include "platform/win32/picture_file.h"

#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/picture/picture_reading.h"
#include "platform/windows/utf16_text.h"

namespace kalupa {
namespace {

// Only a file on a disk, not a device, a pipe or a folder under a picture's
// name, and only as much of it as a picture of its header's size needs.
std::optional<PictureBytes> ReadPictureFile(const std::string& path) {
    HANDLE file = CreateFileW(Utf16FromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<PictureBytes> picture;
    BY_HANDLE_FILE_INFORMATION information{};
    LARGE_INTEGER size{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
        !(information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) &&
        GetFileSizeEx(file, &size) && size.QuadPart >= 0) {
        picture = ReadPictureBytes(static_cast<std::uint64_t>(size.QuadPart), [file](char* data, std::size_t count) {
            DWORD read = 0;
            DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 1 << 30));
            return ReadFile(file, data, asked, &read, nullptr) ? static_cast<std::int64_t>(read) : std::int64_t{-1};
        });
    }
    CloseHandle(file);
    return picture;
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

std::unique_ptr<Picture> LoadPicture(const std::string& path, int keepWidth, int keepHeight, Color background) {
    // OLE sees only pictures whose headers agree with their files.
    std::optional<PictureBytes> bytes = ReadPictureFile(path);
    if (!bytes) return nullptr;
    IPicture* picture = Decode(bytes->bytes);
    if (!picture) return nullptr;

    OLE_HANDLE handle = 0;
    BITMAP decoded{};
    OLE_XSIZE_HIMETRIC widthHimetric = 0;
    OLE_YSIZE_HIMETRIC heightHimetric = 0;
    if (FAILED(picture->get_Handle(&handle)) ||
        !GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof decoded, &decoded) ||
        FAILED(picture->get_Width(&widthHimetric)) || FAILED(picture->get_Height(&heightHimetric))) {
        picture->Release();
        return nullptr;
    }
    int width = std::min<int>(decoded.bmWidth, std::max(keepWidth, 1));
    int height = std::min<int>(decoded.bmHeight, std::max(keepHeight, 1));

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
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
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The whole picture at its own size; the bitmap keeps its top-left part.
    picture->Render(dc, 0, 0, decoded.bmWidth, decoded.bmHeight, 0, heightHimetric, widthHimetric, -heightHimetric,
                    nullptr);
    SelectObject(dc, previous);
    DeleteDC(dc);
    picture->Release();
    return std::make_unique<Picture>(kept, width, height);
}

}  // namespace kalupa
