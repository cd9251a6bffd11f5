#include "platform/x11/window_manager.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/xcb_connection.h"
#include "tests/support/xvfb_server.h"

namespace kalupa {
namespace {

using testing::XvfbServer;

using Connection = testing::XcbConnection;

struct TypeCase {
    // The name as that window manager writes it on its check window.
    const char* windowManager;
    bool framed;
    std::vector<std::string> types;
};

void PrintTo(const TypeCase& type, std::ostream* out) {
    *out << '"' << type.windowManager << (type.framed ? "\", framed" : "\", unframed");
}

class WindowTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(WindowTypes, AreChosenByWhatTheWindowManagerGrantsEach) {
    const TypeCase& type = GetParam();
    std::vector<std::string> chosen;
    for (const char* name : WindowTypesFor(type.windowManager, type.framed)) chosen.emplace_back(name);
    EXPECT_EQ(chosen, type.types);
}

const std::vector<std::string> kToolkits;
const std::vector<std::string> kUtility{"_NET_WM_WINDOW_TYPE_UTILITY"};
const std::vector<std::string> kNotification{"_NET_WM_WINDOW_TYPE_NOTIFICATION"};

INSTANTIATE_TEST_SUITE_P(
    EachWindowManager, WindowTypes,
    ::testing::Values(
        // Toolbars are neither moved nor closed there, nor given no title bar by fluxbox.
        TypeCase{"Metacity", false, kUtility}, TypeCase{"Metacity", true, kUtility},
        TypeCase{"Mutter", false, kUtility}, TypeCase{"GNOME Shell", true, kUtility},
        TypeCase{"Fluxbox", false, kUtility}, TypeCase{"Fluxbox", true, kUtility},
        // Marco frames no toolbar, and moves the unframed gauge as one.
        TypeCase{"Metacity (Marco)", true, kUtility}, TypeCase{"Metacity (Marco)", false, kToolkits},
        // fvwm frames every window it manages; a notification it leaves alone.
        TypeCase{"FVWM", false, kNotification}, TypeCase{"FVWM", true, kToolkits},
        // KWin frames a toolbar with a title bar and keeps it above, as the others do.
        TypeCase{"KWin", false, kToolkits}, TypeCase{"KWin", true, kToolkits}, TypeCase{"Openbox", false, kToolkits},
        TypeCase{"Xfwm4", true, kToolkits}, TypeCase{"i3", false, kToolkits},
        TypeCase{"IceWM 3.3.1 (Linux/x86_64)", false, kToolkits},
        // No window manager, or one that gives no name.
        TypeCase{"", false, kToolkits}));

// A window manager's check window on a server of the test's own: the root's
// _NET_SUPPORTING_WM_CHECK names it, and it carries the window manager's name.
class WindowManagerOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        connection_.reset(xcb_connect(server_.Display().c_str(), nullptr));
        ASSERT_EQ(xcb_connection_has_error(connection_.get()), 0);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data;
        root_ = screen->root;
        window_ = xcb_generate_id(connection_.get());
        xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    }

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_.get(), xcb_intern_atom(connection_.get(), 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    void Announce(const std::string& name) {
        xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, root_, Atom("_NET_SUPPORTING_WM_CHECK"),
                            XCB_ATOM_WINDOW, 32, 1, &window_);
        xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, Atom("_NET_WM_NAME"),
                            Atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(name.size()), name.data());
    }

    std::vector<std::uint32_t> Hints() {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_.get(), xcb_get_property(connection_.get(), 0, window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
            nullptr);
        std::vector<std::uint32_t> hints;
        if (reply && reply->format == 32) {
            auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            hints.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return hints;
    }

    XvfbServer server_{{}};
    Connection connection_;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
};

TEST_F(WindowManagerOnServer, IsNamedAsItsCheckWindowSays) {
    EXPECT_EQ(WindowManagerName(connection_.get()), "") << "none runs yet";
    Announce("Metacity (Marco)");
    EXPECT_EQ(WindowManagerName(connection_.get()), "Metacity (Marco)");
    // fvwm writes its name with the closing zero.
    Announce(std::string("FVWM", 5));
    EXPECT_EQ(WindowManagerName(connection_.get()), "FVWM");
    EXPECT_EQ(WindowManagerName(nullptr), "");
}

TEST_F(WindowManagerOnServer, TakingNoKeyboardLeavesTheOtherHintsAsTheyWere) {
    // Flags: state and window group; starting normal, in the group of the window itself.
    constexpr std::uint32_t kStateHint = 2;
    constexpr std::uint32_t kWindowGroupHint = 64;
    constexpr std::uint32_t kInputHint = 1;
    const std::array<std::uint32_t, 9> given{kStateHint | kWindowGroupHint, 0, 1, 0, 0, 0, 0, 0, window_};
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        given.size(), given.data());
    SetAcceptsFocus(connection_.get(), window_, false);
    std::vector<std::uint32_t> hints = Hints();
    ASSERT_EQ(hints.size(), 9u);
    EXPECT_EQ(hints[0], kStateHint | kWindowGroupHint | kInputHint);
    EXPECT_EQ(hints[1], 0u) << "takes no keyboard";
    EXPECT_EQ(hints[2], 1u) << "still shown normal";
    EXPECT_EQ(hints[8], window_) << "still in its group";
    SetAcceptsFocus(connection_.get(), window_, true);
    hints = Hints();
    ASSERT_EQ(hints.size(), 9u);
    EXPECT_EQ(hints[1], 1u) << "takes the keyboard again";
    EXPECT_EQ(hints[8], window_);
}

TEST_F(WindowManagerOnServer, AWindowWithNoHintsYetGetsOnlyTheInputHint) {
    SetAcceptsFocus(connection_.get(), window_, false);
    const std::vector<std::uint32_t> hints = Hints();
    ASSERT_EQ(hints.size(), 9u);
    EXPECT_EQ(hints[0], 1u);
    EXPECT_EQ(hints[1], 0u);
}

}  // namespace
}  // namespace kalupa
