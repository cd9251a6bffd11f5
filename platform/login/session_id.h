#pragma once

#include <string_view>

namespace kalupa {

// Whether text can be a login session's id ("2", "c7", "session_a-1"). An id
// taken from the environment is checked with this before it goes to the login
// manager, so a stray value can never name something other than one session.
bool IsSessionId(std::string_view text);

}  // namespace kalupa
