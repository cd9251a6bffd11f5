#pragma once

#include <cstdint>
#include <vector>

#include "platform/gauge_services.h"
#include "platform/hot.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_pointer.h"

namespace kalupa {

// The display's answers from the X server: the pointer, the screen and its
// monitors, in device pixels of the whole X screen (the root window), so all
// of them share one scale. They are asked on the gauge's own X connection.
class XDisplay {
public:
    explicit XDisplay(const XConnection& connection);
    // False without a connection to the X server, which the toolkit then
    // answers for instead.
    bool Available() const { return pointer_.Available(); }

    KALUPA_HOT std::int32_t GetCursorPos(Point& position) { return pointer_.Read(position) ? 1 : 0; }
    std::int32_t GetSystemMetrics(std::int32_t index) const;
    // RandR's monitors of the X screen.
    std::int32_t EnumDisplayMonitors(std::vector<MonitorInfo>& monitors) const;
    // The buttons as the last pointer reading found them.
    std::int16_t GetAsyncKeyState(std::int32_t key) const;

private:
    const XConnection& connection_;
    XPointer pointer_;
    int rootWidth_ = 0;
    int rootHeight_ = 0;
};

}  // namespace kalupa
