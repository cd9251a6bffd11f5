/*
 * Lists a folder by asking Windows for every entry and filtering the names here, and tests a
 * single path by its attributes; text is UTF-16 only around the system calls.
 */
#include "platform/windows/folder_file_list.h"

#include "platform/file_list/name_patterns.h"
#include "platform/file_list/ordinary_file_name.h"
#include "platform/windows/utf16_text.h"
#include "platform/windows/windows_headers.h"

namespace kalupa {
namespace {

bool IsOrdinaryFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Utf16FromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

std::string OrdinaryFileName(const std::string& path) { return OrdinaryFileName(path, "/\\", IsOrdinaryFile); }

std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view patterns) {
    std::vector<std::string> names;
    // An empty folder means the current one; without the "." back() would read an empty string.
    std::wstring search = Utf16FromUtf8(folder.empty() ? "." : folder);
    // "C:/pics" becomes "C:/pics\*", while "C:\" gains only the "*".
    if (search.back() != L'/' && search.back() != L'\\') search += L'\\';
    search += L'*';
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW(search.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        // In a do-while, continue jumps to the condition, so a skipped entry still advances the
        // search.
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
        std::string name = Utf8FromUtf16(entry.cFileName);
        if (HasControlCharacter(name) || !MatchesAnyPattern(name, patterns)) continue;
        names.push_back(std::move(name));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    SortIgnoringCase(names);
    return names;
}

}  // namespace kalupa
