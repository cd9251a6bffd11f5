/*
 * Reads the cursor from the pointer source, falling back to the X display.
 */
#include "platform/linux/linux_display.h"

#include "platform/hot.h"

namespace kalupa {

KALUPA_HOT std::int32_t LinuxDisplay::GetCursorPos(Point& position) {
    if (pointerSource_.Read(position)) return 1;
    return display_.GetCursorPos(position);
}

}  // namespace kalupa
