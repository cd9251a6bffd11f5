#include "platform/x11/x_connection.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>

namespace kalupa {

void* TakeReply(xcb_connection_t* connection, unsigned int sequence) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(connection, sequence, &reply, &error)) {
        reply = xcb_wait_for_reply(connection, sequence, &error);
    }
    std::free(error);
    return reply;
}

unsigned RootOf(xcb_connection_t* connection, unsigned window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree) return 0;
    unsigned root = tree->root;
    std::free(tree);
    return root;
}

bool PositionOnRoot(xcb_connection_t* connection, unsigned window, int& x, int& y) {
    const unsigned root = RootOf(connection, window);
    if (root == 0) return false;
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (!place) return false;
    x = place->dst_x;
    y = place->dst_y;
    std::free(place);
    return true;
}

void QuestionInFlight::Discard(xcb_connection_t* connection) {
    if (inFlight_) xcb_discard_reply(connection, sequence_);
    inFlight_ = false;
}

XConnection::XConnection() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; screens.rem > 0 && i < screenNumber; ++i) xcb_screen_next(&screens);
    if (screens.rem > 0) {
        root_ = screens.data->root;
        rootWidth_ = screens.data->width_in_pixels;
        rootHeight_ = screens.data->height_in_pixels;
    }
}

XConnection::~XConnection() {
    if (connection_) xcb_disconnect(connection_);
}

}  // namespace kalupa
