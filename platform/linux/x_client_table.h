#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace kalupa {

// How many clients the X server can hold, from the resource-id mask of the
// connection setup. A resource id has 29 usable bits: the mask's bits number
// a client's own resources, the bits left over number the clients
// (0x1FFFFF, the default, leaves 8 bits: 256 clients). 0 when the mask is
// empty or wider than 29 bits, which no server sends.
int ClientTableSize(std::uint32_t resourceIdMask);

// The percent of the X server's client table still free: the display
// server's counterpart of a resource heap, filled by every program that
// connects. Clients are counted with the X-Resource extension.
//
// A round trip to the server 100 times a second would cost the gauge more than
// everything else it does, most of it in waiting for the answer. So every call
// asks the server afresh and takes the answer to the question the same caller
// asked at its previous call (one tick ago), which has come in meanwhile; only
// the first call of a caller, or an answer that is late, is waited for.
class XClientTable {
public:
    // Callers that ask independently, each with its own question in flight.
    static constexpr int kCallers = 2;

    // connection may be null. The extension is looked for once, here.
    explicit XClientTable(xcb_connection_t* connection);
    ~XClientTable();
    XClientTable(const XClientTable&) = delete;
    XClientTable& operator=(const XClientTable&) = delete;

    // floor((size - clients) * 100 / size), 0 to 100; 100 when there is no
    // connection, the connection has failed or the server lacks X-Resource.
    // caller is 0 to kCallers - 1.
    std::int32_t FreePercent(int caller = 0);

private:
    std::int32_t Answer(unsigned int sequence);

    xcb_connection_t* connection_ = nullptr;
    int tableSize_ = 0;
    unsigned int pending_[kCallers] = {};
    bool hasPending_[kCallers] = {};
};

}  // namespace kalupa
