#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kalupa {

// Whether name matches the wildcard pattern ("*" any run, "?" any one
// character), ignoring ASCII case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Whether name matches any of the ";"-separated patterns ("*.bmp;*.jpg").
bool MatchesAnyPattern(std::string_view name, std::string_view patterns);

// Names with control characters could not be written into the settings file
// safely; the file lists leave them out.
bool HasControlCharacter(std::string_view name);

// Sorts names ignoring ASCII case; names that differ only in case keep a
// fixed order.
void SortIgnoringCase(std::vector<std::string>& names);

}  // namespace kalupa
