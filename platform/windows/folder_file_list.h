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

}  // namespace kalupa
