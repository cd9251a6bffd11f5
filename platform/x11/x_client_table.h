#pragma once

#include <cstdint>

#include "platform/x11/x_connection.h"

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
// The question is kept in flight, one for each caller (see QuestionInFlight).
class XClientTable {
public:
    // The figures that ask every tick, each with its own question in flight:
    // the System figure (the lower of GDI and USER) and the GDI figure.
    enum class Caller { System, Gdi };

    // connection may be null. The extension is looked for once, here.
    explicit XClientTable(xcb_connection_t* connection);
    ~XClientTable();
    XClientTable(const XClientTable&) = delete;
    XClientTable& operator=(const XClientTable&) = delete;

    // floor((size - clients) * 100 / size), 0 to 100; 100 when there is no
    // connection, the connection has failed or the server lacks X-Resource.
    std::int32_t FreePercent(Caller caller);

private:
    xcb_connection_t* connection_ = nullptr;
    int tableSize_ = 0;
    QuestionInFlight questions_[2];
};

}  // namespace kalupa
