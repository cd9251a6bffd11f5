#include "platform/qt/qt_shape.h"

#include <QPainter>
#include <algorithm>

#include "platform/qt/qt_controls.h"
#include "platform/qt/frame_presenter.h"

namespace kalupa {

QtShape::QtShape(FramePresenter& presenter, const int& contentWidth, const ShapeStyle& style)
    : presenter_(presenter), contentWidth_(contentWidth), style_(style), width_(style.box.width) {}

void QtShape::SetWidth(int width) {
    if (width == width_) return;
    const int old = width_;
    width_ = width;
    presenter_.InvalidateShape(*this, old);
}

int QtShape::DrawnWidth(int width) const { return std::min(width, contentWidth_); }

void QtShape::Paint(QPainter& painter) const {
    int width = DrawnWidth(width_);
    if (width <= 0 || style_.box.height <= 0) return;
    QRect box(style_.box.left, style_.box.top, width, style_.box.height);
    // The one-pixel border lies inside the bar's extent. Filled rather than
    // stroked, it stays on the bar's own pixels at any scale.
    painter.fillRect(box, ToQColor(style_.borderColor));
    QRect inside = box.adjusted(1, 1, -1, -1);
    if (!inside.isEmpty()) painter.fillRect(inside, ToQColor(style_.fillColor));
}

QRect QtShape::WidestBox() const {
    return QRect(style_.box.left, style_.box.top, std::max(0, contentWidth_), style_.box.height);
}

void QtShape::PaintWidest(QPainter& painter, Look look) const {
    const QRect box = WidestBox();
    if (look == Look::None || box.isEmpty()) return;
    painter.fillRect(box, ToQColor(style_.borderColor));
    const QRect inside = box.adjusted(1, 1, -1, -1);
    if (!inside.isEmpty())
        painter.fillRect(inside, ToQColor(look == Look::Fill ? style_.fillColor : style_.borderColor));
}

KALUPA_HOT QtShape::Columns QtShape::ColumnsAt(int width, qreal ratio) const {
    // Qt's painter fills a box of whole logical pixels from the device pixel
    // nearest to each of its edges.
    const int x = style_.box.left;
    const int drawn = DrawnWidth(width);
    Columns columns;
    columns.left = qRound(x * ratio);
    columns.end = columns.left;
    columns.fillLeft = columns.fillEnd = columns.left;
    if (drawn <= 0 || style_.box.height <= 0) return columns;
    columns.end = qRound((x + drawn) * ratio);
    if (drawn > 2 && style_.box.height > 2) {
        columns.fillLeft = qRound((x + 1) * ratio);
        columns.fillEnd = qRound((x + drawn - 1) * ratio);
    }
    return columns;
}

}  // namespace kalupa
