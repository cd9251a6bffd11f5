#pragma once

struct xcb_connection_t;

namespace kalupa {

// Asks again for a window to be shown when its earlier map request went
// unanswered: the X server has not mapped it and no window manager has taken
// it (it has no WM_STATE). That happens when a window manager is starting at
// the moment the window is shown: once it has taken over the mapping of
// windows, the server leaves mapping to it, and openbox loses the requests
// that reach it before its event loop runs; the window then stays unmapped,
// seen by no one, while the toolkit takes it for shown. Asked again once the
// window manager runs, it manages and maps the window; to a window manager
// that took the first request, the second changes nothing. Gives whether the
// request was made again, that is whether the window still waits; false when
// it is shown or managed, or the server cannot say.
bool MapAgainIfUnanswered(xcb_connection_t* connection, unsigned window);

}  // namespace kalupa
