#include "platform/qt/qt_shape.h"

#include <QPainter>
#include <algorithm>

#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_window.h"

namespace kalupa {

QtShape::QtShape(QtWindow& window, const ShapeStyle& style)
    : window_(window), style_(style), width_(style.box.width) {}

void QtShape::SetWidth(int width) {
    if (width == width_) return;
    int widest = std::clamp(std::max(width, width_), 0, window_.ContentWidth());
    width_ = width;
    window_.Presenter().Invalidate(QRect(style_.box.left, style_.box.top, widest, style_.box.height));
}

void QtShape::Paint(QPainter& painter) const {
    int width = std::min(width_, window_.ContentWidth());
    if (width <= 0 || style_.box.height <= 0) return;
    QRect box(style_.box.left, style_.box.top, width, style_.box.height);
    // The one-pixel border lies inside the bar's extent. Filled rather than
    // stroked, it stays on the bar's own pixels at any scale.
    painter.fillRect(box, ToQColor(style_.borderColor));
    QRect inside = box.adjusted(1, 1, -1, -1);
    if (!inside.isEmpty()) painter.fillRect(inside, ToQColor(style_.fillColor));
}

}  // namespace kalupa
