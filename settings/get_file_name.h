#pragma once

#include <string>
#include <string_view>

namespace kalupa {

// The name of a file without its folder and without its last extension:
// "dir/x.jpg" and "c:\dir\x.jpg" give "x", "a.b.bmp" gives "a.b". Both "/" and
// "\" separate folders. A name without a dot gives "", as does a path whose last
// dot is in a folder's name ("dir.d/file").
std::string GetBaseName(std::string_view path);

}  // namespace kalupa
