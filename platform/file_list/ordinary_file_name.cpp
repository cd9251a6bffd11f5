/*
 * Cuts a path to its last part once the caller's file test accepts it.
 */
#include "platform/file_list/ordinary_file_name.h"

namespace kalupa {

std::string OrdinaryFileName(const std::string& path, std::string_view folderSeparators,
                             bool (*isOrdinaryFile)(const std::string& path)) {
    // The text tests come first, so a wildcard path never reaches isOrdinaryFile.
    if (path.empty() || path.find_first_of("*?") != std::string::npos || !isOrdinaryFile(path)) return "";
    const std::size_t separator = path.find_last_of(folderSeparators);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace kalupa
