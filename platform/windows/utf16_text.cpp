/*
 * Converts between UTF-8 and UTF-16 with two system calls each way: the first, given no output
 * buffer, returns the length needed, and the second fills a string of that length.
 */
#include "platform/windows/utf16_text.h"

#include "platform/windows/windows_headers.h"

namespace kalupa {

std::wstring Utf16FromUtf8(std::string_view text) {
    // The system call rejects a source length of 0, so empty text returns before it.
    if (text.empty()) return {};
    // The explicit size means that text needs no NUL at its end, and that length counts none.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8FromUtf16(std::wstring_view text) {
    if (text.empty()) return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                     nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

}  // namespace kalupa
