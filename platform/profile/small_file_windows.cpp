#include "platform/profile/small_file.h"

#include <atomic>
#include <cstdio>

#include "platform/windows/utf16_text.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {

namespace {

enum class ReadStatus { Read, Missing, Refused };

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Close() {
        if (Valid()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Reads the ordinary file at path: a folder, a device or a pipe of that name
// is refused, and so is a file of more than maxBytes bytes.
ReadStatus ReadOrdinaryFile(const std::wstring& path, std::size_t maxBytes, std::string& text) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadStatus::Missing
                                                                               : ReadStatus::Refused;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        return ReadStatus::Refused;
    // The file may grow between the size and the read, so the read is bounded too.
    text.assign(maxBytes + 1, '\0');
    std::size_t total = 0;
    while (total < text.size()) {
        DWORD count = 0;
        if (!ReadFile(file.Get(), text.data() + total, static_cast<DWORD>(text.size() - total), &count, nullptr))
            return ReadStatus::Refused;
        if (count == 0) break;
        total += count;
    }
    if (total > maxBytes) return ReadStatus::Refused;
    text.resize(total);
    return ReadStatus::Read;
}

// The file a path leads to, through any symbolic links, so that a link stays a
// link; the path itself when it leads to no file.
std::wstring TargetOf(const std::wstring& path) {
    FileHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) return path;
    std::wstring target(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file.Get(), target.data(), static_cast<DWORD>(target.size()), 0);
    if (length >= target.size()) {
        target.resize(length + 1);
        length = GetFinalPathNameByHandleW(file.Get(), target.data(), static_cast<DWORD>(target.size()), 0);
    }
    if (length == 0 || length >= target.size()) return path;
    target.resize(length);
    return target;
}

// A new, empty file beside target, made exclusively, and its name.
std::pair<HANDLE, std::wstring> CreateTemporaryBeside(const std::wstring& target) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t suffix[40];
        std::swprintf(suffix, 40, L".%08lx%08lx.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
                      static_cast<unsigned long>(GetTickCount() ^ (counter++ * 0x9E3779B9u)));
        std::wstring name = target + suffix;
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return {file, name};
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return {INVALID_HANDLE_VALUE, L""};
}

bool WriteAll(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        DWORD count = 0;
        if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &count, nullptr) || count == 0) return false;
        text.remove_prefix(count);
    }
    return true;
}

// Puts text in place of target in one step: a new file beside it, written and
// flushed to the disk, then swapped in. ReplaceFileW keeps the old file's
// security and attributes; where it cannot be used (no old file, or a file
// system without it) MoveFileExW renames the new file over the old one.
bool ReplaceWith(const std::wstring& target, bool exists, std::string_view text) {
    auto [handle, temporary] = CreateTemporaryBeside(target);
    FileHandle file(handle);
    if (!file.Valid()) return false;
    bool written = WriteAll(file.Get(), text) && FlushFileBuffers(file.Get());
    file.Close();
    bool replaced = written && exists &&
                    ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                 nullptr);
    if (written && !replaced) {
        DWORD error = GetLastError();
        // These two say the old file is in use or cannot be written: renaming
        // over it would not do better.
        bool refused = exists && (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED);
        replaced = !refused && MoveFileExW(temporary.c_str(), target.c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    if (!replaced) DeleteFileW(temporary.c_str());
    return replaced;
}

}  // namespace

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t maxBytes) {
    std::string text;
    if (path.empty() || ReadOrdinaryFile(Utf16FromUtf8(path), maxBytes, text) != ReadStatus::Read) return std::nullopt;
    return text;
}

bool RewriteSmallFile(const std::string& path, std::size_t maxBytes,
                      const std::function<std::optional<std::string>(std::string_view)>& update) {
    if (path.empty()) return false;
    std::wstring target = TargetOf(Utf16FromUtf8(path));
    std::string text;
    ReadStatus status = ReadOrdinaryFile(target, maxBytes, text);
    if (status == ReadStatus::Refused) return false;
    std::optional<std::string> updated = update(status == ReadStatus::Read ? text : std::string());
    return updated && ReplaceWith(target, status == ReadStatus::Read, *updated);
}

}  // namespace kalupa
