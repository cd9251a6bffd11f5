/*
 * Cuts a file's base name out of a path by comparing where its last dot and its last separator
 * stand.
 */
#include "settings/get_file_name.h"

namespace kalupa {

std::string GetBaseName(std::string_view path) {
    std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return "";
    std::size_t separator = path.find_last_of("/\\");
    if (separator == std::string_view::npos) return std::string(path.substr(0, dot));
    if (separator > dot) return "";
    // In "dir/x.jpg" the separator is at 3 and the dot at 5, so one character is taken from 4.
    // "dir/.x" gives an empty name.
    return std::string(path.substr(separator + 1, dot - separator - 1));
}

}  // namespace kalupa
