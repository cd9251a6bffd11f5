/*
 * Serves the logon name and ends the session through Win32, turning a refusal into text for the
 * user. ExitWindowsEx stores the error of its last attempt in lastError_, and RefusalText reads it
 * later, so it describes the most recent attempt.
 */
#include "platform/windows/windows_session.h"

#include <cstring>
#include <string>

#include "platform/windows/utf16_text.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {
namespace {

// UNLEN, the longest logon name, and its NUL.
constexpr DWORD kLongestUserName = 256 + 1;

// Enables the privilege in the token of this process, so it stays enabled for later calls too.
bool EnableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges also returns success when the token lacks the privilege, and only
    // GetLastError tells the two apart. It must be read before CloseHandle, which may change it.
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
    // The size needed is in UTF-8 bytes with the NUL, not in characters: a name of two kanji takes
    // 7. On failure buffer and size are left as they were.
    if (buffer == nullptr || name.size() + 1 > size) return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    size = static_cast<std::uint32_t>(name.size() + 1);
    return 1;
}

std::int32_t WindowsSession::ExitWindowsEx(std::uint32_t flags, std::uint32_t reserved) {
    // The result is not needed here: without the privilege ExitWindowsEx itself fails, and its
    // error is the one kept.
    if (flags & EWX_SHUTDOWN) EnableShutdownPrivilege();
    SetLastError(ERROR_SUCCESS);
    BOOL started = ::ExitWindowsEx(flags, reserved);
    // GetLastError must directly follow the failed call; a success clears the error of an earlier
    // refusal.
    lastError_ = started ? ERROR_SUCCESS : GetLastError();
    return started ? 1 : 0;
}

std::string WindowsSession::RefusalText(std::uint32_t flags) { return RefusalTextFor(flags, lastError_); }

std::string WindowsSession::RefusalTextFor(std::uint32_t flags, std::uint32_t error) {
    std::string text = (flags & EWX_SHUTDOWN) ? "Windows が終了の要求を受け付けませんでした。"
                                              : "Windows がログオフの要求を受け付けませんでした。";
    std::string reason = error != ERROR_SUCCESS ? SystemMessage(error) : "";
    if (!reason.empty()) text += "\n\n" + reason;
    return text;
}

std::string WindowsSession::SystemMessage(std::uint32_t error) {
    wchar_t* message = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and writes its address into message,
    // hence the cast of a pointer to a pointer. IGNORE_INSERTS leaves placeholders such as %1 as
    // they are, since no arguments are given.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = length > 0 && message ? std::wstring(message, length) : std::wstring();
    // The text was copied above, so the system's buffer can be released here.
    if (message) LocalFree(message);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return Utf8FromUtf16(text);
}

}  // namespace kalupa
