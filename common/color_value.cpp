/*
 * Reads colour texts through ParseInt32, whose saturated ends fall outside the colour range, and
 * keeps text_ and color_ in step as a one-entry cache.
 */
#include "common/color_value.h"

#include "common/number_text.h"
#include "platform/hot.h"

namespace kalupa {

Color ColorFromText(std::string_view text) {
    std::int32_t value = ParseInt32(text);
    return value >= 0 && value <= 0xFFFFFF ? value : 0;
}

KALUPA_HOT Color RememberedColor::FromText(std::string_view text) {
    if (text != text_) {
        text_.assign(text);
        color_ = ColorFromText(text);
    }
    return color_;
}

}  // namespace kalupa
