#pragma once

#include "platform/gauge_services.h"

namespace kalupa {

// Where the pointer is when the X server may not know: under a Wayland
// session XWayland sees the pointer only over X windows, and the compositor
// can tell where it is everywhere else. Read from the tick's own thread.
class PointerSource {
public:
    virtual ~PointerSource() = default;
    // The pointer's position in device pixels of the whole X screen; false
    // while the source has nothing to say, and the X server is asked instead.
    virtual bool Read(Point& position) = 0;
};

}  // namespace kalupa
