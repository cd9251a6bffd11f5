/*
 * Fills a list of monitors from RandR and falls back to one monitor covering the root window, both
 * when RandR is absent or too old and when no monitor with an area is reported. The version and
 * the layout are asked for on each call with blocking round trips, so a changed layout is seen at
 * the next call.
 */
#include "platform/x11/x_monitors.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace kalupa {
namespace {

bool HasMonitors(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!extension || !extension->present) return false;
    xcb_randr_query_version_reply_t* version =
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr);
    // GetMonitors came with RandR 1.5. Version 1.4 fails on its minor number, 1.6 passes on it,
    // and 2.0 passes on the major number alone.
    bool atLeast15 = version && (version->major_version > 1 || version->minor_version >= 5);
    std::free(version);
    return atLeast15;
}

// The root window at its size now, as the one monitor.
bool RootAsMonitor(xcb_connection_t* connection, unsigned root, std::vector<MonitorInfo>& monitors) {
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
    if (!geometry) return false;
    monitors = {{{0, 0, geometry->width, geometry->height}, MONITORINFOF_PRIMARY}};
    std::free(geometry);
    return true;
}

}  // namespace

bool ReadMonitors(xcb_connection_t* connection, unsigned root, std::vector<MonitorInfo>& monitors) {
    if (!connection || root == 0) return false;
    if (!HasMonitors(connection)) return RootAsMonitor(connection, root, monitors);
    // The last argument, 1, asks for active monitors only.
    xcb_randr_get_monitors_reply_t* reply =
        xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr);
    // Returning before the clear leaves the caller's list as it was when the request fails.
    if (!reply) return false;
    monitors.clear();
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& monitor = *it.data;
        if (monitor.width == 0 || monitor.height == 0) continue;
        // Position and size become edges, with right and bottom just past the last pixel: x 1920
        // and width 1280 give left 1920 and right 3200.
        monitors.push_back({{monitor.x, monitor.y, monitor.x + monitor.width, monitor.y + monitor.height},
                            monitor.primary ? MONITORINFOF_PRIMARY : 0u});
    }
    std::free(reply);
    // No output lit (all of them off, or one between two modes): the root.
    return !monitors.empty() || RootAsMonitor(connection, root, monitors);
}

}  // namespace kalupa
