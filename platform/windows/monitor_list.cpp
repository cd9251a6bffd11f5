/*
 * Has EnumDisplayMonitors call AddMonitor for each monitor, passing the address of a local vector
 * through the LPARAM. The enumeration is synchronous, so the vector is complete when it is
 * returned.
 */
#include "platform/windows/monitor_list.h"

#include "platform/windows/windows_headers.h"

namespace kalupa {
namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& area = info.rcMonitor;
        reinterpret_cast<std::vector<MonitorInfo>*>(list)->push_back(
            {{static_cast<std::int32_t>(area.left), static_cast<std::int32_t>(area.top),
              static_cast<std::int32_t>(area.right), static_cast<std::int32_t>(area.bottom)},
             static_cast<std::uint32_t>(info.dwFlags & MONITORINFOF_PRIMARY)});
    }
    // FALSE would end the enumeration, so a monitor whose details cannot be read is skipped and
    // the rest are still listed.
    return TRUE;
}

}  // namespace

std::vector<MonitorInfo> ListMonitors() {
    std::vector<MonitorInfo> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

}  // namespace kalupa
