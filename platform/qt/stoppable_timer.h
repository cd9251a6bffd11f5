#pragma once

#include "platform/window_toolkit.h"

namespace kalupa {

// A window's timer, whichever kind its platform ticks with, that the window
// can stop for good when it goes or the program ends.
class StoppableTimer : public Timer {
public:
    // No event after this returns.
    virtual void Stop() = 0;
};

}  // namespace kalupa
