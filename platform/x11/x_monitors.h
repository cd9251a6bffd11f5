#pragma once

#include <vector>

#include "platform/gauge_services.h"

struct xcb_connection_t;

namespace kalupa {

// The monitors of the X screen whose root window is root, as RandR (1.5 and
// later) describes them, in device pixels of the root window: the outputs'
// own monitors, or those that `xrandr --setmonitor` made. A server without
// them, or with no output lit, gives the root window at its size now as the
// one monitor. False where the server cannot be asked.
bool ReadMonitors(xcb_connection_t* connection, unsigned root, std::vector<MonitorInfo>& monitors);

}  // namespace kalupa
