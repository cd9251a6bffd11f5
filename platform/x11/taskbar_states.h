#pragma once

struct xcb_connection_t;

namespace kalupa {

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER to the
// window's _NET_WM_STATE, so that panels, pagers and window switchers leave
// it out. Qt has no window flag that writes them. The window must not be
// mapped: the window manager reads the property when it maps the window and
// removes it when the window is hidden, so it is set before every showing.
void KeepOffTaskbarAndPager(xcb_connection_t* connection, unsigned window);

}  // namespace kalupa
