#pragma once

#include <string>
#include <string_view>

namespace kalupa {

// The program's texts are UTF-8; Win32 calls take UTF-16. Bytes that are not
// UTF-8 become U+FFFD, and unpaired surrogates do the same on the way back.
std::wstring Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::wstring_view text);

}  // namespace kalupa
