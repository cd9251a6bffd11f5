#include "platform/profile/locale_text.h"

#include <charconv>

#include "platform/windows/utf16_text.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {

namespace {

// "CP932" names code page 932; 0 for a name that is no code page.
UINT CodePageOf(std::string_view codeset) {
    UINT codePage = 0;
    if (!codeset.starts_with("CP")) return 0;
    auto [end, error] = std::from_chars(codeset.data() + 2, codeset.data() + codeset.size(), codePage);
    return error == std::errc() && end == codeset.data() + codeset.size() && IsValidCodePage(codePage) ? codePage
                                                                                                        : 0;
}

// The longest prefix of bytes of at most maxBytes that does not end inside a
// character of a code page of one or two bytes a character.
std::string_view CutCodePage(std::string_view bytes, std::size_t maxBytes, UINT codePage) {
    std::size_t end = 0;
    while (end < bytes.size()) {
        std::size_t length = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[end])) ? 2 : 1;
        if (end + length > maxBytes) break;
        end += length;
    }
    return bytes.substr(0, std::min(end, bytes.size()));
}

}  // namespace

// The "ANSI" code page of the user's Windows, the one the profile files of
// their programs are written in.
std::string LocaleCodeset() {
    UINT codePage = GetACP();
    return codePage == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage);
}

std::string LocaleBytesToUtf8(std::string_view bytes, std::size_t maxBytes, std::string_view codeset) {
    if (IsUtf8Compatible(codeset)) return std::string(CutUtf8(bytes, maxBytes));
    UINT codePage = CodePageOf(codeset);
    if (codePage == 0) return std::string(bytes.substr(0, maxBytes));
    std::string_view cut = CutCodePage(bytes, maxBytes, codePage);
    if (cut.empty()) return "";
    int length = MultiByteToWideChar(codePage, 0, cut.data(), static_cast<int>(cut.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, cut.data(), static_cast<int>(cut.size()), wide.data(), length);
    return Utf8FromUtf16(wide);
}

std::optional<std::string> Utf8ToLocaleBytes(std::string_view text, std::string_view codeset) {
    if (IsUtf8Compatible(codeset)) return std::string(text);
    UINT codePage = CodePageOf(codeset);
    if (codePage == 0) return std::nullopt;
    if (text.empty()) return std::string();
    int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
    if (wideLength == 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(),
                        wideLength);
    // A character without a form in the code page is refused, not written as
    // "?" or as a look-alike.
    BOOL usedDefault = FALSE;
    int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0, nullptr,
                                     &usedDefault);
    if (length == 0 || usedDefault) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, bytes.data(), length, nullptr,
                        &usedDefault);
    if (usedDefault) return std::nullopt;
    return bytes;
}

}  // namespace kalupa
