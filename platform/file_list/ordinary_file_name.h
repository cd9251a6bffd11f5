#pragma once

#include <string>
#include <string_view>

namespace kalupa {

// What WindowToolkit::Dir answers, the same on every system: the path names
// one file and is tested as it is, not searched for, so an empty path or one
// with a wildcard ("*" or "?") names nothing, even where the system would
// allow such a name. The answer is the path's last part, after the last of
// the system's folder separators, when isOrdinaryFile says the system has an
// ordinary file at path (not a folder, not a device); "" otherwise.
std::string OrdinaryFileName(const std::string& path, std::string_view folderSeparators,
                             bool (*isOrdinaryFile)(const std::string& path));

}  // namespace kalupa
