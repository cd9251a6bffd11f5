#pragma once

struct xcb_connection_t;

namespace kalupa {

// Leaves moving and closing as the only things the window manager offers for
// the window: its _MOTIF_WM_HINTS name those two functions (no resize,
// minimise or maximise), keeping the decorations the toolkit asked for. Qt
// cannot say this of a window without a frame: it gives such a window every
// function. Qt writes the hints when it makes the native window and when its
// flags change, so this is written after it, before each showing.
void AllowMoveAndCloseOnly(xcb_connection_t* connection, unsigned window);

}  // namespace kalupa
