#include "platform/x11/x_image_writer.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/xcb_connection.h"
#include "tests/support/xvfb_server.h"

namespace kalupa {
namespace {

using testing::XvfbServer;

using Connection = testing::XcbConnection;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

constexpr int kWidth = 111;
constexpr int kHeight = 55;

// The gauge's window as the toolkit makes it, on the toolkit's connection,
// shown and drawn once the server has mapped it.
class WindowOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        toolkit_.reset(xcb_connect(server_.Display().c_str(), nullptr));
        own_.reset(xcb_connect(server_.Display().c_str(), nullptr));
        ASSERT_EQ(xcb_connection_has_error(toolkit_.get()), 0);
        ASSERT_EQ(xcb_connection_has_error(own_.get()), 0);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(toolkit_.get())).data;
        window_ = xcb_generate_id(toolkit_.get());
        const std::uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(toolkit_.get(), XCB_COPY_FROM_PARENT, window_, screen->root, 10, 10, kWidth, kHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(toolkit_.get(), window_);
        RoundTrip(toolkit_.get());
    }

    static void RoundTrip(xcb_connection_t* connection) {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    // The window's pixels as the server holds them, 0x00RRGGBB.
    std::vector<std::uint32_t> Pixels() {
        std::unique_ptr<xcb_get_image_reply_t, FreeReply> image(xcb_get_image_reply(
            own_.get(), xcb_get_image(own_.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 0, 0, kWidth, kHeight, ~0u),
            nullptr));
        std::vector<std::uint32_t> pixels(kWidth * kHeight);
        if (!image || xcb_get_image_data_length(image.get()) != static_cast<int>(pixels.size() * 4)) return {};
        std::memcpy(pixels.data(), xcb_get_image_data(image.get()), pixels.size() * 4);
        for (auto& pixel : pixels) pixel &= 0xFFFFFF;
        return pixels;
    }

    XvfbServer server_{{}};
    Connection toolkit_;
    Connection own_;
    std::uint32_t window_ = 0;
};

TEST_F(WindowOnXvfb, BoxesArriveWhereTheyBelongAsTheyAre) {
    XImageWriter writer(own_.get(), true);
    writer.SetWindow(window_);
    ASSERT_TRUE(writer.CanWrite());

    // A picture wider than the box it gives: each row goes out on its own.
    constexpr int kPictureWidth = 40;
    std::vector<std::uint32_t> picture(kPictureWidth * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < kPictureWidth; ++x) picture[y * kPictureWidth + x] = 0xFF000000u | (x * 6) << 16 | (y * 12) << 8 | 0x5A;
    const int left = 30, top = 7, width = 25, height = 12, fromX = 5, fromY = 3;
    writer.Write(reinterpret_cast<const std::uint8_t*>(&picture[fromY * kPictureWidth + fromX]), kPictureWidth * 4,
                 left, top, width, height);
    writer.Flush();

    const std::vector<std::uint32_t> shown = Pixels();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kWidth * kHeight));
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            const std::uint32_t expected =
                inside ? picture[(y - top + fromY) * kPictureWidth + (x - left + fromX)] & 0xFFFFFF : 0xFFFFFF;
            differing += shown[y * kWidth + x] != expected;
        }
    EXPECT_EQ(differing, 0);
}

// The window may go on the toolkit's connection just as a tick writes to it
// on the program's own: the server's error for that write must not pile up
// on a connection that nobody else reads, and must be left alone on one that
// the toolkit reads.
class VanishedWindow : public WindowOnXvfb, public ::testing::WithParamInterface<bool> {};

TEST_P(VanishedWindow, ItsWritesLeaveNoErrorsBehindOnlyOnAConnectionOfTheirOwn) {
    const bool ownsEvents = GetParam();
    XImageWriter writer(own_.get(), ownsEvents);
    writer.SetWindow(window_);
    ASSERT_TRUE(writer.CanWrite());
    // The writer was set up long before, as the program's is.
    RoundTrip(own_.get());
    xcb_destroy_window(toolkit_.get(), window_);
    RoundTrip(toolkit_.get());

    const std::uint32_t pixel = 0xFF102030;
    for (int write = 0; write < 3; ++write) {
        writer.Write(reinterpret_cast<const std::uint8_t*>(&pixel), 4, 0, 0, 1, 1);
        writer.Flush();
        // The error is in once the server has answered a later question.
        RoundTrip(own_.get());
    }
    writer.Flush();
    int left = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(own_.get())) {
        EXPECT_EQ(event->response_type, 0) << "an error, nothing else";
        std::free(event);
        ++left;
    }
    EXPECT_EQ(left, ownsEvents ? 0 : 3);
    EXPECT_EQ(xcb_connection_has_error(own_.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Connections, VanishedWindow, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? "ProgramsOwn" : "ReadByTheToolkit";
                         });

}  // namespace
}  // namespace kalupa
