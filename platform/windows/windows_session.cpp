#include "platform/windows/windows_session.h"

#include <cstring>
#include <string>

#include "platform/windows/utf16_text.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {
namespace {

// UNLEN, the longest logon name, and its NUL.
constexpr DWORD kLongestUserName = 256 + 1;

bool EnableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool enabled = LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid) &&
                   AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                   GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return enabled;
}

}  // namespace

std::int32_t WindowsSession::GetUserNameA(char* buffer, std::uint32_t& size) {
    wchar_t wide[kLongestUserName];
    DWORD length = kLongestUserName;
    if (!::GetUserNameW(wide, &length) || length == 0) return 0;
    // length counts the NUL.
    std::string name = Utf8FromUtf16(std::wstring_view(wide, length - 1));
    if (buffer == nullptr || name.size() + 1 > size) return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    size = static_cast<std::uint32_t>(name.size() + 1);
    return 1;
}

std::int32_t WindowsSession::ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) {
    if (flags & EWX_SHUTDOWN) EnableShutdownPrivilege();
    return ::ExitWindowsEx(flags, reserved);
}

}  // namespace kalupa
