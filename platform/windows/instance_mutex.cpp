#include "platform/windows/instance_mutex.h"

#include <cstdint>
#include <cwchar>

#include "platform/windows/utf16_text.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {

InstanceMutex::InstanceMutex(std::string programFolder) : programFolder_(std::move(programFolder)) {}

InstanceMutex::~InstanceMutex() {
    if (handle_) CloseHandle(handle_);
}

std::wstring InstanceMutex::MutexName(const std::string& programFolder) {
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
    return L"Local\\kalupa-" + std::wstring(digits);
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
