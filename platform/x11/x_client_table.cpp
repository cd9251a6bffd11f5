/*
 * Works out what share of the X server's client slots is still free. The constructor derives the
 * table size and keeps the connection only if the server can list its clients; otherwise
 * connection_ stays null and FreePercent answers 100.
 */
#include "platform/x11/x_client_table.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>
#include <memory>

#include "platform/hot.h"

namespace kalupa {
namespace {

constexpr std::int32_t kUnknown = 100;
constexpr int kResourceIdBits = 29;

// xcb allocates replies with malloc, so they must go back through free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

bool HasResourceExtension(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_res_id);
    if (extension == nullptr || !extension->present) return false;
    // Version 1.0 has QueryClients; announcing the version we speak is part
    // of the extension's handshake.
    std::unique_ptr<xcb_res_query_version_reply_t, FreeReply> version(xcb_res_query_version_reply(
        connection, xcb_res_query_version(connection, XCB_RES_MAJOR_VERSION, XCB_RES_MINOR_VERSION), nullptr));
    return version != nullptr;
}

}  // namespace

// Of the 29 bits of a resource ID, those outside the mask number the client. A mask of 0x1fffff
// has 21 bits, which leaves 8, so 256 clients. The range check keeps the shift from going
// negative.
int ClientTableSize(std::uint32_t resourceIdMask) {
    const int maskBits = std::popcount(resourceIdMask);
    if (maskBits == 0 || maskBits > kResourceIdBits) return 0;
    return 1 << (kResourceIdBits - maskBits);
}

XClientTable::XClientTable(xcb_connection_t* connection) {
    // The error check comes first, because xcb_get_setup returns null for a connection in error.
    if (connection == nullptr || xcb_connection_has_error(connection)) return;
    const int tableSize = ClientTableSize(xcb_get_setup(connection)->resource_id_mask);
    if (tableSize == 0 || !HasResourceExtension(connection)) return;
    connection_ = connection;
    tableSize_ = tableSize;
}

XClientTable::~XClientTable() {
    if (connection_ == nullptr) return;
    // Questions still waiting for a reply are given up while the connection is at hand.
    for (QuestionInFlight& question : questions_) question.Discard(connection_);
}

KALUPA_HOT std::int32_t XClientTable::FreePercent(Caller caller) {
    if (connection_ == nullptr) return kUnknown;
    // Each Caller value has its own entry in questions_. With no reply to show, the answer is 100.
    std::unique_ptr<xcb_res_query_clients_reply_t, FreeReply> reply(
        static_cast<xcb_res_query_clients_reply_t*>(questions_[static_cast<int>(caller)].Ask(
            connection_, [this] { return xcb_res_query_clients(connection_).sequence; })));
    if (reply == nullptr) return kUnknown;
    const std::int64_t size = tableSize_;
    const std::int64_t clients = reply->num_clients;
    if (clients >= size) return 0;
    // Rounded down: 40 clients of 256 leave 216, and 21600 / 256 gives 84.
    return static_cast<std::int32_t>((size - clients) * 100 / size);
}

}  // namespace kalupa
