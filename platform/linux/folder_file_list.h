#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kalupa {

// The ordinary files of folder whose names match any of the ";"-separated
// patterns ("*" and "?" wildcards), ignoring case, sorted by name ignoring
// case. Names with control characters are left out: they could not be
// written into the settings file safely.
std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view patterns);

// The name, without its folder, of the ordinary file at path (symbolic links
// followed); "" when path names none or has a wildcard, by the rule every
// system's Dir shares (platform/file_list/ordinary_file_name.h).
std::string OrdinaryFileName(const std::string& path);

}  // namespace kalupa
