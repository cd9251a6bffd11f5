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
class XClientTable {
public:
    // connection may be null. The extension is looked for once, here.
    explicit XClientTable(xcb_connection_t* connection);

    // floor((size - clients) * 100 / size), 0 to 100, asked of the server on
    // every call; 100 when there is no connection, the connection has failed
    // or the server lacks X-Resource.
    std::int32_t FreePercent();

private:
    xcb_connection_t* connection_ = nullptr;
    int tableSize_ = 0;
};

}  // namespace kalupa
