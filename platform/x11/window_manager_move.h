#pragma once

struct xcb_connection_t;

namespace kalupa {

// Asks the window manager to move the window with the pointer until the left
// button is released, as if its title bar had been pressed at pressX, pressY
// (root-window pixels). Giving the press position rather than where the pointer
// is now keeps the pressed point under the pointer for the whole move. False
// where no window manager offers moves (a bare X server) or there is no X
// connection, and where the window manager does not manage the window or
// lists no moving among the window's allowed actions.
bool AskWindowManagerToMove(xcb_connection_t* connection, unsigned window, int pressX, int pressY);

}  // namespace kalupa
