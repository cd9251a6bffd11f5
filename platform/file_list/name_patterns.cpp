/*
 * Provides the name tests and the sort order for file lists. Case is folded for ASCII letters
 * only, so the bytes of other UTF-8 characters are compared as they are.
 */
#include "platform/file_list/name_patterns.h"

#include <algorithm>

namespace kalupa {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    auto lowerLess = [](char x, char y) {
        return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess)) return false;
    // Names equal but for case fall back to byte order, "A.bmp" before "a.bmp". Without this their
    // order would be open, as std::sort is not stable.
    return a < b;
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one backtracking point for the last "*".
    std::size_t n = 0, p = 0, starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::string_view::npos) {
            // After a mismatch the last star takes one more character and matching resumes just
            // past it. For "aab" against "*ab" the star first takes nothing, fails at the second
            // "a", then takes one "a" and succeeds.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool MatchesAnyPattern(std::string_view name, std::string_view patterns) {
    for (std::size_t start = 0; start <= patterns.size();) {
        // Without a further ";" find gives npos, which min cuts to the text's end; start then
        // passes the size and the loop stops. Empty pieces are skipped.
        std::size_t end = std::min(patterns.find(';', start), patterns.size());
        if (end > start && MatchesPattern(name, patterns.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

bool HasControlCharacter(std::string_view name) {
    // The cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, from passing as
    // control characters.
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

void SortIgnoringCase(std::vector<std::string>& names) { std::sort(names.begin(), names.end(), LessIgnoringCase); }

}  // namespace kalupa
