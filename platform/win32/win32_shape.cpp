/*
 * Draws a bordered bar onto its parent window and marks the affected area for repainting when the
 * width changes.
 */
#include "platform/win32/win32_shape.h"

#include <algorithm>

#include "platform/win32/win32_controls.h"

namespace kalupa {

void Win32Shape::SetWidth(int width) {
    if (width == width_) return;
    // Covers the old and the new width, so a bar going from 100 to 60 also repaints the part it
    // leaves.
    int widest = std::clamp(std::max(width, width_), 0, kMaxLogicalSize);
    width_ = width;
    RECT changed = DeviceRect({style_.box.left, style_.box.top, widest, style_.box.height}, scale_);
    InvalidateRect(window_, &changed, FALSE);
}

void Win32Shape::Paint(HDC dc, int windowWidth) const {
    int width = std::min(width_, kMaxLogicalSize);
    if (width <= 0 || style_.box.height <= 0) return;
    RECT bar = DeviceRect({style_.box.left, style_.box.top, width, style_.box.height}, scale_);
    bar.right = std::min<LONG>(bar.right, windowWidth);
    if (bar.right <= bar.left) return;
    // The one-pixel border lies inside the bar's extent, and scales with it.
    Fill(dc, bar, style_.borderColor);
    RECT inside = DeviceRect({style_.box.left + 1, style_.box.top + 1, width - 2, style_.box.height - 2}, scale_);
    // A bar cut off by the window's edge is filled up to that edge and shows no right border.
    inside.right = std::min(inside.right, bar.right);
    if (inside.right > inside.left && inside.bottom > inside.top) Fill(dc, inside, style_.fillColor);
}

}  // namespace kalupa
