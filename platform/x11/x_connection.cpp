/*
 * Opens and closes an X connection and wraps the round trips made on one. The one-shot helpers
 * send a request and block until its reply is in; TakeReply serves the questions kept in flight,
 * whose answers may already have arrived. libxcb allocates replies with malloc: the helpers free
 * theirs, while TakeReply passes its reply to the caller. While connecting, standard error is
 * redirected into a pipe, and it is put back before the outcome is examined.
 */
#include "platform/x11/x_connection.h"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/hot.h"

namespace kalupa {

KALUPA_HOT void* TakeReply(xcb_connection_t* connection, unsigned int sequence) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // The poll gives 0 only while the answer is outstanding. A failed request counts as answered,
    // with reply null and error set, so it does not go on to the wait.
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
    // Two round trips in turn: the root has to be known before the window's own (0, 0) can be
    // translated to it. x and y are written only on success.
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

unsigned InternAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    unsigned atom = reply ? reply->atom : static_cast<unsigned>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::vector<unsigned> AtomsOf(xcb_connection_t* connection, unsigned window, unsigned property) {
    std::vector<unsigned> atoms;
    // The limit of 4096 counts 32-bit units, so at most 4096 atoms come back.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 4096), nullptr);
    if (!reply) return atoms;
    // A missing property still gives a reply, with format 0, so a non-null reply alone does not
    // mean there are atoms to read.
    if (reply->format == 32) {
        auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value's length is in bytes: 12 bytes give 3 atoms.
        atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

void QuestionInFlight::Discard(xcb_connection_t* connection) {
    // Only the newest question can be unanswered, since Ask takes the one before it. Without the
    // discard libxcb would keep the reply for a caller that never comes.
    if (inFlight_) xcb_discard_reply(connection, sequence_);
    inFlight_ = false;
}

namespace {

// libxcb writes a server's reason for refusing a connection straight to
// standard error. It is caught here instead, so that the program can give it
// in a line of its own.
class CaughtStandardError {
public:
    CaughtStandardError() {
        saved_ = dup(STDERR_FILENO);
        // The write end is still open when Release reads, so a blocking read would hang once the
        // pipe is empty; O_NONBLOCK makes it fail and end the loop. If a step here fails,
        // catching_ stays false and Release only closes what was opened.
        if (saved_ < 0 || pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
        catching_ = dup2(pipe_[1], STDERR_FILENO) >= 0;
    }
    ~CaughtStandardError() { Release(); }

    // Standard error back as it was; what was written meanwhile, as one line
    // of printable characters.
    std::string Release() {
        std::string caught;
        if (catching_) {
            dup2(saved_, STDERR_FILENO);
            catching_ = false;
            char buffer[1024];
            for (ssize_t count; (count = read(pipe_[0], buffer, sizeof buffer)) > 0;) caught.append(buffer, count);
        }
        // Setting each descriptor to -1 lets the destructor call Release again without closing a
        // number that may since belong to another file.
        for (int* fd : {&pipe_[0], &pipe_[1], &saved_}) {
            if (*fd >= 0) close(*fd);
            *fd = -1;
        }
        std::string line;
        for (char c : caught) {
            // The cast keeps bytes from 0x80 up, as in UTF-8 text, which would be negative where
            // char is signed. A run of control characters becomes one space: "No\n\tway\n" gives
            // "No way".
            bool printable = static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
            if (printable) line += c;
            else if (!line.empty() && line.back() != ' ') line += ' ';
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    }

private:
    int saved_ = -1;
    int pipe_[2] = {-1, -1};
    bool catching_ = false;
};

}  // namespace

XConnection::XConnection() {
    int screenNumber = 0;
    CaughtStandardError standardError;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    refusal_ = standardError.Release();
    // xcb_connect returns an object even when it fails, and that object has to be released too.
    // connection_ stays null, which is how the destructor and the users of get() tell.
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
