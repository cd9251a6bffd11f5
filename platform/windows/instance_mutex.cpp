#include "platform/windows/instance_mutex.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>

#include "platform/windows/utf16_text.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {
namespace {

constexpr wchar_t kNamePrefix[] = L"Local\\kalupa-";

// The identity of the folder at path, as hexadecimal text: its volume's serial
// number and its file identifier. The 128-bit identifier of FileIdInfo is the
// one that is unique on every file system (ReFS included); Windows 7 knows
// only the 64-bit index of GetFileInformationByHandle. nullopt when the folder
// cannot be opened.
std::optional<std::wstring> FolderIdentity(const std::string& path) {
    // No rights are asked for beyond reading attributes, so a folder the user
    // may not list is still known; links and junctions are followed to the
    // folder they lead to.
    HANDLE folder = CreateFileW(Utf16FromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return std::nullopt;
    wchar_t text[64];
    FILE_ID_INFO id{};
    BY_HANDLE_FILE_INFORMATION information{};
    bool known = true;
    if (GetFileInformationByHandleEx(folder, FileIdInfo, &id, sizeof id)) {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::memcpy(&low, id.FileId.Identifier, sizeof low);
        std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
        std::swprintf(text, 64, L"%016llx-%016llx%016llx", static_cast<unsigned long long>(id.VolumeSerialNumber),
                      static_cast<unsigned long long>(high), static_cast<unsigned long long>(low));
    } else if (GetFileInformationByHandle(folder, &information)) {
        // Written in the same widths, so that every name has one form.
        std::swprintf(text, 64, L"%016llx-%016llx%08lx%08lx",
                      static_cast<unsigned long long>(information.dwVolumeSerialNumber), 0ULL,
                      static_cast<unsigned long>(information.nFileIndexHigh),
                      static_cast<unsigned long>(information.nFileIndexLow));
    } else {
        known = false;
    }
    CloseHandle(folder);
    if (!known) return std::nullopt;
    return std::wstring(text);
}

}  // namespace

InstanceMutex::InstanceMutex(std::string programFolder) : programFolder_(std::move(programFolder)) {}

InstanceMutex::~InstanceMutex() {
    if (handle_) CloseHandle(handle_);
}

std::wstring InstanceMutex::MutexName(const std::string& programFolder) {
    if (std::optional<std::wstring> identity = FolderIdentity(programFolder)) return kNamePrefix + *identity;
    return FolderTextName(programFolder);
}

std::wstring InstanceMutex::FolderTextName(const std::string& programFolder) {
    std::wstring folder = Utf16FromUtf8(programFolder);
    for (wchar_t& c : folder)
        if (c == L'\\') c = L'/';
    while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    if (!folder.empty()) CharUpperBuffW(folder.data(), static_cast<DWORD>(folder.size()));
    // FNV-1a over the UTF-16 units: short, and the same on every machine.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (wchar_t c : folder) {
        for (int shift : {0, 8}) {
            hash ^= (static_cast<std::uint16_t>(c) >> shift) & 0xFF;
            hash *= 0x100000001b3ULL;
        }
    }
    wchar_t digits[17];
    std::swprintf(digits, 17, L"%016llx", static_cast<unsigned long long>(hash));
    return kNamePrefix + std::wstring(digits);
}

bool InstanceMutex::HeldElsewhere() {
    if (checked_) return heldElsewhere_;
    checked_ = true;
    handle_ = CreateMutexW(nullptr, FALSE, MutexName(programFolder_).c_str());
    DWORD error = GetLastError();
    // A mutex made by a copy running with other rights may refuse us; it is
    // there all the same.
    heldElsewhere_ = (handle_ && error == ERROR_ALREADY_EXISTS) || (!handle_ && error == ERROR_ACCESS_DENIED);
    return heldElsewhere_;
}

}  // namespace kalupa
