#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window_toolkit.h"

namespace kalupa {

// A press as the system reports it: the button, the keys held, and the
// pointer in the window's logical pixels, finer than a pixel where the
// system says so.
struct WindowPress {
    std::int16_t button = 0;
    std::int16_t shift = 0;
    double x = 0;
    double y = 0;
};

// Whether the point, in the window's logical pixels, lies in the box: its
// left and top edges are in it, its right and bottom ones are not.
constexpr bool BoxContains(const PixelRect& box, int x, int y) {
    return x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;
}

// The text of a window's texts (each a Label with its Box and Index) at the
// point, in the window's logical pixels: where texts overlap, the one drawn
// last, which is on top. Null where none is there.
template <class OwnLabel>
OwnLabel* TextAt(const std::vector<std::unique_ptr<OwnLabel>>& labels, int x, int y) {
    for (auto label = labels.rbegin(); label != labels.rend(); ++label)
        if (BoxContains((*label)->Box(), x, y)) return label->get();
    return nullptr;
}

// A press at the point (x, y) goes to the text there, at its place in the
// text's box; false where no text is there, and the press is the window's.
template <class OwnLabel>
bool PressText(const std::vector<std::unique_ptr<OwnLabel>>& labels, int x, int y, const WindowPress& press) {
    OwnLabel* label = TextAt(labels, x, y);
    if (!label) return false;
    const PixelRect& box = label->Box();
    if (label->OnMouseDown)
        label->OnMouseDown(label->Index(), MouseEvent{press.button, press.shift, static_cast<float>(press.x - box.left),
                                                      static_cast<float>(press.y - box.top)});
    return true;
}

// A double-click at the point goes to the text there; false where no text
// is there, and the double-click is the window's.
template <class OwnLabel>
bool DoubleClickText(const std::vector<std::unique_ptr<OwnLabel>>& labels, int x, int y) {
    OwnLabel* label = TextAt(labels, x, y);
    if (!label) return false;
    if (label->OnDblClick) label->OnDblClick(label->Index());
    return true;
}

}  // namespace kalupa
