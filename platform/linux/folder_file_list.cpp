/*
 * Filters a folder's entries one at a time and sorts the names last; the single-path check passes
 * its own stat test to the shared name rule.
 */
#include "platform/linux/folder_file_list.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/file_list/name_patterns.h"
#include "platform/file_list/ordinary_file_name.h"

namespace kalupa {
namespace {

bool IsOrdinaryFile(const std::string& path) {
    struct stat info {};
    // stat follows links, so a dangling one fails here.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string OrdinaryFileName(const std::string& path) { return OrdinaryFileName(path, "/", IsOrdinaryFile); }

std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view patterns) {
    std::vector<std::string> names;
    std::error_code error;
    // An empty folder means the current directory; one that cannot be opened gives an empty list.
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
    if (error) return names;
    // Incrementing with an error code: a folder that changes or fails while it
    // is read ends the listing instead of throwing.
    for (auto end = std::filesystem::directory_iterator(); entries != end; entries.increment(error)) {
        if (error) break;
        const auto& entry = *entries;
        // Kept apart from error, so an entry whose type cannot be read is skipped without ending
        // the listing.
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        std::string name = entry.path().filename().string();
        if (HasControlCharacter(name) || !MatchesAnyPattern(name, patterns)) continue;
        names.push_back(std::move(name));
    }
    SortIgnoringCase(names);
    return names;
}

}  // namespace kalupa
