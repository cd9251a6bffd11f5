/*
 * Pure arithmetic that picks a window's position from a list of monitor rectangles, with no state
 * kept between calls. PlaceOnMonitor leaves a wholly shown window alone, otherwise compares the
 * visible areas and hands the winner to OntoMonitor, or falls back on DefaultPlace.
 */
#include "gauge/placement.h"

#include <algorithm>
#include <cmath>

namespace kalupa {
namespace {

constexpr double kDefaultShare = 0.88;

bool Holds(const MonitorArea& monitor, const WindowBox& window) {
    return window.left >= monitor.left && window.top >= monitor.top &&
           window.left + window.width <= monitor.left + monitor.width &&
           window.top + window.height <= monitor.top + monitor.height;
}

// The area of the window that the monitor shows; 0 for none, and for a
// window at a place that is no number.
double Shown(const MonitorArea& monitor, const WindowBox& window) {
    // With a NaN second, std::min and std::max give back their first argument, so without this
    // test such a window would count as covering the monitor's full width or height.
    if (std::isnan(window.left) || std::isnan(window.top)) return 0;
    double across = std::min(monitor.left + monitor.width, window.left + window.width) -
                    std::max(monitor.left, window.left);
    double down = std::min(monitor.top + monitor.height, window.top + window.height) - std::max(monitor.top, window.top);
    // Both spans are tested because two negative ones would multiply to a positive area.
    return across > 0 && down > 0 ? across * down : 0;
}

// The window moved the shortest way onto the monitor; a window larger than
// the monitor keeps its top-left corner on it.
WindowBox OntoMonitor(const MonitorArea& monitor, WindowBox window) {
    window.left = std::max(monitor.left, std::min(window.left, monitor.left + monitor.width - window.width));
    window.top = std::max(monitor.top, std::min(window.top, monitor.top + monitor.height - window.height));
    return window;
}

}  // namespace

WindowBox DefaultPlace(double width, double height, const std::vector<MonitorArea>& monitors) {
    WindowBox window{0, 0, width, height};
    if (monitors.empty()) return window;
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; });
    const MonitorArea& monitor = primary != monitors.end() ? *primary : monitors.front();
    // On a monitor at 0 and 12000 wide, a window 1665 wide starts at 10560, would end at 12225,
    // and is pulled back to 10335.
    window.left = monitor.left + monitor.width * kDefaultShare;
    window.top = monitor.top + monitor.height * kDefaultShare;
    return OntoMonitor(monitor, window);
}

std::optional<WindowBox> PlaceOnMonitor(const WindowBox& window, const std::vector<MonitorArea>& monitors) {
    if (monitors.empty()) return std::nullopt;
    if (std::any_of(monitors.begin(), monitors.end(), [&](const MonitorArea& m) { return Holds(m, window); }))
        return std::nullopt;
    const MonitorArea* nearest = nullptr;
    double most = 0;
    for (const MonitorArea& monitor : monitors) {
        // Strictly greater, so a monitor showing nothing is not chosen and a tie stays with the
        // earlier one.
        if (double shown = Shown(monitor, window); shown > most) {
            most = shown;
            nearest = &monitor;
        }
    }
    if (!nearest) return DefaultPlace(window.width, window.height, monitors);
    return OntoMonitor(*nearest, window);
}

}  // namespace kalupa
