#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kalupa {

// The conversions between the locale's character set and UTF-8 are the
// system's (locale_text_posix.cpp: the C library's iconv); the UTF-8 cut and
// the test for codesets that need no conversion are the same everywhere.

// The character set of the files the user's programs write: the codeset of the
// locale the program set at start with setlocale(LC_ALL, "").
std::string LocaleCodeset();

// True for the codesets whose bytes are the program's own (UTF-8, and ASCII,
// a subset of it): text passes through them unconverted.
bool IsUtf8Compatible(std::string_view codeset);

// The longest prefix of UTF-8 text of at most maxBytes bytes that does not end
// inside a character. Bytes that are not UTF-8 count as characters of their own.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);

// Bytes in codeset, cut to at most maxBytes of them without splitting a
// character, as UTF-8. A byte that is no character of codeset becomes U+FFFD.
// When the system does not know codeset the cut bytes are returned as they are.
std::string LocaleBytesToUtf8(std::string_view bytes, std::size_t maxBytes, std::string_view codeset);

// UTF-8 text as bytes of codeset; nullopt when a character has no form there or
// the text is not UTF-8 (with a codeset that needs converting).
std::optional<std::string> Utf8ToLocaleBytes(std::string_view text, std::string_view codeset);

}  // namespace kalupa
