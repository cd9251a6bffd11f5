#pragma once

struct xcb_connection_t;

namespace kalupa {

// The window that has the keyboard, as the X server has it: a window, or 0
// when none has it (the focus is None or follows the pointer) or the server
// cannot say.
unsigned InputFocus(xcb_connection_t* connection);

}  // namespace kalupa
