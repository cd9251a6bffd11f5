#pragma once

#include <string>
#include <string_view>
#include <vector>

struct xcb_connection_t;

namespace kalupa {

// The name the running window manager gives itself (_NET_WM_NAME of its
// _NET_SUPPORTING_WM_CHECK window), such as "Openbox" or "Mutter"; empty
// where none runs or it gives no name.
std::string WindowManagerName(xcb_connection_t* connection);

// The _NET_WM_WINDOW_TYPE names, most wanted first, for one of the
// program's windows that has no taskbar button under the window manager of
// that name: one drawn with no frame (the gauge), or one with a title bar
// (the About box and the message boxes). Window managers take the first type
// they know, and what they grant a type differs, so the list is chosen for
// each; see the definition. None: the toolkit's own types suit it.
std::vector<const char*> WindowTypesFor(std::string_view windowManager, bool framed);

// Writes the window's _NET_WM_WINDOW_TYPE, where types are given; before it is mapped, as the
// window manager reads it then.
void SetWindowTypes(xcb_connection_t* connection, unsigned window, const std::vector<const char*>& types);

// Sets the input field of the window's WM_HINTS: whether the window manager
// may give the window the keyboard. Every other field stays as it was.
void SetAcceptsFocus(xcb_connection_t* connection, unsigned window, bool accepts);

// Whether a window manager manages the window (it has WM_STATE).
bool Managed(xcb_connection_t* connection, unsigned window);

// The window the window manager has made active (_NET_ACTIVE_WINDOW); 0 for none.
unsigned ActiveWindow(xcb_connection_t* connection, unsigned root);

// The window the window manager has made active, when it is shown full
// screen (_NET_WM_STATE_FULLSCREEN); 0 when it is not, or none is active.
unsigned ActiveFullScreenWindow(xcb_connection_t* connection, unsigned root);

// Asks the window manager to keep a mapped window above the others
// (_NET_WM_STATE_ABOVE), where the window's state does not say it already:
// fvwm takes the state only as a request, not from the unmapped window.
void AskToStayAbove(xcb_connection_t* connection, unsigned window);

// Moves the window's top-left to x, y on the root window (device pixels),
// through the X server itself: a window manager gets it as the client's own
// request. For a place the window manager moved the window away from.
void PlaceWindow(xcb_connection_t* connection, unsigned window, int x, int y);

// Asks the window manager to make the window active, for the click at that
// time (_NET_ACTIVE_WINDOW).
void AskToActivate(xcb_connection_t* connection, unsigned window, unsigned time);

// Gives the window the keyboard, at the time of the click that asked for it.
void TakeKeyboard(xcb_connection_t* connection, unsigned window, unsigned time);

}  // namespace kalupa
