#pragma once

#include <vector>

#include "platform/gauge_services.h"

namespace kalupa {

// Every monitor of the desktop, as EnumDisplayMonitors and GetMonitorInfoW
// give them: in the system's pixels, from the primary monitor's top-left
// corner (a monitor left of or above it has negative coordinates).
std::vector<MonitorInfo> ListMonitors();

}  // namespace kalupa
