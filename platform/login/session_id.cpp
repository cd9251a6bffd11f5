/*
 * Tests session ids against a fixed set of ASCII characters, independent of the locale.
 */
#include "platform/login/session_id.h"

#include <algorithm>

namespace kalupa {

bool IsSessionId(std::string_view text) {
    auto allowed = [](char character) {
        return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
               (character >= '0' && character <= '9') || character == '_' || character == '-';
    };
    // all_of is true for an empty range, hence the separate test.
    return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}

}  // namespace kalupa
