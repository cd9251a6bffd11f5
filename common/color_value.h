#pragma once

#include <string>
#include <string_view>

#include "platform/units.h"

namespace kalupa {

// The colour a colour text names: ParseNumber rounded to 32 bits. A number
// that is not a colour (below 0 or above 0xFFFFFF, which includes anything
// beyond 32 bits) is black, as is a text that is not a number.
Color ColorFromText(std::string_view text);

// ColorFromText with the last text it read remembered: the gauge colours its
// value texts a hundred times a second from the same few colour texts, so a
// text that has not changed since the last time is not read again.
class RememberedColor {
public:
    Color FromText(std::string_view text);

private:
    // Starts as the empty text, whose colour is black.
    std::string text_;
    Color color_ = 0;
};

}  // namespace kalupa
