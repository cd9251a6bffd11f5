#pragma once

#include <QRect>
#include <algorithm>

namespace kalupa {

// Box arithmetic that a tick does many times over, worked out here: QRect's
// own operators are calls into Qt's library. For boxes that are not empty,
// as every box of a label, a glyph or a frame is; an empty one meets nothing.

// Whether two boxes share a pixel, as QRect::intersects says.
inline bool Meet(const QRect& a, const QRect& b) {
    return !a.isEmpty() && !b.isEmpty() && a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

// The pixels two boxes share, as QRect's & gives them; an empty box when none.
inline QRect Common(const QRect& a, const QRect& b) {
    if (!Meet(a, b)) return QRect();
    return QRect(QPoint(std::max(a.left(), b.left()), std::max(a.top(), b.top())),
                 QPoint(std::min(a.right(), b.right()), std::min(a.bottom(), b.bottom())));
}

}  // namespace kalupa
