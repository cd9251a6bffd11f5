#include "platform/x11/window_manager.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/x11/x_connection.h"

namespace kalupa {
namespace {

// WM_HINTS: flags, input, initial state, icon pixmap, icon window, icon x and
// y, icon mask, window group.
constexpr std::uint32_t kInputHint = 1;
constexpr std::size_t kHintFields = 9;
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;

unsigned WindowProperty(xcb_connection_t* connection, unsigned window, unsigned property) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    unsigned value = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

bool Holds(const std::vector<unsigned>& atoms, unsigned atom) {
    return atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

}  // namespace

std::string WindowManagerName(xcb_connection_t* connection) {
    if (!connection) return {};
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) return {};
    const unsigned check = WindowProperty(connection, screens.data->root,
                                          InternAtom(connection, "_NET_SUPPORTING_WM_CHECK"));
    if (check == 0) return {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, check, InternAtom(connection, "_NET_WM_NAME"), XCB_ATOM_ANY, 0, 64),
        nullptr);
    std::string name;
    if (reply && reply->format == 8) {
        name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        // A name written with its closing zero (fvwm's) ends there.
        name = name.substr(0, name.find('\0'));
    }
    std::free(reply);
    return name;
}

std::vector<const char*> WindowTypesFor(std::string_view windowManager, bool framed) {
    // Metacity and Mutter (also as GNOME Shell) never let a toolbar be moved,
    // by the user or by a request, nor closed; a utility window they let be
    // moved and closed, and offer no minimising or maximising for it.
    // Fluxbox gives a toolbar a title bar of its own, whatever its Motif
    // hints say, and a utility window none.
    if (windowManager == "Metacity" || windowManager == "Mutter" || windowManager == "GNOME Shell" ||
        windowManager == "Fluxbox")
        return {"_NET_WM_WINDOW_TYPE_UTILITY"};
    // Marco (which calls itself "Metacity (Marco)") draws no frame round a
    // toolbar, so that the About box would have no title bar to drag it by;
    // a utility window it frames, lets be moved and closed, and offers no
    // minimising for. The gauge it moves as a toolbar.
    if (windowManager == "Metacity (Marco)" && framed) return {"_NET_WM_WINDOW_TYPE_UTILITY"};
    // fvwm, as Debian sets it up, frames every window it manages with a title
    // bar and a border and reads no Motif hints; a notification it leaves to
    // the program, unframed. The gauge moves and stays above by itself there.
    if (windowManager == "FVWM" && !framed) return {"_NET_WM_WINDOW_TYPE_NOTIFICATION"};
    // The others get the toolkit's own types, a toolbar first: openbox
    // offers minimising for every window but toolbars and menus (it reads no
    // Motif functions), and the rest leave toolbars as the Motif hints say.
    return {};
}

void SetWindowTypes(xcb_connection_t* connection, unsigned window, const std::vector<const char*>& types) {
    if (types.empty()) return;
    const xcb_atom_t property = InternAtom(connection, "_NET_WM_WINDOW_TYPE");
    if (property == XCB_ATOM_NONE) return;
    std::vector<std::uint32_t> atoms;
    for (const char* type : types)
        if (xcb_atom_t atom = InternAtom(connection, type); atom != XCB_ATOM_NONE) atoms.push_back(atom);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
}

void SetAcceptsFocus(xcb_connection_t* connection, unsigned window, bool accepts) {
    std::array<std::uint32_t, kHintFields> hints{};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintFields), nullptr);
    if (reply && reply->format == 32) {
        const auto length = std::min<std::size_t>(static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4,
                                                  kHintFields);
        auto* old = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::copy(old, old + length, hints.begin());
    }
    std::free(reply);
    hints[0] |= kInputHint;
    hints[1] = accepts ? 1 : 0;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(connection);
}

bool Managed(xcb_connection_t* connection, unsigned window) {
    const xcb_atom_t managedState = InternAtom(connection, "WM_STATE");
    if (managedState == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* state = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, managedState, XCB_ATOM_ANY, 0, 0), nullptr);
    const bool managed = state && state->type != XCB_ATOM_NONE;
    std::free(state);
    return managed;
}

unsigned ActiveWindow(xcb_connection_t* connection, unsigned root) {
    if (!connection || root == 0) return 0;
    return WindowProperty(connection, root, InternAtom(connection, "_NET_ACTIVE_WINDOW"));
}

unsigned ActiveFullScreenWindow(xcb_connection_t* connection, unsigned root) {
    const unsigned active = ActiveWindow(connection, root);
    if (active == 0) return 0;
    const std::vector<unsigned> states = AtomsOf(connection, active, InternAtom(connection, "_NET_WM_STATE"));
    return Holds(states, InternAtom(connection, "_NET_WM_STATE_FULLSCREEN")) ? active : 0;
}

void AskToStayAbove(xcb_connection_t* connection, unsigned window) {
    const xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t above = InternAtom(connection, "_NET_WM_STATE_ABOVE");
    const unsigned root = RootOf(connection, window);
    if (state == XCB_ATOM_NONE || above == XCB_ATOM_NONE || root == 0) return;
    if (Holds(AtomsOf(connection, window, state), above)) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = state;
    message.data.data32[0] = kStateAdd;
    message.data.data32[1] = above;
    message.data.data32[3] = kSourceApplication;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

void PlaceWindow(xcb_connection_t* connection, unsigned window, int x, int y) {
    const std::array<std::uint32_t, 2> place{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place.data());
    xcb_flush(connection);
}

void AskToActivate(xcb_connection_t* connection, unsigned window, unsigned time) {
    const xcb_atom_t active = InternAtom(connection, "_NET_ACTIVE_WINDOW");
    const unsigned root = RootOf(connection, window);
    if (active == XCB_ATOM_NONE || root == 0) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = active;
    message.data.data32[0] = kSourceApplication;
    message.data.data32[1] = time;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

void TakeKeyboard(xcb_connection_t* connection, unsigned window, unsigned time) {
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, time);
    xcb_flush(connection);
}

}  // namespace kalupa
