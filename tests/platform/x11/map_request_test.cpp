#include "platform/x11/map_request.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>

#include "tests/support/xcb_connection.h"
#include "tests/support/xvfb_server.h"

namespace kalupa {
namespace {

using testing::XvfbServer;

using Connection = testing::XcbConnection;

// What a window is like when the program looks whether it was shown.
enum class Before { NeverMapped, TakenByAWindowManagerAndUnmapped, Mapped, Destroyed };

struct MappingCase {
    const char* name;
    Before before;
    bool askedAgain;
    std::uint8_t mapStateAfter;
};

void PrintTo(const MappingCase& mapping, std::ostream* out) { *out << mapping.name; }

// There is no window manager on this server: the server maps a window as
// soon as it is asked to, as a window manager does once it runs. A window
// never mapped stands for one whose request a starting window manager lost.
class MapAgain : public ::testing::TestWithParam<MappingCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        connection_.reset(xcb_connect(server_.Display().c_str(), nullptr));
        ASSERT_EQ(xcb_connection_has_error(connection_.get()), 0);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data;
        window_ = xcb_generate_id(connection_.get());
        xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, window_, screen->root, 10, 10, 111, 55, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    }

    // Sets WM_STATE as a window manager does for a window it manages,
    // minimised here: (state, icon window).
    void MarkManaged() {
        const char name[] = "WM_STATE";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_.get(), xcb_intern_atom(connection_.get(), 0, std::strlen(name), name), nullptr);
        ASSERT_NE(atom, nullptr);
        constexpr std::uint32_t kIconicState = 3;
        const std::uint32_t state[] = {kIconicState, XCB_WINDOW_NONE};
        xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, atom->atom, atom->atom, 32, 2, state);
        std::free(atom);
    }

    std::uint8_t MapState() {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection_.get(), xcb_get_window_attributes(connection_.get(), window_), nullptr);
        if (!attributes) return 0xFF;
        std::uint8_t state = attributes->map_state;
        std::free(attributes);
        return state;
    }

    XvfbServer server_{{}};
    Connection connection_;
    std::uint32_t window_ = 0;
};

TEST_P(MapAgain, OnlyAWindowNeitherMappedNorManagedIsAskedForAgain) {
    const MappingCase& mapping = GetParam();
    switch (mapping.before) {
        case Before::NeverMapped: break;
        case Before::TakenByAWindowManagerAndUnmapped: MarkManaged(); break;
        case Before::Mapped: xcb_map_window(connection_.get(), window_); break;
        case Before::Destroyed: xcb_destroy_window(connection_.get(), window_); break;
    }
    EXPECT_EQ(MapAgainIfUnanswered(connection_.get(), window_), mapping.askedAgain);
    EXPECT_EQ(MapState(), mapping.mapStateAfter);
    EXPECT_EQ(xcb_connection_has_error(connection_.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, MapAgain,
    ::testing::Values(MappingCase{"never mapped", Before::NeverMapped, true, XCB_MAP_STATE_VIEWABLE},
                      // Minimised or on another desktop: unmapped on purpose.
                      MappingCase{"managed, unmapped", Before::TakenByAWindowManagerAndUnmapped, false,
                                  XCB_MAP_STATE_UNMAPPED},
                      MappingCase{"mapped", Before::Mapped, false, XCB_MAP_STATE_VIEWABLE},
                      MappingCase{"destroyed", Before::Destroyed, false, 0xFF}));

}  // namespace
}  // namespace kalupa
