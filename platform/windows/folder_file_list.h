#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kalupa {

// The ordinary files of folder (a UTF-8 path) whose names match any of the
// ";"-separated patterns, ignoring case, sorted by name ignoring case, as
// UTF-8. Only long names are matched, so "*.jpg" does not take "photo.jpeg"
// by its short name the way FindFirstFile's own patterns would.
std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view patterns);

// The name, without its folder, of the ordinary file at path (a UTF-8 path,
// with "/" or "\" between folders); "" when path names none or has a
// wildcard, by the rule every system's Dir shares
// (platform/file_list/ordinary_file_name.h).
std::string OrdinaryFileName(const std::string& path);

}  // namespace kalupa
