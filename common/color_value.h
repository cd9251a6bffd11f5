#pragma once

#include <string_view>

#include "platform/units.h"

namespace kalupa {

// The colour a colour text names: ParseNumber rounded to 32 bits. A number
// that is not a colour (below 0 or above 0xFFFFFF, which includes anything
// beyond 32 bits) is black, as is a text that is not a number.
Color ColorFromText(std::string_view text);

}  // namespace kalupa
